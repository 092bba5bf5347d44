#pragma once

#include "common/IPreferenceHandler.h"

#include <QPointer>

class tab_prefer_security;

// The security sub-page of the Preferences page: blocking of PDF actions,
// file attachments and the default launch permissions by file type. Its values
// are read through the container's lookup by object name.
class CHandler_Prefer_Security : public IPreferenceHandler
{
public:
    explicit CHandler_Prefer_Security(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    QString GetTabIcon() override;
    bool IsEditorOnly() override;
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override;
    QWidget* GetWidget(bool create) override;
    QString GetInfoAnchorId() override;

private:
    bool m_bEditor;
    QPointer<tab_prefer_security> m_pWidget;
};
