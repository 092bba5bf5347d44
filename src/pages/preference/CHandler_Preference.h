#pragma once

#include "common/ICutsomizationHandler.h"

#include <QPointer>

class tab_preference;

// The Preferences page: a container of sub-pages that answers property
// questions and imports for all of them.
class CHandler_Preference : public ICutsomizationHandler
{
public:
    explicit CHandler_Preference(bool bIsEditor);

    int GetTabId() override;
    QString GetTabName() override;
    QString GetTabTitle() const override;
    QString GetTabTooltip() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool IsProfileSupported() override;
    // A control of any sub-page by object name first, then the sub-pages' own
    // answers; the bool false when the page was never built.
    QVariant GetProperty(const QString& name) override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    void OnError(const QString& name) override;
    QWidget* GetWidget(bool create) override;
    // "Preferences.html", with the anchor of the sub-page on show when it has one.
    QString GetInfoName() override;
    void OnBeforeSave() override;

private:
    bool m_bEditor;
    QPointer<tab_preference> m_pWidget;
};
