# nomiku_update_public_key_point(<PEM file> <out>): sets <out> to the point of the site's public
# key (X then Y, 128 hexadecimal digits), read from a PEM (or DER) file of an ECDSA P-256 public
# key with OpenSSL; stops the configuration for anything else.
function(nomiku_update_public_key_point file out)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "NOMIKU_UPDATE_PUBLIC_KEY: no file \"${file}\".")
  endif()
  find_program(NOMIKU_OPENSSL openssl)
  if(NOT NOMIKU_OPENSSL)
    message(FATAL_ERROR "NOMIKU_UPDATE_PUBLIC_KEY needs the openssl program to read the key.")
  endif()
  string(MD5 name "${file}")
  set(folder "${CMAKE_BINARY_DIR}")
  if(CMAKE_SCRIPT_MODE_FILE)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(der "${folder}/nomiku-update-key-${name}.der")
  set(form PEM)
  if(NOT "${file}" MATCHES "\\.pem$")
    file(READ "${file}" head LIMIT 10)
    if(NOT head MATCHES "-----")
      set(form DER)
    endif()
  endif()
  execute_process(COMMAND "${NOMIKU_OPENSSL}" pkey -pubin -inform ${form} -in "${file}"
                          -outform DER -out "${der}"
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "NOMIKU_UPDATE_PUBLIC_KEY \"${file}\" is not a public key: ${error}")
  endif()
  file(READ "${der}" hex HEX)
  file(REMOVE "${der}")
  # SubjectPublicKeyInfo of id-ecPublicKey on prime256v1 with an uncompressed point.
  set(prefix "3059301306072a8648ce3d020106082a8648ce3d03010703420004")
  string(LENGTH "${hex}" length)
  string(FIND "${hex}" "${prefix}" at)
  if(NOT length EQUAL 182 OR NOT at EQUAL 0)
    message(FATAL_ERROR "NOMIKU_UPDATE_PUBLIC_KEY \"${file}\" is not an ECDSA P-256 public key.")
  endif()
  string(SUBSTRING "${hex}" 54 128 point)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  endif()
  set(${out} "${point}" PARENT_SCOPE)
endfunction()

# nomiku_update_site_key(<servers> <key file> <out>): the point of the site's key for a build
# whose servers (primary and fallback, joined) are <servers>: "" without servers; stops the
# configuration when there are servers but no key, since such a program could install nothing.
function(nomiku_update_site_key servers key_file out)
  set(point "")
  if(NOT "${servers}" STREQUAL "")
    if("${key_file}" STREQUAL "")
      message(FATAL_ERROR "An update server is set but NOMIKU_UPDATE_PUBLIC_KEY is not: give the "
                          "PEM file of the site's public key, whose private key signs the "
                          "releases (see docs/site-update-source.md).")
    endif()
    nomiku_update_public_key_point("${key_file}" point)
  endif()
  set(${out} "${point}" PARENT_SCOPE)
endfunction()

# Run as a script (cmake -DSERVERS=<text> -DKEY=<file> -P nomiku_update_key.cmake): prints the
# key's point, or fails as the configuration would.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nomiku_update_site_key("${SERVERS}" "${KEY}" point)
  message(STATUS "point ${point}")
endif()
