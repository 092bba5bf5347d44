/*
 * Supplies the id, title and help anchor of a sub-page offered in both editions.
 */
#include "pages/preference/CHandler_Prefer_AIP.h"

#include <QCoreApplication>

CHandler_Prefer_AIP::CHandler_Prefer_AIP(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_AIP::GetTabId()
{
    return 2;
}

QString CHandler_Prefer_AIP::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_AIP", "AIP Default and Mandatory Labeling");
}

bool CHandler_Prefer_AIP::IsEditorOnly()
{
    return false;
}

// Left unencoded and untranslated; CHandler_Preference::GetInfoName encodes the spaces.
QString CHandler_Prefer_AIP::GetInfoAnchorId()
{
    return QStringLiteral("AIP Default and Mandatory Labeling");
}
