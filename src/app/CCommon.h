#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

enum ZRK_APPTYPE : qint32 {
    APPTYPE_EDITOR = 0,
    APPTYPE_READER = 1,
};

enum ZRK_CONFIGTYPE : qint32 {
    CONFIGTYPE_PACKAGE = 0,
    CONFIGTYPE_PROFILE = 1,
};

// Static helpers shared by the subsystems. Each group of members is defined in
// the files of its subsystem; this header stays free of widget headers so the
// widget-free code can use it.
class CCommon
{
public:
    CCommon() = delete;

    // Edition and mode of this run, written once by the main window.
    static ZRK_CONFIGTYPE GetZRKConfigType();
    static void SetZRKConfigType(ZRK_CONFIGTYPE configType);
    static ZRK_APPTYPE GetZRKAppType();
    static void SetZRKAppType(ZRK_APPTYPE appType);

    // Directory of the running executable.
    static QString GetAppDirPath();

    // Hides the widgets of `widget` marked editor-only when bIsEditor is false.
    static void ReLayout(QWidget* widget, bool bIsEditor);

private:
    static ZRK_CONFIGTYPE m_ConfigType;
    static ZRK_APPTYPE m_AppType;
};
