# Copies the two-letter country flags of the system's flag set into the program folder
# as country_image/<CODE>.png (upper-case code), the names the program asks for.
# Run as: cmake -DFLAG_SOURCE_DIR=... -DFLAG_TARGET_DIR=... -P CopyCountryFlags.cmake
if(NOT IS_DIRECTORY "${FLAG_SOURCE_DIR}")
    message(WARNING "No country flags at ${FLAG_SOURCE_DIR}; flags will show no image")
    return()
endif()
file(MAKE_DIRECTORY "${FLAG_TARGET_DIR}")
file(GLOB _flags "${FLAG_SOURCE_DIR}/??.png")
foreach(_flag IN LISTS _flags)
    get_filename_component(_code "${_flag}" NAME_WE)
    string(TOUPPER "${_code}" _code)
    configure_file("${_flag}" "${FLAG_TARGET_DIR}/${_code}.png" COPYONLY)
endforeach()
configure_file("${FLAG_LICENSE}" "${FLAG_TARGET_DIR}/README.md" COPYONLY)
