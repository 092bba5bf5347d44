#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_myapps.h"

// The Hide My Apps sub-page of Preferences (editor edition only); it has no help anchor.
class CHandler_Prefer_MyApps : public CPreferSubPageHandler<tab_prefer_myapps>
{
public:
    explicit CHandler_Prefer_MyApps(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
