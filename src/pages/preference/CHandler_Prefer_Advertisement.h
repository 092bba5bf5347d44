/*
 * Binds tab_prefer_advertisement to the shared sub-page handler, which creates and loads it; only
 * identity, edition and help answers are added.
 */
#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_advertisement.h"

// The Advertisement sub-page of Preferences (editor edition only).
class CHandler_Prefer_Advertisement : public CPreferSubPageHandler<tab_prefer_advertisement>
{
public:
    explicit CHandler_Prefer_Advertisement(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
