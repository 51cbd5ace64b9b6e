# brumelo_describe_module(<layer> EXPORTS <list> STRINGS <list> RCDATA <list>)
# Gives the library its decorated exports and its resources: by a .def and an .rc on Windows, by a standin::Module
# on Linux. The lists are handled as whole texts, since CMake cannot split a list that holds a lone "[".
function(brumelo_describe_module layer)
    cmake_parse_arguments(PARSE_ARGV 1 LIST "" "EXPORTS;STRINGS;RCDATA" "")
    _brumelo_read_list(exports "${LIST_EXPORTS}")
    _brumelo_read_list(strings "${LIST_STRINGS}")
    _brumelo_read_list(rcdata "${LIST_RCDATA}")

    set(export_row "(\\?([A-Za-z0-9]+)@[^\n]*)") # decorated name, function
    set(rcdata_row "([0-9]+) +([^\n]+)")         # number, path
    set(root "${PROJECT_SOURCE_DIR}")

    if(WIN32)
        string(REGEX REPLACE "${export_row}" "\"\\1\" = \\2" exports "${exports}")
        _brumelo_write(definition Brumelo.def "EXPORTS\n${exports}\n")
        target_sources(Brumelo PRIVATE "${definition}")

        # Raw data under the number of the string type: the name RT_STRING would make a new, named type.
        _brumelo_string_blocks(blocks "${strings}" "@ID@ 6\n{\n@TEXT@\n}\n" ",\n")
        string(REGEX REPLACE "${rcdata_row}" "\\1 RCDATA \"${root}/\\2\"" files "${rcdata}")
        _brumelo_write(source Brumelo.rc "LANGUAGE 9, 2 // English, United Kingdom\n${blocks}${files}\n")
    else()
        string(REGEX REPLACE "${export_row}" "{\"\\1\", standin::Procedure(\\2)}," EXPORTS "${exports}")
        _brumelo_string_blocks(STRING_BLOCKS "${strings}" "{RT_STRING, @ID@,\n@TEXT@sv},\n" "\n")
        string(REGEX REPLACE "${rcdata_row}" "EMBED(\\1, \"${root}/\\2\");" EMBEDDED_FILES "${rcdata}")
        string(REGEX REPLACE "${rcdata_row}" "RCDATA(\\1)," RCDATA "${rcdata}")
        set(source "${CMAKE_CURRENT_BINARY_DIR}/LinuxModule.cpp")
        configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LinuxModule.cpp.in" "${source}" @ONLY)
    endif()

    string(REGEX REPLACE "${rcdata_row}\n*" "${root}/\\2;" embedded "${rcdata}")
    set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${embedded}")
    target_sources(${layer} PRIVATE "${source}")
endfunction()

# The text of a list, without its comments.
function(_brumelo_read_list result list)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
    file(READ "${list}" text)
    string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
    string(STRIP "${text}" text)
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Writes a file into the build folder, unless it is there already with the same text.
function(_brumelo_write result name text)
    set(${result} "${CMAKE_CURRENT_BINARY_DIR}/${name}" PARENT_SCOPE)
    file(CONFIGURE OUTPUT "${name}" CONTENT "@text@" @ONLY)
endfunction()

# Fills in the pattern for each paragraph: @ID@ is its number, @TEXT@ its lines as NUL-ended string literals.
function(_brumelo_string_blocks result text pattern separator)
    set(ID 0)
    string(APPEND text "\n\n")
    while(text MATCHES "^(([^\n]+\n)+)\n+(.*)$")
        set(text "${CMAKE_MATCH_3}")
        math(EXPR ID "${ID} + 1")
        string(STRIP "${CMAKE_MATCH_1}" lines)
        string(REPLACE "\n" "\\0\"${separator}\"" TEXT "\"${lines}\\0\"")
        string(CONFIGURE "${pattern}" block @ONLY)
        string(APPEND blocks "${block}")
    endwhile()
    set(${result} "${blocks}" PARENT_SCOPE)
endfunction()
