#pragma once

#include "common/IRibbonSetHandler.h"

#include <QPointer>

#include <memory>

class CRibbonTemplate;

class tab_ribbonset_tabelem;

// The "Quick Access Toolbar" sub-page: which commands the toolbar shows.
class CHandler_RibbonSet_TabElem : public IRibbonSetHandler
{
public:
    // The tree filters its items by the edition of the run
    // (CCommon::GetZRKAppType), so the is-editor flag is not kept. The page is built
    // from pTemplate, which the Ribbon Set's other page shares; without it, from the
    // template it reads itself.
    explicit CHandler_RibbonSet_TabElem(bool bIsEditor, std::shared_ptr<const CRibbonTemplate> pTemplate = nullptr);

    int GetTabId() override;
    QString GetTabTitle() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoAnchorId() override;
    void OnBeforeSave() override;

private:
    std::shared_ptr<const CRibbonTemplate> m_pTemplate;
    QPointer<tab_ribbonset_tabelem> m_pWidget;
};
