#pragma once

#include "platform/COutputFile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Removes the file, link or folder tree at qsPath. Links are removed, never
// followed, so nothing outside the tree is touched. True when nothing is left.
bool RemoveTree(const QString& qsPath);

// How a write of an output ended. Refused: what is at the output's path may not be
// replaced: it is no regular file (a symbolic link, even to a regular file, a folder, a
// named pipe, a socket, a device) or cannot be examined; OpenFailed: no file could be
// made beside it; WriteFailed: a later step failed.
enum class WriteResult
{
    Written,
    Refused,
    OpenFailed,
    WriteFailed
};

// Renames qsFrom over qsTo in one step, replacing an existing regular file (checked with
// lstat right before, see COutputFile); both must be on the same file system. The folder
// of qsTo is flushed after the rename, so that the new name survives a crash; qsFrom's
// data must have reached the disk before. The reason of a failure goes to *pqsError and
// the log. Tests pass a flush of their own. After a request to stop
// (platform/Interruption.h) nothing is replaced.
WriteResult ReplaceFile(const QString& qsFrom, const QString& qsTo, QString* pqsError = nullptr,
                        const FolderFlush& flush = ::fsync);

// Writes baContent to qsPath through a COutputFile: a file made beside it that is renamed
// into place only when every byte reached the disk, so a failure leaves an earlier file as
// it was, and only a regular file is replaced. With pPermissions the new file gets these
// permissions. The reason of a failure goes to *pqsError and the log.
WriteResult WriteFileAtomically(const QString& qsPath, const QByteArray& baContent, QString* pqsError = nullptr,
                                const QFileDevice::Permissions* pPermissions = nullptr);

// True when the regular file at qsPath holds exactly baContent; false when it differs,
// is missing, cannot be read or is no regular file (a link is not followed). Lets a writer leave a file alone that it would rewrite
// with the same bytes.
bool FileHasContent(const QString& qsPath, const QByteArray& baContent);
// The same for two files, compared in pieces, so their size does not matter.
bool FilesHaveSameContent(const QString& qsFirst, const QString& qsSecond);
