#pragma once

#include "common/IPreferenceHandler.h"

#include <QPointer>

class tab_prefer_login_domain;

// The login domain sub-page of the Preferences page (editor edition only): an
// allow-list or deny-list of mail domains. It answers "tableView_domains"
// itself; the mode radio buttons are read through the container.
class CHandler_Prefer_LoginDomain : public IPreferenceHandler
{
public:
    explicit CHandler_Prefer_LoginDomain(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    QVariant GetProperty(const QString& name) override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoAnchorId() override;

private:
    bool m_bEditor;
    QPointer<tab_prefer_login_domain> m_pWidget;
};
