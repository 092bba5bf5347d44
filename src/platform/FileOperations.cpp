/*
 * Removes trees, puts finished outputs in place and compares file contents. ReplaceFile renames a
 * file that is already complete, while WriteFileAtomically fills the staging file of a COutputFile
 * and commits it; both end in a WriteResult that tells a refused target from a failed step. The
 * comparisons give a plain false for a read failure as for a difference.
 */
#include "platform/FileOperations.h"

#include "platform/CConfinedDir.h"
#include "platform/CInputFile.h"
#include "platform/COutputFile.h"
#include "platform/CScopedFd.h"
#include "platform/Interruption.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RemoveTree(const QString& qsPath)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too;
    // otherwise such a link would count as already gone and stay behind.
    const QFileInfo info(qsPath);
    if (!info.exists() && !info.isSymLink())
        return true;

    // A link in place of the tree is removed as a link. A real folder is emptied
    // through its descriptor, which never follows a link and opens up read-only
    // folders an expanded package may hold.
    bool bOk = false;
    if (info.isDir() && !info.isSymLink()) {
        CConfinedDir tree;
        // The order matters: rmdir removes only an empty folder, so the contents go first, and a
        // failed step ends the chain with the folder still there.
        bOk = tree.Open(qsPath) && tree.RemoveContents(qsPath) && QDir().rmdir(qsPath);
        if (!bOk)
            qCWarning(lcPlatform).noquote() << "cannot remove" << qsPath << ":" << tree.ErrorString();
        return bOk;
    }
    bOk = QFile::remove(qsPath);
    if (!bOk)
        qCWarning(lcPlatform).noquote() << "cannot remove" << qsPath;
    return bOk;
}

namespace {

// Logs the reason and hands it on when pqsError is not null. Callers format errno into qsReason
// before the call, as logging may change it.
bool Failed(const QString& qsReason, QString* pqsError)
{
    qCWarning(lcPlatform).noquote() << qsReason;
    if (pqsError)
        *pqsError = qsReason;
    return false;
}

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Translates flag by flag because Qt's values differ from the mode bits: ReadOwner, WriteOwner,
// ReadGroup and ReadOther together give 0644. Qt's separate User flags are not looked at.
mode_t PermissionBits(QFileDevice::Permissions permissions)
{
    mode_t nMode = 0;
    const std::pair<QFileDevice::Permission, mode_t> aBits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& bit : aBits) {
        if (permissions & bit.first)
            nMode |= bit.second;
    }
    return nMode;
}

} // namespace

WriteResult ReplaceFile(const QString& qsFrom, const QString& qsTo, QString* pqsError, const FolderFlush& flush)
{
    QString qsError;
    // rename() would silently take the place of a symbolic link or a socket, so the target is
    // checked first.
    if (!COutputFile::CheckTarget(qsTo, &qsError)) {
        Failed(qsError, pqsError);
        return WriteResult::Refused;
    }
    // After a request to stop, an existing output stays as it was.
    if (IsInterrupted()) {
        Failed(QStringLiteral("%1 is not replaced: %2").arg(qsTo, InterruptionReason()), pqsError);
        return WriteResult::WriteFailed;
    }
    if (std::rename(QFile::encodeName(qsFrom).constData(), QFile::encodeName(qsTo).constData()) != 0) {
        Failed(QStringLiteral("cannot move %1 to %2: %3").arg(qsFrom, qsTo, ErrnoText(errno)), pqsError);
        return WriteResult::WriteFailed;
    }
    const QString qsFolder = QFileInfo(qsTo).absolutePath();
    const CScopedFd folder(::open(QFile::encodeName(qsFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has already happened here: WriteFailed from this step means that qsTo holds the
    // new content, but its name may not survive a crash.
    if (!folder.IsValid() || flush(folder.Get()) != 0) {
        Failed(QStringLiteral("cannot write the folder %1 to disk after moving %2 into it: %3")
                   .arg(qsFolder, QFileInfo(qsTo).fileName(), ErrnoText(errno)),
               pqsError);
        return WriteResult::WriteFailed;
    }
    return WriteResult::Written;
}

WriteResult WriteFileAtomically(const QString& qsPath, const QByteArray& baContent, QString* pqsError,
                                const QFileDevice::Permissions* pPermissions)
{
    COutputFile file;
    if (!file.Open(qsPath)) {
        if (pqsError)
            *pqsError = file.ErrorString();
        return file.FailureKind() == WorkResult::Failure::BadInput ? WriteResult::Refused : WriteResult::OpenFailed;
    }
    const char* pData = baContent.constData();
    qint64 nLeft = baContent.size();
    // write() may take fewer bytes than offered: of 10 bytes with 4 taken, the next round offers
    // the last 6. Empty content skips the loop and still commits an empty file.
    while (nLeft > 0) {
        const ssize_t nDone = ::write(file.Handle(), pData, std::size_t(nLeft));
        if (nDone < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, or the loop could spin without progress.
        if (nDone <= 0) {
            Failed(QStringLiteral("cannot write %1: %2").arg(file.StagingPath(), ErrnoText(errno)), pqsError);
            return WriteResult::WriteFailed;
        }
        pData += nDone;
        nLeft -= nDone;
    }
    // Permissions are set before the commit, so the file does not appear under its final name with
    // another mode; if setting them fails, nothing is committed.
    const bool bDone = (!pPermissions || file.SetPermissions(PermissionBits(*pPermissions))) && file.Commit();
    if (bDone)
        return WriteResult::Written;
    if (pqsError)
        *pqsError = file.ErrorString();
    return file.FailureKind() == WorkResult::Failure::BadInput ? WriteResult::Refused : WriteResult::WriteFailed;
}

bool FileHasContent(const QString& qsPath, const QByteArray& baContent)
{
    CInputFile file;
    QByteArray baRead;
    // Comparing sizes first spares reading a file that cannot match and bounds the read by the
    // size of baContent.
    return file.Open(qsPath, CInputFile::Links::Refuse) && file.Status().st_size == baContent.size() &&
           file.ReadAll(baContent.size(), &baRead) && baRead == baContent;
}

bool FilesHaveSameContent(const QString& qsFirst, const QString& qsSecond)
{
    CInputFile first;
    CInputFile second;
    if (!first.Open(qsFirst, CInputFile::Links::Refuse) || !second.Open(qsSecond, CInputFile::Links::Refuse) ||
        first.Status().st_size != second.Status().st_size)
        return false;
    constexpr qint64 kPiece = 4 << 20;
    std::vector<char> firstPiece(kPiece);
    std::vector<char> secondPiece(kPiece);
    // One counter serves both files because their sizes are equal. 10 MiB is compared as 4, 4 and
    // 2 MiB; two empty files skip the loop and are equal.
    for (qint64 nLeft = first.Status().st_size; nLeft > 0;) {
        const qint64 nWant = qMin(nLeft, kPiece);
        if (!first.ReadExactly(firstPiece.data(), nWant) || !second.ReadExactly(secondPiece.data(), nWant) ||
            std::memcmp(firstPiece.data(), secondPiece.data(), std::size_t(nWant)) != 0)
            return false;
        nLeft -= nWant;
    }
    return true;
}
