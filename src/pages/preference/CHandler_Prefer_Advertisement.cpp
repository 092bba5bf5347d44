/*
 * Supplies the id, title and help anchor of a sub-page that exists in the editor edition only.
 */
#include "pages/preference/CHandler_Prefer_Advertisement.h"

#include <QCoreApplication>

CHandler_Prefer_Advertisement::CHandler_Prefer_Advertisement(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_Advertisement::GetTabId()
{
    return 1;
}

QString CHandler_Prefer_Advertisement::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_Advertisement", "Advertisement");
}

// True makes the Preferences page refuse this handler in the reader edition.
bool CHandler_Prefer_Advertisement::IsEditorOnly()
{
    return true;
}

QString CHandler_Prefer_Advertisement::GetInfoAnchorId()
{
    return QStringLiteral("Advertisement");
}
