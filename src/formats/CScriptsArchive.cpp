/*
 * Packs a folder into a gzip-compressed cpio stream and unpacks such a stream below a confined
 * folder, through libarchive and on descriptors the caller has opened. Packing walks the tree
 * depth first by folder descriptors and writes an entry's header before its data or children; one
 * inode counter, one entry object and one copy buffer serve the whole walk. Unpacking takes
 * entries in archive order, charges inflated bytes to the budget and leaves the making of folders,
 * links and files to the target. Failures end in Fail or Adopt, which keep the reason and kind and
 * return false, so callers pass that result straight up.
 */
#include "formats/CScriptsArchive.h"

#include "formats/CInflateBudget.h"
#include "formats/XarFormat.h"
#include "platform/CConfinedDir.h"
#include "platform/CScopedFd.h"
#include "platform/LogCategories.h"
#include "platform/SourceDateEpoch.h"

#include <QByteArrayList>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkSize = 256 << 10;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// archive_write_free also closes an archive that is still open, so an early return from Pack
// releases it, but the result of that close is lost.
struct ArchiveWriteDeleter
{
    void operator()(archive* pArchive) const { archive_write_free(pArchive); }
};
struct ArchiveReadDeleter
{
    void operator()(archive* pArchive) const { archive_read_free(pArchive); }
};
struct EntryDeleter
{
    void operator()(archive_entry* pEntry) const { archive_entry_free(pEntry); }
};

// libarchive's reason; where it gives none (data that ends before its declared size),
// its error number, else what such a failure means.
QString ArchiveError(archive* pArchive)
{
    if (const char* pszError = archive_error_string(pArchive))
        return QString::fromLocal8Bit(pszError);
    if (const int nErrno = archive_errno(pArchive))
        return ErrnoText(nErrno);
    return QStringLiteral("the archive is damaged or ends before the data it declares");
}

// The names in a folder, in byte order, so the same tree gives the same archive.
bool ListFolder(int nDirFd, const QString& qsPath, QByteArrayList* pNames, QString* pqsError)
{
    // closedir closes the descriptor it was given, and the caller still needs nDirFd for openat,
    // hence the duplicate. Both share one read position, so a second listing through nDirFd would
    // start where this one ended.
    const int nListFd = ::fcntl(nDirFd, F_DUPFD_CLOEXEC, 0);
    DIR* pDir = nListFd >= 0 ? ::fdopendir(nListFd) : nullptr;
    if (!pDir) {
        *pqsError = QStringLiteral("Cannot list %1: %2").arg(qsPath, ErrnoText(errno));
        // The message is built first because close may change errno.
        if (nListFd >= 0)
            ::close(nListFd);
        return false;
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        const QByteArray baName(pEntry->d_name);
        if (baName != "." && baName != "..")
            pNames->append(baName);
    }
    ::closedir(pDir);
    // Bytes are compared, not letters of a locale: "Z" (0x5A) comes before "a" (0x61).
    std::sort(pNames->begin(), pNames->end());
    return true;
}

} // namespace

bool CScriptsArchive::Pack(const QString& qsFolder, int nArchiveFd)
{
    // O_NOFOLLOW refuses a symbolic link as the last component of the path; links in earlier
    // components are still followed.
    const CScopedFd root(
        ::open(QFile::encodeName(qsFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat stRoot;
    if (!root.IsValid() || ::fstat(root.Get(), &stRoot) != 0)
        return Fail(QStringLiteral("Cannot open the scripts folder %1: %2").arg(qsFolder, ErrnoText(errno)),
                    WorkResult::Failure::WorkFailed);

    const std::unique_ptr<archive, ArchiveWriteDeleter> pArchive(archive_write_new());
    const std::unique_ptr<archive_entry, EntryDeleter> pEntry(archive_entry_new());
    if (!pArchive || !pEntry)
        return Fail(QStringLiteral("Cannot start libarchive"), WorkResult::Failure::WorkFailed);
    // No padding to a block size after the gzip stream, and no time in its header.
    if (archive_write_add_filter_gzip(pArchive.get()) != ARCHIVE_OK ||
        archive_write_set_filter_option(pArchive.get(), "gzip", "timestamp", nullptr) != ARCHIVE_OK ||
        archive_write_set_format_cpio_odc(pArchive.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(pArchive.get(), 1) != ARCHIVE_OK ||
        archive_write_open_fd(pArchive.get(), nArchiveFd) != ARCHIVE_OK)
        return Fail(QStringLiteral("Cannot start the scripts archive: %1").arg(ArchiveError(pArchive.get())),
                    WorkResult::Failure::WorkFailed);

    // Entries are numbered 1, 2, 3 in the order written. cpio readers take entries with the same
    // device and inode for hard links, so the numbers must differ, and real inode numbers would
    // change the bytes from one copy of the folder to the next.
    qint64 nInode = 0;
    const qint64 nEpoch = SourceDateEpoch();
    std::vector<char> buffer(kChunkSize);
    // Writes one header; the name is "." for the folder itself and "./path" below it.
    const auto writeHeader = [&](const QByteArray& baName, const struct stat& st, const QByteArray& baLink) {
        // The entry object is reused, so without this a link's target would carry over into the
        // header of the next entry.
        archive_entry_clear(pEntry.get());
        archive_entry_set_pathname(pEntry.get(), baName.constData());
        archive_entry_set_mode(pEntry.get(), st.st_mode & (S_IFMT | 07777));
        archive_entry_set_uid(pEntry.get(), 0);
        archive_entry_set_gid(pEntry.get(), 80);
        archive_entry_set_ino64(pEntry.get(), ++nInode);
        // Fixed counts instead of st_nlink: a file with several hard links on disk is packed as a
        // full, independent file under each name.
        archive_entry_set_nlink(pEntry.get(), S_ISDIR(st.st_mode) ? 2 : 1);
        archive_entry_set_mtime(pEntry.get(), ClampToEpoch(st.st_mtime, nEpoch), 0);
        // The size the file system reports for a folder or link is left out, since no
        // archive_write_data call follows for those; libarchive stores a link's target itself.
        archive_entry_set_size(pEntry.get(), S_ISREG(st.st_mode) ? st.st_size : 0);
        if (S_ISLNK(st.st_mode))
            archive_entry_set_symlink(pEntry.get(), baLink.constData());
        // ARCHIVE_WARN counts as failure too, so packing stops at an entry libarchive has
        // reservations about.
        if (archive_write_header(pArchive.get(), pEntry.get()) != ARCHIVE_OK)
            return Fail(QStringLiteral("Cannot add %1 to the scripts archive: %2")
                            .arg(QFile::decodeName(baName), ArchiveError(pArchive.get())),
                        WorkResult::Failure::WorkFailed);
        return true;
    };

    // A std::function because the lambda calls itself. baPrefix is empty for the root and
    // otherwise ends in "/". Each level keeps its folder open while its children are packed, so
    // depth costs descriptors as well as stack.
    const std::function<bool(int, const QByteArray&)> packFolder = [&](int nDirFd, const QByteArray& baPrefix) {
        QByteArrayList names;
        QString qsError;
        const QString qsFolderPath = qsFolder + QLatin1Char('/') + QFile::decodeName(baPrefix);
        if (!ListFolder(nDirFd, qsFolderPath, &names, &qsError))
            return Fail(qsError, WorkResult::Failure::WorkFailed);
        for (const QByteArray& baName : names) {
            const QByteArray baPath = baPrefix + baName;
            const QString qsPath = qsFolder + QLatin1Char('/') + QFile::decodeName(baPath);
            struct stat st;
            if (::fstatat(nDirFd, baName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return Fail(QStringLiteral("Cannot examine %1: %2").arg(qsPath, ErrnoText(errno)),
                            WorkResult::Failure::WorkFailed);
            // With the prefix "a/" and the name "run", baPath is "a/run" and the archive name
            // "./a/run".
            const QByteArray baArchiveName = "./" + baPath;
            if (S_ISDIR(st.st_mode)) {
                // Opened relative to the parent's descriptor, so renaming a folder higher up does
                // not divert the walk; a link put here since fstatat makes the open fail.
                const CScopedFd child(
                    ::openat(nDirFd, baName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (!child.IsValid())
                    return Fail(QStringLiteral("Cannot open %1: %2").arg(qsPath, ErrnoText(errno)),
                                WorkResult::Failure::WorkFailed);
                // The folder's header goes first, so unpacking meets a folder before what lies in
                // it.
                if (!writeHeader(baArchiveName, st, QByteArray()) || !packFolder(child.Get(), baPath + '/'))
                    return false;
            } else if (S_ISLNK(st.st_mode)) {
                QByteArray baTarget(PATH_MAX, '\0');
                const ssize_t nLength =
                    ::readlinkat(nDirFd, baName.constData(), baTarget.data(), std::size_t(baTarget.size()));
                // readlinkat cuts a long target without an error. A result that fills the buffer
                // may be such a cut, so the longest target accepted is PATH_MAX - 1 bytes.
                if (nLength < 0 || nLength >= baTarget.size())
                    return Fail(QStringLiteral("Cannot read the symbolic link %1: %2").arg(qsPath, ErrnoText(errno)),
                                WorkResult::Failure::WorkFailed);
                baTarget.truncate(int(nLength));
                if (!writeHeader(baArchiveName, st, baTarget))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                // Without blocking: a named pipe put in place of the file is refused, not waited on.
                const CScopedFd file(
                    ::openat(nDirFd, baName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
                struct stat stOpen;
                if (!file.IsValid() || ::fstat(file.Get(), &stOpen) != 0)
                    return Fail(QStringLiteral("Cannot open %1: %2").arg(qsPath, ErrnoText(errno)),
                                WorkResult::Failure::WorkFailed);
                if (!S_ISREG(stOpen.st_mode))
                    return Fail(QStringLiteral("%1 is no longer a regular file").arg(qsPath));
                // stOpen, not st: the declared size, mode and time must belong to the file being
                // read, which may have been replaced since fstatat.
                if (!writeHeader(baArchiveName, stOpen, QByteArray()))
                    return false;
                // The header promised st_size bytes: exactly that many follow.
                auto nLeft = std::uint64_t(stOpen.st_size);
                // A file of 600000 bytes takes reads of 262144, 262144 and 75712 bytes if none
                // comes back short. Bytes appended after the fstat are left out.
                while (nLeft > 0) {
                    const ssize_t nRead =
                        ::read(file.Get(), buffer.data(), std::min<std::uint64_t>(buffer.size(), nLeft));
                    if (nRead < 0 && errno == EINTR)
                        continue;
                    // An end of file here means fewer bytes than the header already written
                    // declares. That header cannot be taken back, so the whole archive fails.
                    if (nRead <= 0)
                        return Fail(
                            QStringLiteral("Cannot read %1: %2")
                                .arg(qsPath, nRead == 0 ? QStringLiteral("it became shorter") : ErrnoText(errno)),
                            WorkResult::Failure::WorkFailed);
                    if (archive_write_data(pArchive.get(), buffer.data(), std::size_t(nRead)) != nRead)
                        return Fail(QStringLiteral("Cannot add %1 to the scripts archive: %2")
                                        .arg(qsPath, ArchiveError(pArchive.get())),
                                    WorkResult::Failure::WorkFailed);
                    nLeft -= std::uint64_t(nRead);
                }
            } else {
                return Fail(QStringLiteral("%1 is neither a file, a folder nor a symbolic link").arg(qsPath));
            }
        }
        return true;
    };

    if (!writeHeader(".", stRoot, QByteArray()) || !packFolder(root.Get(), QByteArray()))
        return false;
    // Closing writes the trailer and the end of the gzip stream, so a full disk may show up only
    // now. Left to the deleter, that error would go unnoticed.
    if (archive_write_close(pArchive.get()) != ARCHIVE_OK)
        return Fail(QStringLiteral("Cannot finish the scripts archive: %1").arg(ArchiveError(pArchive.get())),
                    WorkResult::Failure::WorkFailed);
    return true;
}

// Entries are made as they are read, so a failure midway leaves the earlier ones in place; this
// method does not remove them.
bool CScriptsArchive::Unpack(int nArchiveFd, CConfinedDir& target, const QString& qsFolder, CInflateBudget& budget)
{
    const std::unique_ptr<archive, ArchiveReadDeleter> pArchive(archive_read_new());
    if (!pArchive)
        return Fail(QStringLiteral("Cannot start libarchive"));
    // With just these two enabled, libarchive does not try formats such as tar or zip, but it does
    // take cpio variants other than odc. Reading starts at the descriptor's current position.
    if (archive_read_support_filter_gzip(pArchive.get()) != ARCHIVE_OK ||
        archive_read_support_format_cpio(pArchive.get()) != ARCHIVE_OK ||
        archive_read_open_fd(pArchive.get(), nArchiveFd, kChunkSize) != ARCHIVE_OK)
        return Fail(QStringLiteral("The scripts archive %1 is not a gzip-compressed cpio archive: %2")
                        .arg(qsFolder, ArchiveError(pArchive.get())));

    // Made before the first header is read, so the folder exists with mode 0755 even if the
    // archive has no "." entry.
    if (!target.MakeDirectory(qsFolder, 0755))
        return Adopt(target);

    // What the archive has inflated to so far: headers, names and data, as libarchive has
    // read them from the gzip stream; a data block is counted before it is written.
    std::uint64_t nInflated = 0;
    // Charges just the growth since the last call. Filter 0 counts uncompressed bytes, and a data
    // block still in hand is added on top: with 1000 bytes charged, a count of 1100 and a block of
    // 500 give 1600, so 600 are taken. Once the count itself reaches 1600, the comparison below
    // keeps the block from being charged again.
    const auto takeInflated = [&](std::uint64_t nBlockSize) {
        const la_int64_t nRead = archive_filter_bytes(pArchive.get(), 0);
        const std::uint64_t nNow = (nRead > 0 ? std::uint64_t(nRead) : 0) + nBlockSize;
        if (nNow <= nInflated)
            return true;
        if (!budget.Take(nNow - nInflated))
            return Fail(budget.ExceededReason(QStringLiteral("The scripts archive %1").arg(qsFolder)));
        nInflated = nNow;
        return true;
    };

    while (true) {
        archive_entry* pEntry = nullptr;
        const int nResult = archive_read_next_header(pArchive.get(), &pEntry);
        if (nResult == ARCHIVE_EOF)
            break;
        if (nResult != ARCHIVE_OK)
            return Fail(
                QStringLiteral("The scripts archive %1 is damaged: %2").arg(qsFolder, ArchiveError(pArchive.get())));
        // Pays for the header and name before the entry is acted on.
        if (!takeInflated(0))
            return false;

        const char* pszName = archive_entry_pathname(pEntry);
        QString qsName = pszName ? QFile::decodeName(pszName) : QString();
        // Repeated prefixes go too: "././bin/run" becomes "bin/run", and "./" becomes empty.
        while (qsName.startsWith(QLatin1String("./")))
            qsName.remove(0, 2);
        const mode_t nMode = archive_entry_mode(pEntry);
        // An empty rest of a non-empty name, as from "./", means the folder itself. A missing or
        // truly empty name does not; it goes to SplitPath like other names.
        const bool bSelf = qsName == QLatin1String(".") || (qsName.isEmpty() && pszName && *pszName);
        QStringList qslComponents;
        QString qsError;
        if (!bSelf && !CConfinedDir::SplitPath(qsName, &qslComponents, &qsError))
            return Fail(QStringLiteral("The scripts archive %1: %2").arg(qsFolder, qsError));
        const QString qsPath = bSelf ? qsFolder : qsFolder + QLatin1Char('/') + qsName;

        // Tested before the type, because a hard link also carries an ordinary file mode and would
        // otherwise be unpacked as a file of its own.
        if (archive_entry_hardlink(pEntry))
            return Fail(QStringLiteral("The scripts archive %1 holds the hard link %2, which is not supported")
                            .arg(qsFolder, qsName));
        // Otherwise such an entry would ask the target for a file or link at the path of the
        // folder made above.
        if (bSelf && !S_ISDIR(nMode))
            return Fail(
                QStringLiteral("The scripts archive %1 names itself as something else than a folder").arg(qsFolder));

        if (S_ISDIR(nMode)) {
            if (!target.MakeDirectory(qsPath, nMode))
                return Adopt(target);
        } else if (S_ISLNK(nMode)) {
            const char* pszTarget = archive_entry_symlink(pEntry);
            if (!pszTarget || !*pszTarget)
                return Fail(QStringLiteral("The symbolic link %1 has no target").arg(qsPath));
            if (!target.MakeSymlink(qsPath, QFile::decodeName(pszTarget)))
                return Adopt(target);
        } else if (S_ISREG(nMode)) {
            // A size the budget cannot hold is refused at once, whatever data follows.
            const la_int64_t nDeclared = archive_entry_size(pEntry);
            // Compares without taking anything: the bytes are charged as their blocks arrive, so a
            // file is not paid for twice.
            if (nDeclared > 0 && std::uint64_t(nDeclared) > budget.Left())
                return Fail(
                    budget.ExceededReason(QStringLiteral("%1, which declares %2 bytes,").arg(qsPath).arg(nDeclared)));
            const CScopedFd file = target.CreateFile(qsPath, nMode);
            if (!file.IsValid())
                return Adopt(target);
            while (true) {
                const void* pBlock = nullptr;
                size_t nSize = 0;
                la_int64_t nOffset = 0;
                const int nRead = archive_read_data_block(pArchive.get(), &pBlock, &nSize, &nOffset);
                if (nRead == ARCHIVE_EOF)
                    break;
                if (nRead != ARCHIVE_OK)
                    return Fail(QStringLiteral("Cannot unpack %1: %2").arg(qsPath, ArchiveError(pArchive.get())));
                if (!takeInflated(nSize))
                    return false;
                const char* p = static_cast<const char*>(pBlock);
                while (nSize > 0) {
                    // Written at the offset libarchive gives for the block. After a short write
                    // the three values move together: 600 of 1000 bytes done at offset 4096 leaves
                    // 400 for offset 4696.
                    const ssize_t nDone = ::pwrite(file.Get(), p, nSize, off_t(nOffset));
                    if (nDone < 0 && errno == EINTR)
                        continue;
                    if (nDone < 0) {
                        // Saved because building the message may change errno, and the text and
                        // the failure kind must come from the same error.
                        const int nErrno = errno;
                        return Fail(QStringLiteral("Cannot write %1: %2").arg(qsPath, ErrnoText(nErrno)),
                                    FailureOfErrno(nErrno));
                    }
                    p += nDone;
                    nSize -= std::size_t(nDone);
                    nOffset += nDone;
                }
            }
        } else {
            return Fail(QStringLiteral("The scripts archive %1 holds %2, which is neither a file, a folder nor a "
                                       "symbolic link")
                            .arg(qsFolder, qsName));
        }
    }
    return true;
}

// Keeps the kind the target determined, so a system failure there is not reported as BadInput, the
// default of Fail.
bool CScriptsArchive::Adopt(const CConfinedDir& target)
{
    m_qsError = target.ErrorString();
    m_failure = target.FailureKind();
    return false;
}

// Without a kind the failure counts as BadInput, so a call reporting a failed system operation has
// to name its own.
bool CScriptsArchive::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}
