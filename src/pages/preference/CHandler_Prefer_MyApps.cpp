/*
 * Supplies the id, title and edition rule of an editor-only sub-page.
 */
#include "pages/preference/CHandler_Prefer_MyApps.h"

#include <QCoreApplication>

CHandler_Prefer_MyApps::CHandler_Prefer_MyApps(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_MyApps::GetTabId()
{
    return 4;
}

QString CHandler_Prefer_MyApps::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_MyApps", "Hide My Apps");
}

bool CHandler_Prefer_MyApps::IsEditorOnly()
{
    return true;
}

// An empty anchor makes CHandler_Preference::GetInfoName return plain "Preferences.html".
QString CHandler_Prefer_MyApps::GetInfoAnchorId()
{
    return QString();
}
