/*
 * Adds only identity and edition answers to CPreferSubPageHandler, which builds tab_prefer_AIP on
 * demand and loads it.
 */
#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_AIP.h"

// The AIP labelling sub-page of Preferences.
class CHandler_Prefer_AIP : public CPreferSubPageHandler<tab_prefer_AIP>
{
public:
    explicit CHandler_Prefer_AIP(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
