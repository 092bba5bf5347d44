# The releases and the date of the build. CHANGELOG.md holds the releases, newest first,
# each under a heading "## [VERSION] - YYYY-MM-DD"; the AppStream metainfo lists them.
# The date of the build is the day of SOURCE_DATE_EPOCH when it is set (CMake's TIMESTAMP
# reads it), else of the configuration; the manual pages and the Debian changelog carry it.

set(changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
file(STRINGS "${changelog}" release_headings REGEX "^## \\[[0-9]")
set(ORVEX_METAINFO_RELEASES "")
foreach(heading IN LISTS release_headings)
    if(NOT heading MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
        message(FATAL_ERROR "CHANGELOG.md: '${heading}' is no release heading '## [X.Y.Z] - YYYY-MM-DD'")
    endif()
    string(APPEND ORVEX_METAINFO_RELEASES "\n    <release version=\"${CMAKE_MATCH_1}\" date=\"${CMAKE_MATCH_2}\"/>")
endforeach()

string(TIMESTAMP ORVEX_BUILD_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ORVEX_BUILD_DATE_DEBIAN "%a, %d %b %Y %H:%M:%S +0000" UTC)
# A development version is not released: Debian marks its changelog entry so.
if(ORVEX_VERSION MATCHES "~dev$")
    set(ORVEX_DEBIAN_DISTRIBUTION UNRELEASED)
else()
    set(ORVEX_DEBIAN_DISTRIBUTION stable)
endif()
