#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_security.h"

// The security sub-page of the Preferences page: blocking of PDF actions,
// file attachments and the default launch permissions by file type. Its values
// are read through the container's lookup by object name.
class CHandler_Prefer_Security : public CPreferSubPageHandler<tab_prefer_security>
{
public:
    explicit CHandler_Prefer_Security(bool bIsEditor);

    int GetTabId() override;
    QString GetTabTitle() const override;
    bool IsEditorOnly() override;
    QString GetInfoAnchorId() override;
};
