#include "platform/LogCategories.h"

Q_LOGGING_CATEGORY(lcApp, "orvex.app")
Q_LOGGING_CATEGORY(lcSettings, "orvex.settings")
Q_LOGGING_CATEGORY(lcPackage, "orvex.package")
Q_LOGGING_CATEGORY(lcProfile, "orvex.profile")
Q_LOGGING_CATEGORY(lcPages, "orvex.pages")
Q_LOGGING_CATEGORY(lcRibbon, "orvex.ribbon")
Q_LOGGING_CATEGORY(lcWebView, "orvex.webview")
Q_LOGGING_CATEGORY(lcPlatform, "orvex.platform")
Q_LOGGING_CATEGORY(lcCli, "orvex.cli")
