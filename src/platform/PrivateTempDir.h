#pragma once

#include <QString>

// The per-user private temporary folder <system temporary folder>/orvex-customization-<uid>,
// created with mode 0700. Refused (empty result, reason in *pqsError and the log) when it
// is a symbolic link, not a folder, owned by someone else or open to others.
QString PrivateTempDir(QString* pqsError = nullptr);
