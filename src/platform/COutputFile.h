#pragma once

#include "platform/CScopedFd.h"
#include "platform/WorkResult.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>
#include <unistd.h>

// Flushes the folder open as nFolderFd to disk, with the result of fsync(2).
using FolderFlush = std::function<int(int nFolderFd)>;

// An output file of the tool (a package, a profile, a settings file, a stand-in's
// output), written under a staging name beside its target and put in place by one
// rename once complete, so that the target is the old file or the whole new one.
//
// Only a regular file is replaced: a target that is a symbolic link (even to a regular
// file), a folder, a named pipe, a socket or a device is refused when the file is opened
// and again, with lstat, right before the rename. The staging file (".NAME.XXXXXX") is
// made exclusively and without following a link (O_CREAT | O_EXCL | O_NOFOLLOW) in the
// target's folder, which is opened once for the whole write; it gets the permission bits
// of the file it replaces, or those of a new file, and is removed unless committed.
class COutputFile
{
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Whether an output may be put at qsPath: nothing is there, or a regular file. Else
    // false with "PATH is a symbolic link; refusing to replace it" (or a folder, a named
    // pipe, a socket, a character or block device) in *pqsError, or why it cannot be examined.
    static bool CheckTarget(const QString& qsPath, QString* pqsError);

    // Checks the target and makes the staging file, open for reading and writing.
    bool Open(const QString& qsPath);
    int Handle() const { return m_file.Get(); }
    QString StagingPath() const;
    // Gives the staging file the permission bits nMode instead.
    bool SetPermissions(mode_t nMode);
    // Flushes the data to disk, checks the target once more, renames the staging file over
    // it and flushes the folder, so that the new name survives a crash. After a request to
    // stop (platform/Interruption.h) nothing is replaced. Tests pass a flush of their own.
    bool Commit(const FolderFlush& flush = ::fsync);

    // Why the last step failed, naming the file; and whether it failed because the target
    // is not a regular file (BadInput) or because the system refused a step (WorkFailed).
    QString ErrorString() const { return m_qsError; }
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool CheckTargetInFolder();
    bool Fail(const QString& qsReason, WorkResult::Failure failure);
    // The step qsWhat failed with nErrno (read before anything else can change it).
    bool FailErrno(const QString& qsWhat, int nErrno);
    void Discard();

    QString m_qsPath;
    CScopedFd m_folder;
    QByteArray m_baName;
    QByteArray m_baStagingName;
    CScopedFd m_file;
    QString m_qsError;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
