#pragma once

#include "common/ICutsomizationHandler.h"

#include <QPointer>

class tab_ribbonset;

// The Ribbon Set page: a container of the "Ribbon Category" and "Quick Access
// Toolbar" sub-pages, to which it forwards loading and saving.
class CHandler_RibbonSet : public ICutsomizationHandler
{
public:
    explicit CHandler_RibbonSet(bool bIsEditor);

    int GetTabId() override;
    QString GetTabName() override;
    QString GetTabTitle() const override;
    QString GetTabTooltip() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool IsProfileSupported() override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    void OnError(const QString& name) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoName() override;
    void OnBeforeSave() override;

private:
    bool m_bEditor;
    QPointer<tab_ribbonset> m_pWidget;
};
