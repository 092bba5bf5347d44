#pragma once

#include "pages/preference/CPreferSubPageHandler.h"
#include "pages/preference/tab_prefer_AIP.h"
#include "pages/preference/tab_prefer_advertisement.h"
#include "pages/preference/tab_prefer_imanage.h"
#include "pages/preference/tab_prefer_myapps.h"
#include "pages/preference/tab_prefer_security.h"
#include "pages/preference/tab_prefer_startpage.h"

// The Preferences sub-pages that are their row of the table and their widget, nothing
// more. Their values are read through the container's lookup by object name.

// Advertisements (editor edition only).
using CHandler_Prefer_Advertisement = CPreferSubPageHandler<tab_prefer_advertisement, PreferSubPageId::Advertisement>;
// AIP labelling.
using CHandler_Prefer_AIP = CPreferSubPageHandler<tab_prefer_AIP, PreferSubPageId::AIP>;
// iManage 10 SSO login (editor edition only).
using CHandler_Prefer_IManage = CPreferSubPageHandler<tab_prefer_imanage, PreferSubPageId::IManage>;
// Hide My Apps (editor edition only); it has no help anchor.
using CHandler_Prefer_MyApps = CPreferSubPageHandler<tab_prefer_myapps, PreferSubPageId::MyApps>;
// Security: blocking of PDF actions, file attachments and the default launch
// permissions by file type.
using CHandler_Prefer_Security = CPreferSubPageHandler<tab_prefer_security, PreferSubPageId::Security>;
// The Start Page.
using CHandler_Prefer_StartPage = CPreferSubPageHandler<tab_prefer_startpage, PreferSubPageId::StartPage>;
