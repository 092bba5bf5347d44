# Translations. lupdate gathers the translatable texts of the sources and forms into
# the catalogues translations/orvex-customization-tool_<language>.ts; lrelease compiles
# each catalogue at build time into a .qm file in the translations folder of the
# resources, where the tool loads the one of the system's locale.
#
#   cmake --build <build> --target orvex_update_translations   refreshes the catalogues
#
# Debian: the tools are in qttools5-dev-tools.

get_target_property(ORVEX_QMAKE Qt5::qmake IMPORTED_LOCATION)
get_filename_component(ORVEX_QT_BIN_DIR "${ORVEX_QMAKE}" DIRECTORY)
# The Qt folder comes first: a lupdate on PATH may be a chooser that picks another Qt.
find_program(ORVEX_LUPDATE lupdate HINTS "${ORVEX_QT_BIN_DIR}")
find_program(ORVEX_LRELEASE lrelease HINTS "${ORVEX_QT_BIN_DIR}")
if(NOT ORVEX_LUPDATE OR NOT ORVEX_LRELEASE)
    message(FATAL_ERROR "lupdate and lrelease are needed for the translations (Debian: qttools5-dev-tools)")
endif()

set(ORVEX_TRANSLATIONS_SOURCE_DIR "${CMAKE_SOURCE_DIR}/translations")
set(ORVEX_TRANSLATIONS_DIR "${ORVEX_RESOURCES_DIR}/translations")
file(GLOB ORVEX_TS_FILES CONFIGURE_DEPENDS "${ORVEX_TRANSLATIONS_SOURCE_DIR}/orvex-customization-tool_*.ts")
file(GLOB_RECURSE ORVEX_TRANSLATED_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h" "${CMAKE_SOURCE_DIR}/src/*.ui")

# The lupdate command line that writes the texts of src/ into the catalogues given.
# No source locations are kept, so a catalogue changes only when a text does.
function(orvex_lupdate_command out_var)
    set(${out_var}
        "${ORVEX_LUPDATE}" -silent -no-obsolete -locations none -extensions cpp,h,ui -source-language en
        "${CMAKE_SOURCE_DIR}/src" -ts ${ARGN}
        PARENT_SCOPE)
endfunction()

orvex_lupdate_command(ORVEX_LUPDATE_CATALOGUES ${ORVEX_TS_FILES})
add_custom_target(orvex_update_translations
    COMMAND ${ORVEX_LUPDATE_CATALOGUES}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    COMMENT "Updating the translation catalogues in translations/"
    VERBATIM
)

set(ORVEX_QM_FILES)
foreach(ts IN LISTS ORVEX_TS_FILES)
    get_filename_component(name "${ts}" NAME_WE)
    set(qm "${ORVEX_TRANSLATIONS_DIR}/${name}.qm")
    add_custom_command(
        OUTPUT "${qm}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${ORVEX_TRANSLATIONS_DIR}"
        COMMAND "${ORVEX_LRELEASE}" -silent "${ts}" -qm "${qm}"
        DEPENDS "${ts}"
        VERBATIM
    )
    list(APPEND ORVEX_QM_FILES "${qm}")
endforeach()
add_custom_target(orvex_translations ALL DEPENDS ${ORVEX_QM_FILES})
add_dependencies(orvex_runtime orvex_translations)
