/*
 * Makes, locks and clears away the folders a run works in. Constructing a CWorkFolder sweeps the
 * leftovers of its prefix, creates a fresh folder and then locks it through CHeldFolder;
 * destroying it removes the tree. The sweep and the holder use the same open and lock helpers, so
 * a folder held by one run is passed over by another.
 */
#include "platform/RunFolders.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFolder(const QString& qsPath)
{
    // O_NOFOLLOW and O_DIRECTORY make the open fail on a link or anything but a folder. O_CLOEXEC
    // matters for the lock: flock() belongs to the open file, so a program started with an
    // inherited copy could keep the folder locked after this run ended.
    return ::open(QFile::encodeName(qsPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// True when this run now holds the folder; false when another run holds it, or when
// the folder's system cannot lock it.
bool TryLock(int nFd)
{
    return ::flock(nFd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

bool CHeldFolder::Hold(const QString& qsPath)
{
    m_fd.Reset(OpenFolder(qsPath));
    if (m_fd.IsValid() && TryLock(m_fd.Get()))
        return true;
    // Taken before Reset(), which may change errno; it explains a failed open as well as a failed
    // lock.
    const int nErrno = errno;
    m_fd.Reset();
    qCWarning(lcPlatform).noquote() << "cannot hold the folder" << qsPath << ":" << std::strerror(nErrno);
    return false;
}

CWorkFolder::CWorkFolder(const QString& qsParent, const QString& qsPrefix)
{
    RemoveLeftoverFolders(qsParent, qsPrefix);
    QTemporaryDir folder(qsParent + QLatin1Char('/') + qsPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        m_qsError = QStringLiteral("cannot make a work folder in %1: %2").arg(qsParent, folder.errorString());
        qCWarning(lcPlatform).noquote() << m_qsError;
        return;
    }
    // The QTemporaryDir is local and would delete the folder when the constructor returns; from
    // here on the destructor removes it.
    folder.setAutoRemove(false);
    m_qsPath = folder.path();
    m_hold.Hold(m_qsPath);
}

// m_hold is destroyed only after this body, so a lock that was obtained lasts until the tree has
// been removed.
CWorkFolder::~CWorkFolder()
{
    if (IsValid())
        RemoveTree(m_qsPath);
}

int RemoveLeftoverFolders(const QString& qsParent, const QString& qsPrefix, int nMinAgeSeconds)
{
    // The wildcard listing below is only a first selection. With the prefix "build-",
    // "build-Ab12Cd" passes this pattern and "build-notes" does not, having five characters after
    // the prefix.
    const QRegularExpression reName(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(qsPrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    const QStringList names =
        QDir(qsParent).entryList({qsPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    const std::time_t nNow = std::time(nullptr);
    int nRemoved = 0;
    for (const QString& qsName : names) {
        if (!reName.match(qsName).hasMatch())
            continue;
        const QString qsPath = qsParent + QLatin1Char('/') + qsName;
        // The checks look at the opened folder, so the name cannot be swapped for
        // a link between them; a link is not opened at all.
        CScopedFd folder(OpenFolder(qsPath));
        struct stat st;
        if (!folder.IsValid() || ::fstat(folder.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // The age covers the moment between another run's making a folder and locking it: at the
        // default, 59 seconds is too young and 60 is enough. The lock taken here is kept until the
        // end of the iteration, so the removal happens under it.
        if (nNow - st.st_mtime < nMinAgeSeconds || !TryLock(folder.Get()))
            continue;
        qCDebug(lcPlatform).noquote() << "removing a folder a killed run left behind:" << qsPath;
        if (RemoveTree(qsPath))
            ++nRemoved;
    }
    return nRemoved;
}
