# cmake -DSOURCE=<tree> -DDESTINATION=<tree> -P CopyConfigTree.cmake
#
# Copies the shipped "Config File" tree beside the program. Every file is brought up to date,
# except the settings the program writes (Config/Config.ini): that file is copied only when it
# is missing, so that a rebuild keeps the language, columns and search period a user chose.
file(GLOB_RECURSE _files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_file IN LISTS _files)
    set(_target "${DESTINATION}/${_file}")
    if(_file STREQUAL "Config/Config.ini" AND EXISTS "${_target}")
        continue()
    endif()
    get_filename_component(_folder "${_target}" DIRECTORY)
    file(MAKE_DIRECTORY "${_folder}")
    file(COPY_FILE "${SOURCE}/${_file}" "${_target}" ONLY_IF_DIFFERENT)
endforeach()
