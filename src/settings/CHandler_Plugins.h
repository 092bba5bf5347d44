/*
 * Declares the handler of a settings page that answers with constants, apart from its widget,
 * which is created on first request and then reused.
 */
#pragma once

#include "app/ICutsomizationHandler.h"

#include <QPointer>

// The Plugins page.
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
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    void OnError(const QString& name) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoName() override;
    void OnBeforeSave() override;

private:
    bool m_bEditor;
    // Does not own the widget; it becomes null by itself when the widget is deleted.
    QPointer<QWidget> m_pWidget;
};
