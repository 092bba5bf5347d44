#pragma once

#include "common/ICutsomizationHandler.h"

#include <QPointer>

class tab_installoption;

// The Installation Options page (package mode only).
class CHandler_InstallOption : public ICutsomizationHandler
{
public:
    // The page is the same in both editions; the flag is taken like every handler's.
    explicit CHandler_InstallOption(bool bIsEditor);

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
    QPointer<tab_installoption> m_pWidget;
};
