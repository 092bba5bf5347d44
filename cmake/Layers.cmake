# Each folder of src/ is a static library of its own, named orvex_<folder>, that links
# only the layers below it. Its include root is a folder of the build tree that holds one
# link, to the folder itself, so "settings/CSettingsFile.h" is found only by code that
# links orvex_settings: an include from a layer above, or from the other engine, fails to
# build.
#
#   orvex_add_layer(<folder> [LINKS <targets>...])   in the folder's own CMakeLists.txt
function(orvex_add_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
    set(target "orvex_${folder}")
    set(root "${CMAKE_BINARY_DIR}/layers/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    add_library(${target} STATIC)
    target_include_directories(${target} PUBLIC "${root}")
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
    # Connections are made explicitly; automatic connection by slot name would try to
    # match slots such as on_fileloaded against child widgets.
    set_target_properties(${target} PROPERTIES AUTOUIC_OPTIONS "--no-autoconnection")
endfunction()
