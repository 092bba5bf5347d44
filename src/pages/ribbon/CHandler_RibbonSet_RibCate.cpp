/*
 * Connects the ribbon category tree to the Ribbon Set page: it creates the tree widget on demand,
 * loads the imported ribbon element into it and triggers its save step.
 */
#include "pages/ribbon/CHandler_RibbonSet_RibCate.h"

#include "pages/ribbon/tab_ribbonset_ribcate.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>

CHandler_RibbonSet_RibCate::CHandler_RibbonSet_RibCate(bool bIsEditor, std::shared_ptr<const CRibbonTemplate> pTemplate)
    : m_pTemplate(std::move(pTemplate))
{
    Q_UNUSED(bIsEditor);
}

int CHandler_RibbonSet_RibCate::GetTabId()
{
    // The container shows sub-page 0 first and uses the id as the button's place in the row.
    return 0;
}

QString CHandler_RibbonSet_RibCate::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_RibbonSet_RibCate", "Ribbon Category");
}

QString CHandler_RibbonSet_RibCate::GetTabIcon()
{
    return QString();
}

bool CHandler_RibbonSet_RibCate::IsEditorOnly()
{
    return false;
}

bool CHandler_RibbonSet_RibCate::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    // The cast gives null for a missing widget or one of another class. Without a ribbon element
    // in the data the method also returns false, and the tree keeps its present ticks.
    auto* pPage = qobject_cast<tab_ribbonset_ribcate*>(widget);
    if (!pPage || !data || data->m_domRibbonUI.isNull())
        return false;
    pPage->LoadFromXml(data->m_domRibbonUI);
    return true;
}

QWidget* CHandler_RibbonSet_RibCate::GetWidget(bool create)
{
    // The shared template saves a second read; without it the widget loads a template itself.
    // Register gives the new widget its parent.
    if (!m_pWidget && create)
        m_pWidget = m_pTemplate ? new tab_ribbonset_ribcate(*m_pTemplate) : new tab_ribbonset_ribcate();
    return m_pWidget;
}

QString CHandler_RibbonSet_RibCate::GetInfoAnchorId()
{
    return QString();
}

void CHandler_RibbonSet_RibCate::OnBeforeSave()
{
    if (m_pWidget)
        m_pWidget->OnBeforeSave();
}
