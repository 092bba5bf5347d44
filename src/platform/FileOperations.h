#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Removes the file, link or folder tree at qsPath. Links are removed, never
// followed, so nothing outside the tree is touched. True when nothing is left.
bool RemoveTree(const QString& qsPath);

// Renames qsFrom over qsTo in one step, replacing an existing file; both must be
// on the same file system. The folder of qsTo is flushed after the rename, so that the
// new name survives a crash; qsFrom's data must have reached the disk before. The
// reason of a failure goes to *pqsError and the log. After a request to stop
// (platform/Interruption.h) nothing is replaced.
bool ReplaceFile(const QString& qsFrom, const QString& qsTo, QString* pqsError = nullptr);

// Puts the file written through nFd at qsFrom in place of qsTo for good: its data is
// flushed to disk (fdatasync) before ReplaceFile renames it, so that after a crash qsTo
// is the old file or the whole new one, never a new name over missing data.
bool CommitFile(int nFd, const QString& qsFrom, const QString& qsTo, QString* pqsError = nullptr);

// Writes baContent to qsPath through a temporary file beside it that is renamed
// into place only when every byte reached the disk, so a failure leaves an earlier
// file as it was. With pPermissions the new file gets these permissions. The
// reason of a failure goes to *pqsError and the log. After a request to stop
// nothing is replaced.
enum class WriteResult
{
    Written,
    OpenFailed,
    WriteFailed
};
WriteResult WriteFileAtomically(const QString& qsPath, const QByteArray& baContent, QString* pqsError = nullptr,
                                const QFileDevice::Permissions* pPermissions = nullptr);

// True when the regular file at qsPath holds exactly baContent; false when it differs,
// is missing or cannot be read. Lets a writer leave a file alone that it would rewrite
// with the same bytes.
bool FileHasContent(const QString& qsPath, const QByteArray& baContent);
// The same for two files, compared in pieces, so their size does not matter.
bool FilesHaveSameContent(const QString& qsFirst, const QString& qsSecond);
