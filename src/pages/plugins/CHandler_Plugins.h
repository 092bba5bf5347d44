#pragma once

#include "common/ICutsomizationHandler.h"

#include <QPointer>

class tab_plugins;

// The Plugins page: the plugins the deployed application shall not load.
class CHandler_Plugins : public ICutsomizationHandler
{
public:
    explicit CHandler_Plugins(bool bIsEditor);

    int GetTabId() override;
    QString GetTabName() override;
    QString GetTabTitle() const override;
    QString GetTabTooltip() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool IsProfileSupported() override;
    // "listWidget_pluginList" answers the library file names of the switched-on
    // plugins in list order, each followed by ";".
    QVariant GetProperty(const QString& name) override;
    // Switches on the rows named in the model's plugin list and every other row off.
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    void OnError(const QString& name) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoName() override;
    void OnBeforeSave() override;

private:
    bool m_bEditor;
    QPointer<tab_plugins> m_pWidget;
};
