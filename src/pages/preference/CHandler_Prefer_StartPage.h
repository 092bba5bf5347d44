/*
 * Ties tab_prefer_startpage to the shared handler, which owns the building and loading steps; only
 * descriptive answers are added.
 */
#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_startpage.h"

// The Start Page sub-page of Preferences.
class CHandler_Prefer_StartPage : public CPreferSubPageHandler<tab_prefer_startpage>
{
public:
    explicit CHandler_Prefer_StartPage(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
