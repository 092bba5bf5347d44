/*
 * Describes the login domain sub-page and answers for its domain table, which the container's
 * generic lookup cannot read.
 */
#include "pages/preference/CHandler_Prefer_LoginDomain.h"

#include "pages/preference/tab_prefer_login_domain.h"

#include <QCoreApplication>

CHandler_Prefer_LoginDomain::CHandler_Prefer_LoginDomain(bool bIsEditor)
    : CPreferSubPageHandler(bIsEditor)
{}

int CHandler_Prefer_LoginDomain::GetTabId()
{
    return 7;
}

QString CHandler_Prefer_LoginDomain::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_LoginDomain", "Configure Login Domain");
}

bool CHandler_Prefer_LoginDomain::IsEditorOnly()
{
    return true;
}

// An invalid value means "not mine" and lets CHandler_Preference ask the next sub-page. Without a
// widget the answer is a valid false, whatever the name, and that ends the container's search.
QVariant CHandler_Prefer_LoginDomain::GetProperty(const QString& name)
{
    const tab_prefer_login_domain* pWidget = Widget();
    if (!pWidget)
        return QVariant(false);
    if (name != QLatin1String("tableView_domains"))
        return QVariant();
    return pWidget->DomainListValue();
}

QString CHandler_Prefer_LoginDomain::GetInfoAnchorId()
{
    return QStringLiteral("Configure Login Domain");
}
