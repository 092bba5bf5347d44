# The application bundle OrvexCustomizationTool.app, included where the executable is
# made (source file properties belong to that folder). The bundle holds our Info.plist,
# the icon, and in Contents/Resources a copy of the build tree's resources folder (help
# pages in zrk/en-US, translations) and in Contents/PlugIns the web view library, so it
# runs where it is built. No stand-ins: the bundle uses the system's tools. macdeployqt
# adds the Qt frameworks (README).
set(ORVEX_BUNDLE_ICON "${PROJECT_SOURCE_DIR}/packaging/macos/OrvexCustomizationTool.icns")
set_source_files_properties("${ORVEX_BUNDLE_ICON}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
target_sources(OrvexCustomizationTool PRIVATE "${ORVEX_BUNDLE_ICON}")
set_target_properties(OrvexCustomizationTool PROPERTIES
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST "${PROJECT_BINARY_DIR}/packaging/Info.plist"
)

add_custom_target(orvex_bundle_resources ALL
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${ORVEX_RESOURCES_DIR}"
            "$<TARGET_BUNDLE_CONTENT_DIR:OrvexCustomizationTool>/Resources"
    COMMENT "Copying the help pages and translations into the application bundle"
    VERBATIM
)
add_dependencies(orvex_bundle_resources orvex_help_pages orvex_translations)
add_dependencies(orvex_runtime orvex_bundle_resources)

# The web view library, which the tool loads from Contents/PlugIns when it first shows help.
add_custom_target(orvex_bundle_webview ALL
    COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_BUNDLE_CONTENT_DIR:OrvexCustomizationTool>/PlugIns"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:orvex_webview_library>"
            "$<TARGET_BUNDLE_CONTENT_DIR:OrvexCustomizationTool>/PlugIns/"
    COMMENT "Copying the web view library into the application bundle"
    VERBATIM
)
add_dependencies(orvex_bundle_webview orvex_webview_library OrvexCustomizationTool)
add_dependencies(orvex_runtime orvex_bundle_webview)
