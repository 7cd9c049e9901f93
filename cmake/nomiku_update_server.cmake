# nomiku_update_server_error(<value> <out>): sets <out> to "" when <value> may name an update
# server (empty: not configured; a dotted IPv4 address; or a host name of letters, digits,
# hyphens and dots; no leading zeros in an address's parts), else to the reason it may not. A UNC folder ("\\server"), a server with a
# share ("server\share"), an address with a port, a URL or blanks never name a reachable
# server: the program would build the folder "\\" + server + share from it.
function(nomiku_update_server_error value out)
  set(reason "")
  string(LENGTH "${value}" length)
  if(length EQUAL 0)
    # Not configured.
  elseif("${value}" MATCHES "^[0-9.]+$")
    if(NOT "${value}" MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      set(reason "is neither a dotted IPv4 address nor a host name")
    else()
      foreach(part ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
        string(LENGTH "${part}" digits)
        if(digits GREATER 3 OR part GREATER 255)
          set(reason "is not a valid IPv4 address (each part 0 to 255)")
        elseif("${part}" MATCHES "^0[0-9]")
          # The system reads a part with a leading zero as octal: 010 is 8, another host.
          set(reason "has a part with a leading zero, which would be read as an octal number")
        endif()
      endforeach()
      if("${value}" STREQUAL "255.255.255.255" OR "${value}" STREQUAL "0.0.0.0")
        set(reason "is not the address of a host")
      endif()
    endif()
  elseif(length GREATER 253 OR
         NOT "${value}" MATCHES
             "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
    set(reason "is neither a dotted IPv4 address nor a host name (letters, digits, \"-\" and \".\" only)")
  else()
    string(REPLACE "." ";" labels "${value}")
    foreach(label ${labels})
      string(LENGTH "${label}" label_length)
      if(label_length GREATER 63)
        set(reason "has a part longer than 63 characters")
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# Run as a script (cmake -DSERVER=<value> -P nomiku_update_server.cmake): fails for a value that
# cannot name a server.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nomiku_update_server_error("${SERVER}" reason)
  if(NOT reason STREQUAL "")
    message(FATAL_ERROR "\"${SERVER}\" ${reason}.")
  endif()
endif()
