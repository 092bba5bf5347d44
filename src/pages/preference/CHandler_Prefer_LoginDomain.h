#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_login_domain.h"

// The login domain sub-page of the Preferences page (editor edition only): an
// allow-list or deny-list of mail domains. It answers "tableView_domains"
// itself; the mode radio buttons are read through the container.
class CHandler_Prefer_LoginDomain : public CPreferSubPageHandler<tab_prefer_login_domain, PreferSubPageId::LoginDomain>
{
public:
    using CPreferSubPageHandler::CPreferSubPageHandler;

    QVariant GetProperty(const QString& name) override;
};
