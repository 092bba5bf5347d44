/*
 * Replaces an output file as a whole. Open creates a staging file in the target's folder, the
 * content goes into it, and Commit syncs it and renames it over the target. Both name their files
 * relative to the folder descriptor, so they act in the same folder even if its path changes in
 * between. A non-empty m_baStagingName marks a staging file not yet renamed; Discard, run by the
 * destructor and by the next Open, removes it.
 */
#include "platform/COutputFile.h"

#include "platform/Interruption.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// What an entry is that an output does not replace; empty for a regular file.
QString KindOfNonRegular(mode_t nMode)
{
    if (S_ISREG(nMode))
        return QString();
    if (S_ISLNK(nMode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(nMode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(nMode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(nMode))
        return QStringLiteral("a socket");
    if (S_ISCHR(nMode))
        return QStringLiteral("a character device");
    if (S_ISBLK(nMode))
        return QStringLiteral("a block device");
    return QStringLiteral("not a regular file");
}

QString Refusal(const QString& qsPath, mode_t nMode)
{
    return QStringLiteral("%1 is %2; refusing to replace it").arg(qsPath, KindOfNonRegular(nMode));
}

// The name of a staging file beside baName: ".NAME." and six random letters and digits.
QByteArray StagingName(const QByteArray& baName)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray baSuffix(6, '\0');
    // sizeof counts the closing NUL, so 1 is taken off; bounded excludes its limit, which leaves
    // the indices 0 to 61.
    for (char& c : baSuffix)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return '.' + baName + '.' + baSuffix;
}

} // namespace

COutputFile::~COutputFile()
{
    Discard();
}

bool COutputFile::CheckTarget(const QString& qsPath, QString* pqsError)
{
    struct stat st;
    // lstat judges the entry itself, so a link is refused even when it points at a regular file.
    if (::lstat(QFile::encodeName(qsPath).constData(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            return true;
        *pqsError = Refusal(qsPath, st.st_mode);
        return false;
    }
    if (errno == ENOENT)
        return true;
    // Saved before the message is built, since the string calls may change errno.
    const int nErrno = errno;
    *pqsError = QStringLiteral("cannot examine %1: %2").arg(qsPath, ErrnoText(nErrno));
    return false;
}

bool COutputFile::Open(const QString& qsPath)
{
    // Has to come before m_folder and m_qsPath change, because Discard finds an earlier staging
    // file through them.
    Discard();
    m_qsPath = qsPath;
    const QFileInfo target(qsPath);
    m_baName = QFile::encodeName(target.fileName());
    // A path ending in '/' has an empty file name.
    if (m_baName.isEmpty() || m_baName == "." || m_baName == "..")
        return Fail(QStringLiteral("%1 names no file").arg(qsPath), WorkResult::Failure::BadInput);
    m_folder.Reset(::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.IsValid()) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot open the folder of %1").arg(qsPath), nErrno);
    }
    if (!CheckTargetInFolder())
        return false;

    // A file of restricted permissions stays so; a new one gets what the umask leaves of 0666.
    struct stat st;
    const bool bReplaces = ::fstatat(m_folder.Get(), m_baName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    for (int nTry = 0; nTry < 100 && !m_file.IsValid(); ++nTry) {
        m_baStagingName = StagingName(m_baName);
        // O_EXCL either creates a new file or fails with EEXIST, which leads to another random
        // name, up to 100 times. When a file is replaced, the staging file starts as 0600, so
        // others cannot open it before the old mode is applied below.
        m_file.Reset(::openat(m_folder.Get(), m_baStagingName.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bReplaces ? 0600 : 0666));
        if (!m_file.IsValid() && errno != EEXIST) {
            const int nErrno = errno;
            m_baStagingName.clear();
            return FailErrno(QStringLiteral("cannot create a file beside %1").arg(qsPath), nErrno);
        }
    }
    if (!m_file.IsValid()) {
        m_baStagingName.clear();
        return Fail(QStringLiteral("cannot find a free name beside %1").arg(qsPath), WorkResult::Failure::WorkFailed);
    }
    // Only the nine permission bits carry over: a target of mode 04755 gives a new file of 0755,
    // without the set-user-ID bit.
    return !bReplaces || SetPermissions(st.st_mode & 0777);
}

QString COutputFile::StagingPath() const
{
    return QFileInfo(m_qsPath).absoluteDir().filePath(QFile::decodeName(m_baStagingName));
}

bool COutputFile::SetPermissions(mode_t nMode)
{
    if (::fchmod(m_file.Get(), nMode) != 0) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot set the permissions of %1").arg(StagingPath()), nErrno);
    }
    return true;
}

bool COutputFile::Commit(const FolderFlush& flush)
{
    if (!m_file.IsValid())
        return Fail(QStringLiteral("%1 is not open for writing").arg(m_qsPath), WorkResult::Failure::WorkFailed);
    // The content has to reach the disk before the rename, or a crash could leave the target's
    // name on a file whose data was never written.
    if (::fdatasync(m_file.Get()) != 0) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot write %1 to disk").arg(StagingPath()), nErrno);
    }
    // The target may have been replaced by a link or a folder since Open looked at it.
    if (!CheckTargetInFolder())
        return false;
    // After a request to stop, an existing output stays as it was.
    if (IsInterrupted())
        return Fail(QStringLiteral("%1 is not replaced: %2").arg(m_qsPath, InterruptionReason()),
                    WorkResult::Failure::WorkFailed);
    // Both names lie in one folder, so the rename swaps the target in a single step: a reader
    // opening it gets the old file or the new one, never a part.
    if (::renameat(m_folder.Get(), m_baStagingName.constData(), m_folder.Get(), m_baName.constData()) != 0) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot move %1 to %2").arg(StagingPath(), m_qsPath), nErrno);
    }
    m_baStagingName.clear();
    m_file.Reset();
    // The rename is recorded in the folder, so that is what gets flushed. When this fails, Commit
    // returns false although the target is already the new file.
    if (flush(m_folder.Get()) != 0) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot write the folder of %1 to disk").arg(m_qsPath), nErrno);
    }
    return true;
}

bool COutputFile::CheckTargetInFolder()
{
    struct stat st;
    if (::fstatat(m_folder.Get(), m_baName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
            return Fail(Refusal(m_qsPath, st.st_mode), WorkResult::Failure::BadInput);
    } else if (errno != ENOENT) {
        const int nErrno = errno;
        return FailErrno(QStringLiteral("cannot examine %1").arg(m_qsPath), nErrno);
    }
    return true;
}

bool COutputFile::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPlatform).noquote() << qsReason;
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}

bool COutputFile::FailErrno(const QString& qsWhat, int nErrno)
{
    return Fail(qsWhat + QStringLiteral(": ") + ErrnoText(nErrno), FailureOfErrno(nErrno));
}

void COutputFile::Discard()
{
    // Needs m_folder still open, so the descriptors are released last. A failed removal is logged
    // without touching m_qsError, which keeps the reason of an earlier failure.
    if (!m_baStagingName.isEmpty() && ::unlinkat(m_folder.Get(), m_baStagingName.constData(), 0) != 0) {
        const int nErrno = errno;
        qCWarning(lcPlatform).noquote() << "cannot remove" << StagingPath() << ":" << ErrnoText(nErrno);
    }
    m_baStagingName.clear();
    m_file.Reset();
    m_folder.Reset();
}
