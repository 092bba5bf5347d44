#pragma once

#include <QByteArray>
#include <QString>

// Files of the identities folder. Both functions open the file without
// following a link and without blocking, read only a regular file owned by
// the user, and return false with the reason (without the path) in qsReason.

// An identity file. Like ssh with private keys, it refuses a file that others
// than its owner may read or change.
bool ReadPrivateFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsReason);

// A certificate of the trusted folder. It refuses a file that others than its
// owner may change, since it decides which identities are trusted.
bool ReadTrustFile(const QString& qsPath, qint64 nMaxBytes, QByteArray& baContent, QString& qsReason);
