/*
 * Connects the quick access toolbar tree to the Ribbon Set page. GetWidget creates the widget,
 * which ImportProperty and OnBeforeSave then use through m_pWidget; both do nothing to it before
 * it exists.
 */
#include "pages/ribbon/CHandler_RibbonSet_TabElem.h"

#include "common/CCommon.h"
#include "pages/ribbon/tab_ribbonset_tabelem.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>

CHandler_RibbonSet_TabElem::CHandler_RibbonSet_TabElem(bool bIsEditor, std::shared_ptr<const CRibbonTemplate> pTemplate)
    : m_pTemplate(std::move(pTemplate))
{
    Q_UNUSED(bIsEditor);
}

int CHandler_RibbonSet_TabElem::GetTabId()
{
    // Must differ from the other sub-page's id and stay within the container's range of 0 to 1, or
    // Register refuses the handler.
    return 1;
}

QString CHandler_RibbonSet_TabElem::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_RibbonSet_TabElem", "Quick Access Toolbar");
}

QString CHandler_RibbonSet_TabElem::GetTabIcon()
{
    return QString();
}

bool CHandler_RibbonSet_TabElem::IsEditorOnly()
{
    return false;
}

// The widget argument is not used: the sub-page loads its own widget.
bool CHandler_RibbonSet_TabElem::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    Q_UNUSED(widget);
    // A missing toolbar element is no request to clear the tree: the method returns false and the
    // widget keeps its state.
    if (!m_pWidget || !data || data->m_domQuickAccessBar.isNull())
        return false;
    CCommon::printDomElement(QStringLiteral("CHandler_RibbonSet_TabElem::ImportProperty"), data->m_domQuickAccessBar);
    m_pWidget->LoadFromXml(data->m_domQuickAccessBar);
    return true;
}

QWidget* CHandler_RibbonSet_TabElem::GetWidget(bool create)
{
    // Built at the first request and kept. The QPointer becomes null when the parent page deletes
    // the widget, so no dangling pointer is returned.
    if (!m_pWidget && create)
        m_pWidget = m_pTemplate ? new tab_ribbonset_tabelem(*m_pTemplate) : new tab_ribbonset_tabelem();
    return m_pWidget;
}

QString CHandler_RibbonSet_TabElem::GetInfoAnchorId()
{
    return QString();
}

void CHandler_RibbonSet_TabElem::OnBeforeSave()
{
    // Without a widget there are no choices to store, so a save before the page was built passes
    // by here.
    if (m_pWidget)
        m_pWidget->OnBeforeSave();
}
