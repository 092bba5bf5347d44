/*
 * Supplies the id, title and help anchor of a sub-page offered in both editions.
 */
#include "pages/preference/CHandler_Prefer_Security.h"

#include <QCoreApplication>

CHandler_Prefer_Security::CHandler_Prefer_Security(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_Security::GetTabId()
{
    return 6;
}

QString CHandler_Prefer_Security::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_Security", "Security Setting");
}

bool CHandler_Prefer_Security::IsEditorOnly()
{
    return false;
}

// The anchor's wording differs from the title's, so neither can be derived from the other.
QString CHandler_Prefer_Security::GetInfoAnchorId()
{
    return QStringLiteral("Security Settings");
}
