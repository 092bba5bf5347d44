#include "pages/preference/CHandler_Prefer_LoginDomain.h"

#include "common/CCommon.h"
#include "pages/preference/tab_prefer_login_domain.h"

#include <QCoreApplication>

CHandler_Prefer_LoginDomain::CHandler_Prefer_LoginDomain(bool bIsEditor)
    : m_bEditor(bIsEditor)
{}

int CHandler_Prefer_LoginDomain::GetTabId()
{
    return 7;
}

QString CHandler_Prefer_LoginDomain::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_LoginDomain", "Configure Login Domain");
}

QString CHandler_Prefer_LoginDomain::GetTabIcon()
{
    return QString();
}

bool CHandler_Prefer_LoginDomain::IsEditorOnly()
{
    return true;
}

QVariant CHandler_Prefer_LoginDomain::GetProperty(const QString& name)
{
    if (!m_pWidget)
        return QVariant(false);
    if (name != QLatin1String("tableView_domains"))
        return QVariant();
    return m_pWidget->DomainListValue();
}

bool CHandler_Prefer_LoginDomain::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    if (!m_pWidget || !data)
        return false;
    m_pWidget->LoadSettings(*data);
    return true;
}

QWidget* CHandler_Prefer_LoginDomain::GetWidget(bool create)
{
    if (m_pWidget || !create)
        return m_pWidget;
    m_pWidget = new tab_prefer_login_domain(nullptr);
    CCommon::ReLayout(m_pWidget, m_bEditor);
    return m_pWidget;
}

QString CHandler_Prefer_LoginDomain::GetInfoAnchorId()
{
    return QStringLiteral("Configure Login Domain");
}
