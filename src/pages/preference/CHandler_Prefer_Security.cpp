#include "pages/preference/CHandler_Prefer_Security.h"

#include "common/CCommon.h"
#include "pages/preference/tab_prefer_security.h"

#include <QCoreApplication>

CHandler_Prefer_Security::CHandler_Prefer_Security(bool bIsEditor)
    : m_bEditor(bIsEditor)
{}

int CHandler_Prefer_Security::GetTabId()
{
    return 6;
}

QString CHandler_Prefer_Security::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Prefer_Security", "Security Setting");
}

QString CHandler_Prefer_Security::GetTabIcon()
{
    return QString();
}

bool CHandler_Prefer_Security::IsEditorOnly()
{
    return false;
}

bool CHandler_Prefer_Security::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    if (!m_pWidget || !data)
        return false;
    m_pWidget->LoadSettings(*data);
    return true;
}

QWidget* CHandler_Prefer_Security::GetWidget(bool create)
{
    if (m_pWidget || !create)
        return m_pWidget;
    m_pWidget = new tab_prefer_security(nullptr);
    CCommon::ReLayout(m_pWidget, m_bEditor);
    return m_pWidget;
}

QString CHandler_Prefer_Security::GetInfoAnchorId()
{
    return QStringLiteral("Security Settings");
}
