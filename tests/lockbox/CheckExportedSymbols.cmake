# cmake -DNM=<nm> -DLIBRARY=<liblockbox.so> -P CheckExportedSymbols.cmake
# Fails unless the dynamic symbols the library defines are exactly EncryptString and DecryptString.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" _lines "${_out}")
set(_names)
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
        list(APPEND _names ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT _names)
message(STATUS "exported: ${_names}")
if(NOT _names STREQUAL "DecryptString;EncryptString")
    message(FATAL_ERROR "liblockbox.so exports [${_names}], expected exactly [DecryptString;EncryptString]")
endif()
