#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Removes the file, link or folder tree at qsPath. Links are removed, never
// followed, so nothing outside the tree is touched. True when nothing is left.
bool RemoveTree(const QString& qsPath);

// Renames qsFrom over qsTo in one step, replacing an existing file; both must be
// on the same file system.
bool ReplaceFile(const QString& qsFrom, const QString& qsTo);

// Writes baContent to qsPath through a temporary file beside it that is renamed
// into place only when every byte reached the disk, so a failure leaves an earlier
// file as it was. With pPermissions the new file gets these permissions. The
// reason of a failure goes to *pqsError and the log.
enum class WriteResult
{
    Written,
    OpenFailed,
    WriteFailed
};
WriteResult WriteFileAtomically(const QString& qsPath, const QByteArray& baContent, QString* pqsError = nullptr,
                                const QFileDevice::Permissions* pPermissions = nullptr);
