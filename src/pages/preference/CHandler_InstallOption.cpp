/*
 * Describes the installation options page to its host and passes the settings model on to the
 * page's own LoadSettings. The page is built on the first GetWidget(true), and ImportProperty
 * works only after that. Nothing here reads values back from the page.
 */
#include "pages/preference/CHandler_InstallOption.h"

#include "pages/preference/tab_installoption.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>
#include <QUrl>

CHandler_InstallOption::CHandler_InstallOption(bool /*bIsEditor*/) {}

int CHandler_InstallOption::GetTabId()
{
    return 1;
}

// Stays in English whatever the interface language; the title is the translated form.
QString CHandler_InstallOption::GetTabName()
{
    return QStringLiteral("Installation Options");
}

QString CHandler_InstallOption::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_InstallOption", "Installation Options");
}

QString CHandler_InstallOption::GetTabTooltip() const
{
    return QCoreApplication::translate(
        "CHandler_InstallOption",
        "Allow you to change the default application language, install location, and other common "
        "installation settings.");
}

QString CHandler_InstallOption::GetTabIcon()
{
    return QStringLiteral(":/img/install-option.png");
}

bool CHandler_InstallOption::IsEditorOnly()
{
    return false;
}

// The Plugins and Preferences handlers answer true here.
bool CHandler_InstallOption::IsProfileSupported()
{
    return false;
}

// Loads the handler's own page, whatever widget is passed. Returns false without a page or data,
// and does not build the page to import into it.
bool CHandler_InstallOption::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    if (!m_pWidget || !data)
        return false;
    m_pWidget->LoadSettings(*data);
    return true;
}

void CHandler_InstallOption::OnError(const QString& name)
{
    Q_UNUSED(name);
}

// m_pWidget is a guarded pointer: once the page is destroyed it reads null, and the next call with
// create set makes a new page.
QWidget* CHandler_InstallOption::GetWidget(bool create)
{
    if (!m_pWidget && create)
        m_pWidget = new tab_installoption();
    return m_pWidget;
}

// The name is percent-encoded for use in a URL, so the space gives "Installation%20Options.html".
QString CHandler_InstallOption::GetInfoName()
{
    return QString::fromLatin1(QUrl(QStringLiteral("Installation Options.html"), QUrl::TolerantMode).toEncoded());
}

void CHandler_InstallOption::OnBeforeSave() {}
