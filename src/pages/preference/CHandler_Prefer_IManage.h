#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_imanage.h"

// The iManage 10 SSO login sub-page of Preferences (editor edition only).
class CHandler_Prefer_IManage : public CPreferSubPageHandler<tab_prefer_imanage>
{
public:
    explicit CHandler_Prefer_IManage(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
