/*
 * Presents the Ribbon Set page and passes import and save on to its sub-pages. The page and its
 * two sub-page handlers come into being on the first GetWidget(true); until then ImportProperty
 * fails and OnBeforeSave does nothing. The page owns the handler list, and this class reaches the
 * sub-pages through Handlers().
 */
#include "pages/ribbon/CHandler_RibbonSet.h"

#include "pages/ribbon/CHandler_RibbonSet_RibCate.h"
#include "pages/ribbon/CHandler_RibbonSet_TabElem.h"
#include "pages/ribbon/tab_ribbonset.h"
#include "settings/CRibbonTemplate.h"

#include <QCoreApplication>

#include <memory>

CHandler_RibbonSet::CHandler_RibbonSet(bool bIsEditor)
    : m_bEditor(bIsEditor)
{}

int CHandler_RibbonSet::GetTabId()
{
    return 4;
}

QString CHandler_RibbonSet::GetTabName()
{
    // Not translated, unlike GetTabTitle, so the name stays the same in every interface language.
    return QStringLiteral("Ribbon Set");
}

QString CHandler_RibbonSet::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_RibbonSet", "Ribbon Set");
}

QString CHandler_RibbonSet::GetTabTooltip() const
{
    return QCoreApplication::translate("CHandler_RibbonSet", "Allow you to hide features from the Ribbon.");
}

QString CHandler_RibbonSet::GetTabIcon()
{
    return QStringLiteral(":/img/ribbon-set.png");
}

bool CHandler_RibbonSet::IsEditorOnly()
{
    return false;
}

bool CHandler_RibbonSet::IsProfileSupported()
{
    return true;
}

// The widget argument is not used: the page loads its own sub-pages.
bool CHandler_RibbonSet::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    if (!m_pWidget)
        return false;
    // Handlers are visited in ascending id order. Their results are not collected: true means that
    // the page exists, not that a sub-page found data to load.
    for (const auto& entry : m_pWidget->Handlers())
        entry.second->ImportProperty(entry.second->GetWidget(false), data);
    return true;
}

void CHandler_RibbonSet::OnError(const QString& name)
{
    Q_UNUSED(name);
}

// Builds the page once and returns the same one afterwards. m_pWidget is a QPointer, so it turns
// null if the page is deleted elsewhere, and the next call with create set builds a new page and
// reads the template again.
QWidget* CHandler_RibbonSet::GetWidget(bool create)
{
    if (m_pWidget || !create)
        return m_pWidget;
    m_pWidget = new tab_ribbonset(m_bEditor, nullptr);
    // Both trees come from the one template, read once.
    const auto pTemplate =
        std::make_shared<const CRibbonTemplate>(CRibbonTemplate::Loaded(CRibbonTemplate::DefaultPath()));
    // Register asks the handler for its widget at once, so the sub-page's tree is built here, and
    // the page keeps the handler alive through the shared pointer.
    m_pWidget->Register(std::make_shared<CHandler_RibbonSet_RibCate>(m_bEditor, pTemplate));
    m_pWidget->Register(std::make_shared<CHandler_RibbonSet_TabElem>(m_bEditor, pTemplate));
    return m_pWidget;
}

// The page has its section in the user guide.
QString CHandler_RibbonSet::GetInfoName()
{
    return QStringLiteral("Welcome.html#Ribbon%20Set");
}

void CHandler_RibbonSet::OnBeforeSave()
{
    if (!m_pWidget)
        return;
    for (const auto& entry : m_pWidget->Handlers())
        entry.second->OnBeforeSave();
}
