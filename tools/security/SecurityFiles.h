#pragma once

#include <QByteArray>
#include <QString>

// File access of the security stand-in. Every function returns false with a
// reason in qsError when it fails.

// Reads a file of at most nMaxBytes bytes.
bool ReadInputFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsError);

// Reads an identity file. Like ssh with private keys, it refuses a file that
// is not a regular file owned by the user, or that others than its owner may
// read or change.
bool ReadPrivateFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsError);
