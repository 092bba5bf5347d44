/*
 * Defines the logging categories, each enabled from info level upwards by default, and texts that
 * let a log line give the size of some data instead of its content.
 */
#include "platform/LogCategories.h"

// Debug lines are off unless asked for: QT_LOGGING_RULES ("orvex.*.debug=true"), or
// --verbose in the command line.
Q_LOGGING_CATEGORY(lcApp, "orvex.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "orvex.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPackage, "orvex.package", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfile, "orvex.profile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPages, "orvex.pages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRibbon, "orvex.ribbon", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWebView, "orvex.webview", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "orvex.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCli, "orvex.cli", QtInfoMsg)

QString SizeForLog(const QString& qsText)
{
    // Counts UTF-16 code units, so a character outside the basic plane counts as 2.
    return QStringLiteral("%1 characters").arg(qsText.size());
}

QString SizeForLog(const QByteArray& baData)
{
    return QStringLiteral("%1 bytes").arg(baData.size());
}
