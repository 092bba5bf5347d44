# The widget-free layers link Qt Core and Qt Xml alone. Qt installs the headers of all its
# modules under one folder, and every module puts that folder on the include path of what
# links it, so <QtWidgets/QWidget> would compile in code that links only Core. Core and Xml
# are given a folder of their own here instead, which holds links to their two header
# folders and nothing else; Gui, Widgets and the other modules keep Qt's folder, so what
# links them sees all of it. Where Qt has no such shared folder (frameworks on macOS),
# nothing changes.
set(ORVEX_QT_CORE_ROOT "${CMAKE_BINARY_DIR}/qt-core-xml")
file(MAKE_DIRECTORY "${ORVEX_QT_CORE_ROOT}")
foreach(module Core Xml)
    get_target_property(includes Qt5::${module} INTERFACE_INCLUDE_DIRECTORIES)
    set(own_includes)
    foreach(dir IN LISTS includes)
        if(EXISTS "${dir}/QtWidgets" AND EXISTS "${dir}/Qt${module}")
            file(CREATE_LINK "${dir}/Qt${module}" "${ORVEX_QT_CORE_ROOT}/Qt${module}" SYMBOLIC)
            set(dir "${ORVEX_QT_CORE_ROOT}")
        endif()
        list(APPEND own_includes "${dir}")
    endforeach()
    set_target_properties(Qt5::${module} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${own_includes}")
endforeach()
