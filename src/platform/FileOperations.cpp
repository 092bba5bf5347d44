#include "platform/FileOperations.h"

#include "platform/CConfinedDir.h"
#include "platform/CScopedFd.h"
#include "platform/Interruption.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

bool RemoveTree(const QString& qsPath)
{
    const QFileInfo info(qsPath);
    if (!info.exists() && !info.isSymLink())
        return true;

    // A link in place of the tree is removed as a link. A real folder is emptied
    // through its descriptor, which never follows a link and opens up read-only
    // folders an expanded package may hold.
    bool bOk = false;
    if (info.isDir() && !info.isSymLink()) {
        CConfinedDir tree;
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

} // namespace

bool ReplaceFile(const QString& qsFrom, const QString& qsTo, QString* pqsError)
{
    // After a request to stop, an existing output stays as it was.
    if (IsInterrupted())
        return Failed(QStringLiteral("%1 is not replaced: %2").arg(qsTo, InterruptionReason()), pqsError);
    if (std::rename(QFile::encodeName(qsFrom).constData(), QFile::encodeName(qsTo).constData()) != 0)
        return Failed(QStringLiteral("cannot move %1 to %2: %3").arg(qsFrom, qsTo, ErrnoText(errno)), pqsError);
    const QString qsFolder = QFileInfo(qsTo).absolutePath();
    const CScopedFd folder(::open(QFile::encodeName(qsFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsValid() || ::fsync(folder.Get()) != 0)
        return Failed(QStringLiteral("cannot write the folder %1 to disk after moving %2 into it: %3")
                          .arg(qsFolder, QFileInfo(qsTo).fileName(), ErrnoText(errno)),
                      pqsError);
    return true;
}

bool CommitFile(int nFd, const QString& qsFrom, const QString& qsTo, QString* pqsError)
{
    if (::fdatasync(nFd) != 0)
        return Failed(QStringLiteral("cannot write %1 to disk: %2").arg(qsFrom, ErrnoText(errno)), pqsError);
    return ReplaceFile(qsFrom, qsTo, pqsError);
}

WriteResult WriteFileAtomically(const QString& qsPath, const QByteArray& baContent, QString* pqsError,
                                const QFileDevice::Permissions* pPermissions)
{
    QSaveFile file(qsPath);
    QString qsError;
    WriteResult result = WriteResult::WriteFailed;
    // commit() alone does not notice a short write (it renames the truncated file
    // into place), so the write and the flush are checked before it.
    if (!file.open(QIODevice::WriteOnly)) {
        qsError = QStringLiteral("cannot open %1: %2").arg(qsPath, file.errorString());
        result = WriteResult::OpenFailed;
    } else if (file.write(baContent) != baContent.size() || !file.flush()) {
        qsError = QStringLiteral("cannot write %1: %2").arg(qsPath, file.errorString());
    } else if (pPermissions && !file.setPermissions(*pPermissions)) {
        qsError = QStringLiteral("cannot set the permissions of %1: %2").arg(qsPath, file.errorString());
    } else if (IsInterrupted()) {
        qsError = QStringLiteral("%1 is not replaced: %2").arg(qsPath, InterruptionReason());
    } else if (!file.commit()) {
        qsError = QStringLiteral("cannot save %1: %2").arg(qsPath, file.errorString());
    } else {
        return WriteResult::Written;
    }

    file.cancelWriting();
    qCWarning(lcPlatform).noquote() << qsError;
    if (pqsError)
        *pqsError = qsError;
    return result;
}

bool FileHasContent(const QString& qsPath, const QByteArray& baContent)
{
    QFile file(qsPath);
    if (!QFileInfo(qsPath).isFile() || file.size() != baContent.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == baContent;
}

bool FilesHaveSameContent(const QString& qsFirst, const QString& qsSecond)
{
    const QFileInfo first(qsFirst);
    const QFileInfo second(qsSecond);
    if (!first.isFile() || !second.isFile() || first.size() != second.size())
        return false;
    QFile firstFile(qsFirst);
    QFile secondFile(qsSecond);
    if (!firstFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !secondFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 kPiece = 4 << 20;
    std::vector<char> firstPiece(kPiece);
    std::vector<char> secondPiece(kPiece);
    for (qint64 nLeft = first.size(); nLeft > 0;) {
        const qint64 nWant = qMin(nLeft, kPiece);
        if (firstFile.read(firstPiece.data(), nWant) != nWant || secondFile.read(secondPiece.data(), nWant) != nWant ||
            std::memcmp(firstPiece.data(), secondPiece.data(), std::size_t(nWant)) != 0)
            return false;
        nLeft -= nWant;
    }
    return true;
}
