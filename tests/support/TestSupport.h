#pragma once

#include <QString>
#include <QStringList>

// Absolute path of a test helper program (such as record_args) in the tests' bin/ folder.
QString TestHelperPath(const QString& qsName);

// Decodes the file record_args writes (per argument: byte length, newline, bytes,
// newline). *pbOk is false, with the reason logged, when the file is missing or malformed.
QStringList ReadRecordedArgs(const QString& qsPath, bool* pbOk = nullptr);
