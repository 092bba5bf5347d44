/*
 * Presents the Preferences sub-pages as one handler. The first creating GetWidget call builds the
 * container page and registers the sub-page handlers on it; property questions and imports then go
 * through that page. The handlers are reached only through the page, so without it imports fail
 * and the help name has no anchor.
 */
#include "pages/preference/CHandler_Preference.h"

#include "common/GetWidgetProperty.h"
#include "pages/preference/CHandler_Prefer_LoginDomain.h"
#include "pages/preference/CPreferSubPages.h"
#include "pages/preference/tab_preference.h"

#include <QCoreApplication>
#include <QUrl>

CHandler_Preference::CHandler_Preference(bool bIsEditor)
    : m_bEditor(bIsEditor)
{}

int CHandler_Preference::GetTabId()
{
    return 3;
}

QString CHandler_Preference::GetTabName()
{
    return QStringLiteral("Preferences");
}

QString CHandler_Preference::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Preference", "Preferences");
}

QString CHandler_Preference::GetTabTooltip() const
{
    return QCoreApplication::translate("CHandler_Preference", "Allow you to customize some basic settings.");
}

QString CHandler_Preference::GetTabIcon()
{
    return QStringLiteral(":/img/preference.png");
}

bool CHandler_Preference::IsEditorOnly()
{
    return false;
}

bool CHandler_Preference::IsProfileSupported()
{
    return true;
}

QVariant CHandler_Preference::GetProperty(const QString& name)
{
    const QVariant value = GetWidgetProperty(m_pWidget, name);
    if (value.isValid())
        return value;
    if (!m_pWidget)
        return QVariant(false);
    // Controls the generic lookup cannot read, such as the login domain table.
    for (const auto& entry : m_pWidget->Handlers()) {
        // The first valid answer ends the search, so a sub-page handler has to return an invalid
        // QVariant for a name it does not know.
        const QVariant subValue = entry.second->GetProperty(name);
        if (subValue.isValid())
            return subValue;
    }
    return QVariant();
}

bool CHandler_Preference::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    if (!m_pWidget || !data)
        return false;
    // The sub-pages' own results are dropped: true means only that the page and the data were
    // there. GetWidget(false) keeps the import from building widgets.
    for (const auto& entry : m_pWidget->Handlers())
        entry.second->ImportProperty(entry.second->GetWidget(false), data);
    return true;
}

void CHandler_Preference::OnError(const QString& name)
{
    Q_UNUSED(name);
}

QWidget* CHandler_Preference::GetWidget(bool create)
{
    if (m_pWidget || !create)
        return m_pWidget;

    auto* pPage = new tab_preference(m_bEditor);
    // Registration order is list order; editor-only sub-pages are refused in
    // the reader edition and released here.
    pPage->Register(std::make_shared<CHandler_Prefer_Advertisement>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_AIP>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_LoginDomain>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_IManage>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_MyApps>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_Security>(m_bEditor));
    pPage->Register(std::make_shared<CHandler_Prefer_StartPage>(m_bEditor));
    // Being a guarded pointer, this turns null when the page is deleted, and the next creating
    // call builds and registers everything again.
    m_pWidget = pPage;
    return m_pWidget;
}

QString CHandler_Preference::GetInfoName()
{
    const QString qsPage = QStringLiteral("Preferences.html");
    if (!m_pWidget)
        return qsPage;
    const std::shared_ptr<IPreferenceHandler> pCurrent = m_pWidget->GetCurrentHandler();
    if (!pCurrent)
        return qsPage;
    const QString qsAnchor = pCurrent->GetInfoAnchorId();
    if (qsAnchor.isEmpty())
        return qsPage;
    // Anchors are titles with spaces, so they are percent-encoded: "Start Page" gives
    // "Preferences.html#Start%20Page". Filling both places in one arg() call keeps the "%20" from
    // being read as a place marker.
    const QString qsEncoded = QString::fromLatin1(QUrl(qsAnchor, QUrl::TolerantMode).toEncoded());
    return QStringLiteral("%1#%2").arg(qsPage, qsEncoded);
}

void CHandler_Preference::OnBeforeSave() {}
