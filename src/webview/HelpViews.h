#pragma once

class IHelpViews;

// The help's web views from the web view library, which is loaded at the first call and
// stays loaded; null, with the reason logged, when it is missing or cannot be loaded.
// The library is WebViewLibraryPath() beside the executable.
IHelpViews* HelpViews();
