# nomiku_delay_load(<target> <dll> <export>...): links <target> against <dll> so that the DLL is
# loaded when one of the listed functions is first called, not when the program starts (a
# delay-import library made by dlltool; mingw-w64's runtime supplies the loader helper). The
# exports are written with their 32-bit stdcall decoration ("WSAStartup@8"), which the 64-bit
# build drops.
#
# Only the 64-bit build is linked this way. The i386 delay-import libraries of the dlltool at
# hand (binutils 2.40) leave each import address slot without its relocation, so the first call
# of a function jumps to address 0; the 32-bit build links the DLL the ordinary way until that
# is mended.
function(nomiku_delay_load target dll)
  string(TOLOWER "${dll}" base)
  string(REGEX REPLACE "\\.dll$" "" base "${base}")
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    target_link_libraries(${target} PUBLIC ${base})
    return()
  endif()
  set(def_file "${CMAKE_BINARY_DIR}/delay_load/${base}.def")
  set(lib_file "${CMAKE_BINARY_DIR}/delay_load/lib${base}_delay.a")
  set(content "LIBRARY ${dll}\nEXPORTS\n")
  foreach(export ${ARGN})
    string(REGEX REPLACE "@[0-9]+$" "" export "${export}")
    string(APPEND content "  ${export}\n")
  endforeach()
  file(GENERATE OUTPUT "${def_file}" CONTENT "${content}")
  add_custom_command(OUTPUT "${lib_file}"
    COMMAND ${CMAKE_DLLTOOL} -m i386:x86-64 --input-def "${def_file}"
            --output-delaylib "${lib_file}"
    DEPENDS "${def_file}" VERBATIM)
  add_custom_target(${base}_delay_import DEPENDS "${lib_file}")
  add_dependencies(${target} ${base}_delay_import)
  target_link_libraries(${target} PUBLIC "${lib_file}")
endfunction()
