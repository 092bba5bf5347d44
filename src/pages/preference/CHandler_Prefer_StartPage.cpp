/*
 * Supplies the id, title and help anchor of a sub-page offered in both editions.
 */
#include "pages/preference/CHandler_Prefer_StartPage.h"

#include <QCoreApplication>

CHandler_Prefer_StartPage::CHandler_Prefer_StartPage(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_StartPage::GetTabId()
{
    return 5;
}

QString CHandler_Prefer_StartPage::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_StartPage", "Start Page");
}

bool CHandler_Prefer_StartPage::IsEditorOnly()
{
    return false;
}

// In the help link this becomes "Preferences.html#Start%20Page".
QString CHandler_Prefer_StartPage::GetInfoAnchorId()
{
    return QStringLiteral("Start Page");
}
