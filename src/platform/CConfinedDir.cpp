#include "platform/CConfinedDir.h"

#include "platform/LogCategories.h"

#include <QByteArrayList>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Only the permission bits are kept: set-id and sticky bits from an outside archive are dropped.
constexpr mode_t kPermissionBits = 0777;

// Returns false so that a caller can give the reason and leave in one statement.
bool Refuse(const QString& qsReason, QString* pqsError)
{
    *pqsError = qsReason;
    return false;
}

// Removes everything inside the folder nDirFd (named qsPath in messages).
bool RemoveInside(int nDirFd, const QString& qsPath, QString* pqsError)
{
    // The names are read first and the listing closed, so one descriptor per level is open.
    QByteArrayList names;
    {
        // closedir also closes the descriptor the listing was opened on, so the listing gets a
        // duplicate; nDirFd itself is still needed for the calls below.
        const int nListFd = ::fcntl(nDirFd, F_DUPFD_CLOEXEC, 0);
        DIR* pDir = nListFd >= 0 ? ::fdopendir(nListFd) : nullptr;
        if (!pDir) {
            // Saved at once, because close may overwrite errno.
            const int nErrno = errno;
            if (nListFd >= 0)
                ::close(nListFd);
            return Refuse(QStringLiteral("Cannot list %1: %2").arg(qsPath, ErrnoText(nErrno)), pqsError);
        }
        while (const dirent* pEntry = ::readdir(pDir)) {
            const QByteArray baName(pEntry->d_name);
            if (baName != "." && baName != "..")
                names << baName;
        }
        ::closedir(pDir);
    }

    for (const QByteArray& baName : names) {
        const QString qsChild = qsPath + QLatin1Char('/') + QFile::decodeName(baName);
        struct stat st;
        if (::fstatat(nDirFd, baName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has gone since the listing counts as removed.
            if (errno == ENOENT)
                continue;
            return Refuse(QStringLiteral("Cannot examine %1: %2").arg(qsChild, ErrnoText(errno)), pqsError);
        }
        if (S_ISDIR(st.st_mode)) {
            const CScopedFd child(
                ::openat(nDirFd, baName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.IsValid())
                return Refuse(QStringLiteral("Cannot open %1: %2").arg(qsChild, ErrnoText(errno)), pqsError);
            // Emptying a folder needs write and search permission for its owner. Mode 0555 leaves
            // 0500 here, so the folder is set to 0700; its old mode no longer matters, as it is
            // removed next.
            if ((st.st_mode & 0700) != 0700 && ::fchmod(child.Get(), 0700) != 0)
                return Refuse(QStringLiteral("Cannot open up %1: %2").arg(qsChild, ErrnoText(errno)), pqsError);
            // The contents go first, because AT_REMOVEDIR takes only an empty folder.
            if (!RemoveInside(child.Get(), qsChild, pqsError))
                return false;
            if (::unlinkat(nDirFd, baName.constData(), AT_REMOVEDIR) != 0)
                return Refuse(QStringLiteral("Cannot remove %1: %2").arg(qsChild, ErrnoText(errno)), pqsError);
        } else if (::unlinkat(nDirFd, baName.constData(), 0) != 0 && errno != ENOENT) {
            return Refuse(QStringLiteral("Cannot remove %1: %2").arg(qsChild, ErrnoText(errno)), pqsError);
        }
    }
    return true;
}

} // namespace

bool CConfinedDir::Open(const QString& qsPath)
{
    m_root.Reset(::open(QFile::encodeName(qsPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_root.IsValid())
        return FailErrno(QStringLiteral("Cannot open the folder %1").arg(qsPath), errno);
    m_directoryModes.clear();
    m_directoryIndex.clear();
    m_parent.Reset();
    m_qsParent.clear();
    return true;
}

// Judges a path by its text alone and touches nothing on disk. "a/b/c" gives three components;
// "a//b" and "a/b/" leave an empty one and are refused, as are "." and "..". The first reason
// found is the one reported. pqsError may be null, and pqslComponents is written on success only.
bool CConfinedDir::SplitPath(const QString& qsPath, QStringList* pqslComponents, QString* pqsError)
{
    // A zero character is refused because the system calls take C strings and would cut the name
    // short there.
    QString qsReason;
    if (qsPath.isEmpty())
        qsReason = QStringLiteral("An entry has an empty name");
    else if (qsPath.startsWith(QLatin1Char('/')))
        qsReason = QStringLiteral("The entry \"%1\" has an absolute path").arg(qsPath);
    else if (qsPath.contains(QChar(0)))
        qsReason = QStringLiteral("The entry \"%1\" has a zero character in its name").arg(qsPath);

    const QStringList qslComponents = qsPath.split(QLatin1Char('/'));
    if (qsReason.isEmpty() && qslComponents.size() > kMaxDepth)
        qsReason = QStringLiteral("The entry \"%1\" is nested more than %2 levels deep").arg(qsPath).arg(kMaxDepth);
    for (const QString& qsComponent : qslComponents) {
        if (!qsReason.isEmpty())
            break;
        if (qsComponent.isEmpty())
            qsReason = QStringLiteral("The entry \"%1\" has an empty path component").arg(qsPath);
        else if (qsComponent == QLatin1String("..") || qsComponent == QLatin1String("."))
            qsReason = QStringLiteral("The entry \"%1\" contains \"%2\"").arg(qsPath, qsComponent);
    }

    if (!qsReason.isEmpty()) {
        if (pqsError)
            *pqsError = qsReason;
        return false;
    }
    *pqslComponents = qslComponents;
    return true;
}

bool CConfinedDir::MakeDirectory(const QString& qsPath, mode_t nMode)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, true, &baLeaf);
    if (nParentFd < 0)
        return false;
    if (::mkdirat(nParentFd, baLeaf.constData(), 0700) != 0) {
        const int nErrno = errno;
        struct stat st;
        if (nErrno != EEXIST || ::fstatat(nParentFd, baLeaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return FailErrno(QStringLiteral("Cannot make the folder %1").arg(qsPath), nErrno);
        if (S_ISLNK(st.st_mode))
            return Fail(QStringLiteral("The folder %1 would replace a symbolic link").arg(qsPath));
        if (!S_ISDIR(st.st_mode))
            return Fail(QStringLiteral("The folder %1 would replace a file").arg(qsPath));
    }

    const mode_t nPermissions = nMode & kPermissionBits;
    const auto it = m_directoryIndex.constFind(qsPath);
    if (it != m_directoryIndex.constEnd()) {
        m_directoryModes[it.value()].nMode = nPermissions;
        return true;
    }
    m_directoryIndex.insert(qsPath, m_directoryModes.size());
    m_directoryModes.append({qsPath, nPermissions});
    return true;
}

CScopedFd CConfinedDir::CreateFile(const QString& qsPath, mode_t nMode)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, true, &baLeaf);
    if (nParentFd < 0)
        return CScopedFd();
    CScopedFd file(::openat(nParentFd, baLeaf.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsValid()) {
        const int nErrno = errno;
        if (nErrno == EEXIST)
            Fail(QStringLiteral("The entry %1 exists already (the archive names it twice)").arg(qsPath));
        else
            FailErrno(QStringLiteral("Cannot create %1").arg(qsPath), nErrno);
        return CScopedFd();
    }
    if (::fchmod(file.Get(), nMode & kPermissionBits) != 0) {
        FailErrno(QStringLiteral("Cannot set the mode of %1").arg(qsPath), errno);
        return CScopedFd();
    }
    return file;
}

bool CConfinedDir::MakeSymlink(const QString& qsPath, const QString& qsTarget)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, true, &baLeaf);
    if (nParentFd < 0)
        return false;
    if (::symlinkat(QFile::encodeName(qsTarget).constData(), nParentFd, baLeaf.constData()) != 0) {
        const int nErrno = errno;
        if (nErrno == EEXIST)
            return Fail(QStringLiteral("The entry %1 exists already (the archive names it twice)").arg(qsPath));
        return FailErrno(QStringLiteral("Cannot make the symbolic link %1").arg(qsPath), nErrno);
    }
    return true;
}

CScopedFd CConfinedDir::TakeFile(const QString& qsPath)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return CScopedFd();
    CScopedFd file(::openat(nParentFd, baLeaf.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!file.IsValid() || ::fstat(file.Get(), &st) != 0) {
        FailErrno(QStringLiteral("Cannot open %1").arg(qsPath), errno);
        return CScopedFd();
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(QStringLiteral("%1 is not a regular file").arg(qsPath));
        return CScopedFd();
    }
    if (::unlinkat(nParentFd, baLeaf.constData(), 0) != 0) {
        FailErrno(QStringLiteral("Cannot remove %1").arg(qsPath), errno);
        return CScopedFd();
    }
    return file;
}

bool CConfinedDir::ApplyDirectoryModes()
{
    // Deepest first: a folder that loses its search permission is changed after its children.
    QVector<DirectoryMode> modes = m_directoryModes;
    std::stable_sort(modes.begin(), modes.end(), [](const DirectoryMode& a, const DirectoryMode& b) {
        return a.qsPath.count(QLatin1Char('/')) > b.qsPath.count(QLatin1Char('/'));
    });
    for (const DirectoryMode& directoryMode : modes) {
        QByteArray baLeaf;
        const int nParentFd = OpenParent(directoryMode.qsPath, false, &baLeaf);
        if (nParentFd < 0)
            return false;
        const CScopedFd directory =
            OpenChildDirectory(nParentFd, baLeaf, directoryMode.qsPath, directoryMode.qsPath, false);
        if (!directory.IsValid())
            return false;
        if (::fchmod(directory.Get(), directoryMode.nMode) != 0)
            return FailErrno(QStringLiteral("Cannot set the mode of %1").arg(directoryMode.qsPath), errno);
    }
    return true;
}

bool CConfinedDir::RemoveContents(const QString& qsName)
{
    if (!m_root.IsValid())
        return Fail(QStringLiteral("No target folder is open"));
    m_directoryModes.clear();
    m_directoryIndex.clear();
    m_parent.Reset();
    m_qsParent.clear();
    QString qsError;
    if (!RemoveInside(m_root.Get(), qsName, &qsError))
        return Fail(qsError, WorkResult::Failure::WorkFailed);
    return true;
}

// Returns the descriptor of the folder holding qsPath's last component and puts that component
// into pbaLeaf, or returns -1 with the failure already reported. The descriptor belongs to m_root
// or m_parent: the caller must not close it, and a later call for another parent may close it.
// With bCreate, missing folders on the way are made.
int CConfinedDir::OpenParent(const QString& qsPath, bool bCreate, QByteArray* pbaLeaf)
{
    if (!m_root.IsValid()) {
        Fail(QStringLiteral("No target folder is open"));
        return -1;
    }
    QStringList qslComponents;
    QString qsError;
    if (!SplitPath(qsPath, &qslComponents, &qsError)) {
        Fail(qsError);
        return -1;
    }
    *pbaLeaf = QFile::encodeName(qslComponents.constLast());
    // An entry directly in the root needs no walk and leaves the kept parent as it is.
    if (qslComponents.size() == 1)
        return m_root.Get();

    // For "a/b/c" this takes 5 - 1 - 1 = 3 characters, which is "a/b".
    const QString qsParent = qsPath.left(qsPath.size() - qslComponents.constLast().size() - 1);
    if (m_parent.IsValid() && m_qsParent == qsParent)
        return m_parent.Get();
    // Dropped before the walk, so that a walk that fails leaves no parent that does not match its
    // path.
    m_parent.Reset();
    m_qsParent.clear();

    CScopedFd current;
    int nCurrentFd = m_root.Get();
    // Stops before the last component: "a/b/c" opens "a" and then, relative to it, "b", with the
    // prefixes "a" and "a/b" for the messages.
    for (int i = 0; i + 1 < qslComponents.size(); ++i) {
        const QString qsPrefix = QStringList(qslComponents.mid(0, i + 1)).join(QLatin1Char('/'));
        // The right side runs first, while the level above is still open under nCurrentFd; only
        // then is current replaced.
        current = OpenChildDirectory(nCurrentFd, QFile::encodeName(qslComponents.at(i)), qsPrefix, qsPath, bCreate);
        if (!current.IsValid())
            return -1;
        nCurrentFd = current.Get();
    }
    m_parent = std::move(current);
    m_qsParent = qsParent;
    return m_parent.Get();
}

CScopedFd CConfinedDir::OpenChildDirectory(int nParentFd, const QByteArray& baName, const QString& qsPath,
                                           const QString& qsEntry, bool bCreate)
{
    const int nFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    CScopedFd child(::openat(nParentFd, baName.constData(), nFlags));
    if (!child.IsValid() && errno == ENOENT && bCreate) {
        if (::mkdirat(nParentFd, baName.constData(), 0755) != 0 && errno != EEXIST) {
            FailErrno(QStringLiteral("Cannot make the folder %1").arg(qsPath), errno);
            return CScopedFd();
        }
        child.Reset(::openat(nParentFd, baName.constData(), nFlags));
    }
    if (child.IsValid())
        return child;

    const int nErrno = errno;
    struct stat st;
    if (::fstatat(nParentFd, baName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        Fail(QStringLiteral("The entry %1 passes through the symbolic link %2").arg(qsEntry, qsPath));
    else if (nErrno == ENOTDIR)
        Fail(QStringLiteral("The entry %1 passes through %2, which is not a folder").arg(qsEntry, qsPath));
    else
        FailErrno(QStringLiteral("Cannot open the folder %1").arg(qsPath), nErrno);
    return CScopedFd();
}

bool CConfinedDir::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}

bool CConfinedDir::FailErrno(const QString& qsWhat, int nErrno)
{
    return Fail(qsWhat + QStringLiteral(": ") + ErrnoText(nErrno), FailureOfErrno(nErrno));
}

namespace {

// Serves to choose the message after a failed open. It may change errno, so the caller saves that
// first.
bool IsSymlinkAt(int nDirFd, const QByteArray& baName)
{
    struct stat st;
    return ::fstatat(nDirFd, baName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Goes on after partial writes: if the first call takes 4096 of 10000 bytes, the next starts at
// offset 4096 with 5904 left. Empty content succeeds without a write.
bool WriteAll(int nFd, const QByteArray& baContent)
{
    qint64 nDone = 0;
    while (nDone < baContent.size()) {
        const ssize_t nWritten = ::write(nFd, baContent.constData() + nDone, size_t(baContent.size() - nDone));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten < 0)
            return false;
        // A write of zero bytes sets no errno and would repeat forever, so it is turned into an
        // I/O error.
        if (nWritten == 0) {
            errno = EIO;
            return false;
        }
        nDone += nWritten;
    }
    return true;
}

// Writes the new file baName in nDirFd, never over an existing entry, and removes it
// again when a step fails; errno says why.
bool WriteNewEntry(int nDirFd, const QByteArray& baName, const QByteArray& baContent, mode_t nMode)
{
    CScopedFd file(::openat(nDirFd, baName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Leaves before the clean-up below, which would otherwise remove the entry that was there
    // already.
    if (!file.IsValid())
        return false;
    // The result of close counts too, because some file systems report a failed write only then.
    // Release hands the descriptor over, so it is not closed a second time.
    if (WriteAll(file.Get(), baContent) && ::fchmod(file.Get(), nMode & kPermissionBits) == 0 &&
        ::close(file.Release()) == 0)
        return true;
    const int nErrno = errno;
    ::unlinkat(nDirFd, baName.constData(), 0);
    errno = nErrno;
    return false;
}

} // namespace

bool CConfinedDir::Examine(const QString& qsPath, EntryType* pType)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return false;
    struct stat st;
    if (::fstatat(nParentFd, baLeaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return FailErrno(QStringLiteral("Cannot examine %1").arg(qsPath), errno);
        *pType = EntryType::Missing;
        return true;
    }
    *pType = S_ISREG(st.st_mode)   ? EntryType::File
             : S_ISDIR(st.st_mode) ? EntryType::Directory
             : S_ISLNK(st.st_mode) ? EntryType::Symlink
                                   : EntryType::Other;
    return true;
}

bool CConfinedDir::ReadFile(const QString& qsPath, qint64 nMaxSize, QByteArray* pbaContent, mode_t* pnMode)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return false;
    // Without blocking, so a named pipe in place of the file cannot hang the open.
    const CScopedFd file(::openat(nParentFd, baLeaf.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsValid()) {
        const int nErrno = errno;
        if (IsSymlinkAt(nParentFd, baLeaf))
            return Fail(QStringLiteral("%1 is a symbolic link").arg(qsPath));
        return FailErrno(QStringLiteral("Cannot open %1").arg(qsPath), nErrno);
    }
    struct stat st;
    if (::fstat(file.Get(), &st) != 0)
        return FailErrno(QStringLiteral("Cannot examine %1").arg(qsPath), errno);
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(qsPath));
    if (st.st_size > nMaxSize)
        return Fail(QStringLiteral("%1 is larger than %2 bytes").arg(qsPath).arg(nMaxSize));

    // Read to the end, so a file that grows past the bound is noticed too.
    QByteArray baContent;
    char aChunk[65536];
    while (true) {
        const ssize_t nRead = ::read(file.Get(), aChunk, sizeof(aChunk));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            return FailErrno(QStringLiteral("Cannot read %1").arg(qsPath), errno);
        if (nRead == 0)
            break;
        if (baContent.size() + nRead > nMaxSize)
            return Fail(QStringLiteral("%1 is larger than %2 bytes").arg(qsPath).arg(nMaxSize));
        baContent.append(aChunk, int(nRead));
    }
    *pbaContent = baContent;
    if (pnMode)
        *pnMode = st.st_mode & kPermissionBits;
    return true;
}

bool CConfinedDir::WriteNewFile(const QString& qsPath, const QByteArray& baContent, mode_t nMode)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return false;
    if (WriteNewEntry(nParentFd, baLeaf, baContent, nMode))
        return true;
    const int nErrno = errno;
    if (nErrno == EEXIST)
        return Fail(QStringLiteral("%1 exists already").arg(qsPath));
    return FailErrno(QStringLiteral("Cannot write %1").arg(qsPath), nErrno);
}

bool CConfinedDir::RewriteFile(const QString& qsPath, const QByteArray& baContent, mode_t nMode)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return false;
    struct stat st;
    if (::fstatat(nParentFd, baLeaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return Fail(S_ISLNK(st.st_mode) ? QStringLiteral("%1 is a symbolic link").arg(qsPath)
                                        : QStringLiteral("%1 is not a regular file").arg(qsPath));

    // A hidden name of its own beside the file; taken names are skipped.
    for (int nTry = 0; nTry < 100; ++nTry) {
        const QByteArray baTemp = '.' + baLeaf + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        if (!WriteNewEntry(nParentFd, baTemp, baContent, nMode)) {
            if (errno == EEXIST)
                continue;
            return FailErrno(QStringLiteral("Cannot write a new %1").arg(qsPath), errno);
        }
        if (::renameat(nParentFd, baTemp.constData(), nParentFd, baLeaf.constData()) != 0) {
            const int nErrno = errno;
            ::unlinkat(nParentFd, baTemp.constData(), 0);
            return FailErrno(QStringLiteral("Cannot replace %1").arg(qsPath), nErrno);
        }
        return true;
    }
    return Fail(QStringLiteral("Cannot find a free name beside %1").arg(qsPath));
}

bool CConfinedDir::RemoveFile(const QString& qsPath)
{
    QByteArray baLeaf;
    const int nParentFd = OpenParent(qsPath, false, &baLeaf);
    if (nParentFd < 0)
        return false;
    if (::unlinkat(nParentFd, baLeaf.constData(), 0) != 0)
        return FailErrno(QStringLiteral("Cannot remove %1").arg(qsPath), errno);
    return true;
}
