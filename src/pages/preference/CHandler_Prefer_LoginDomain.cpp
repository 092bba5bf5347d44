/*
 * Answers the domain table's value itself, false without a widget, and an invalid QVariant for
 * other names.
 */
#include "pages/preference/CHandler_Prefer_LoginDomain.h"

QVariant CHandler_Prefer_LoginDomain::GetProperty(const QString& name)
{
    const tab_prefer_login_domain* pWidget = Widget();
    if (!pWidget)
        return QVariant(false);
    if (name != QLatin1String("tableView_domains"))
        return QVariant();
    return pWidget->DomainListValue();
}
