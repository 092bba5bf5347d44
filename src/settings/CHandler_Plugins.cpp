/*
 * Describes one settings page through constants and creates its widget on demand. The page is a
 * placeholder without values of its own, so the import, error and save hooks take nothing from the
 * model and change nothing.
 */
#include "settings/CHandler_Plugins.h"

#include "app/tab_placeholder.h"

#include <QObject>

CHandler_Plugins::CHandler_Plugins(bool bIsEditor)
    : m_bEditor(bIsEditor)
{
}

int CHandler_Plugins::GetTabId()
{
    return 5;
}

QString CHandler_Plugins::GetTabName()
{
    return QStringLiteral("Plugins");
}

QString CHandler_Plugins::GetTabTitle() const
{
    return QObject::tr("Plugins");
}

QString CHandler_Plugins::GetTabTooltip() const
{
    return QObject::tr("Allow you to configure settings regarding plugins.");
}

QString CHandler_Plugins::GetTabIcon()
{
    return QStringLiteral(":/img/plugins.png");
}

bool CHandler_Plugins::IsEditorOnly()
{
    return false;
}

bool CHandler_Plugins::IsProfileSupported()
{
    return true;
}

// Copies nothing from data; true only says that a model was given and widget is a tab_placeholder.
bool CHandler_Plugins::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    return data && qobject_cast<tab_placeholder*>(widget);
}

void CHandler_Plugins::OnError(const QString& name)
{
    Q_UNUSED(name);
}

QWidget* CHandler_Plugins::GetWidget(bool create)
{
    // The pointer becomes null if the widget is deleted elsewhere, and the next call with create
    // builds a new one. Without create the result can be null.
    if (!m_pWidget && create)
        m_pWidget = new tab_placeholder(GetTabTitle());
    return m_pWidget;
}

QString CHandler_Plugins::GetInfoName()
{
    return QStringLiteral("Plugins.html");
}

void CHandler_Plugins::OnBeforeSave()
{
}
