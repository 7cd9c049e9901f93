# The server settings a site build accepts: a dotted IPv4 address or a host name, nothing else.
# Run: cmake -DCHECKER=<cmake/nomiku_update_server.cmake> -P update_server_setting_test.cmake
cmake_policy(SET CMP0007 NEW)
include(${CHECKER})
set(accepted "192.168.10.5" "10.0.0.1" "192.168.0.5" "0.10.0.1" "files2" "files2.corp.example"
             "srv-01")
set(refused "\\\\192.168.10.5" "192.168.10.5\\share" "\\\\files2\\share" "192.168.10.500"
            "1.2.3" "192.168.10.5:445" "files2 " " files2" "file server" "-files2" "files2-"
            "files_2" "255.255.255.255" "0.0.0.0" "smb://files2" "files2..corp"
            "192.168.010.005" "010.0.0.1" "10.0.0.01" "192.168.00.5")
set(failures 0)
nomiku_update_server_error("" reason)
if(NOT reason STREQUAL "")
  message(SEND_ERROR "an empty server (not configured) was refused")
  math(EXPR failures "${failures} + 1")
endif()
foreach(value IN LISTS accepted)
  nomiku_update_server_error("${value}" reason)
  if(NOT reason STREQUAL "")
    message(SEND_ERROR "\"${value}\" was refused: ${reason}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(value IN LISTS refused)
  nomiku_update_server_error("${value}" reason)
  if(reason STREQUAL "")
    message(SEND_ERROR "\"${value}\" was accepted")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} server settings judged wrongly")
endif()
