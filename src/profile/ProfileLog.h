#pragma once

#include <QString>
#include <QVariantMap>

// A profile as the log tells it: its identifier (under qsIdentifierKey) and how many
// payloads it has (under qsPayloadsKey), never their settings:
// "com.example.settings with 2 payloads".
QString ProfileForLog(const QVariantMap& profile, const QString& qsIdentifierKey, const QString& qsPayloadsKey);
