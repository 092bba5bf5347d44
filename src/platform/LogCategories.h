#pragma once

#include <QLoggingCategory>

// One category per subsystem. Their lines carry identifiers, counts, sizes and reasons,
// never the content of profiles or settings. Debug lines are off by default.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcPackage)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)
Q_DECLARE_LOGGING_CATEGORY(lcPages)
Q_DECLARE_LOGGING_CATEGORY(lcRibbon)
Q_DECLARE_LOGGING_CATEGORY(lcWebView)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcCli)

class QByteArray;
class QString;

// How a text or data from outside appears in the log: by its size ("12 characters",
// "1811 bytes"), never its content.
QString SizeForLog(const QString& qsText);
QString SizeForLog(const QByteArray& baData);
