#pragma once

#include "common/IRibbonSetHandler.h"

#include <QPointer>

class tab_ribbonset_ribcate;

// The "Ribbon Category" sub-page: which ribbon tabs, panels and commands are hidden.
class CHandler_RibbonSet_RibCate : public IRibbonSetHandler
{
public:
    // The tree filters its items by the edition of the run
    // (CCommon::GetZRKAppType), so the is-editor flag is not kept.
    explicit CHandler_RibbonSet_RibCate(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoAnchorId() override;
    void OnBeforeSave() override;

private:
    QPointer<tab_ribbonset_ribcate> m_pWidget;
};
