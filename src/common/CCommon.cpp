/*
 * Holds the edition and mode of the run in two plain statics, which start as editor and package
 * until a setter replaces them. GetAppDirPath needs the QCoreApplication object to exist first.
 */
#include "common/CCommon.h"

#include <QCoreApplication>

ZRK_CONFIGTYPE CCommon::m_ConfigType = CONFIGTYPE_PACKAGE;
ZRK_APPTYPE CCommon::m_AppType = APPTYPE_EDITOR;

ZRK_CONFIGTYPE CCommon::GetZRKConfigType()
{
    return m_ConfigType;
}

void CCommon::SetZRKConfigType(ZRK_CONFIGTYPE configType)
{
    m_ConfigType = configType;
}

ZRK_APPTYPE CCommon::GetZRKAppType()
{
    return m_AppType;
}

void CCommon::SetZRKAppType(ZRK_APPTYPE appType)
{
    m_AppType = appType;
}

QString CCommon::GetAppDirPath()
{
    return QCoreApplication::applicationDirPath();
}
