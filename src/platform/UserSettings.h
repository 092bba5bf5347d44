#pragma once

#include <QString>
#include <QVariant>

// The tool's per-user settings, one store for every reader and writer: QSettings of
// the organization "Orvex" and the application "Orvex Customization Tool" (on macOS the
// application's user defaults).
QVariant ReadUserSetting(const QString& qsKey, const QVariant& defaultValue = QVariant());
void WriteUserSetting(const QString& qsKey, const QVariant& value);
