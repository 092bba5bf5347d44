/*
 * Supplies the id, title and help anchor of an editor-only sub-page.
 */
#include "pages/preference/CHandler_Prefer_IManage.h"

#include <QCoreApplication>

CHandler_Prefer_IManage::CHandler_Prefer_IManage(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_IManage::GetTabId()
{
    return 3;
}

QString CHandler_Prefer_IManage::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_IManage", "Enable iManage10 SSO Login");
}

bool CHandler_Prefer_IManage::IsEditorOnly()
{
    return true;
}

// Kept apart from the translated title so that the help link does not change with the language.
QString CHandler_Prefer_IManage::GetInfoAnchorId()
{
    return QStringLiteral("Enable iManage10 SSO Login");
}
