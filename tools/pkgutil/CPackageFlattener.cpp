/*
 * Turns a folder into a flat package in two phases. CollectItems first walks the tree and records
 * one item per entry in m_items, packing each component's Scripts folder into a temporary archive
 * on the way. Flatten then opens the output, has CXarWriter write the items and commits. The
 * temporary archives stay open in m_scriptArchives between the phases, because their items refer
 * to them by descriptor.
 */
#include "pkgutil/CPackageFlattener.h"

#include "formats/CScriptsArchive.h"
#include "platform/COutputFile.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Looks at the entry itself, not at what a link points to. So a PackageInfo that is a symbolic
// link does not make a component, and a link to a folder is refused as the folder to flatten.
bool LStat(const QString& qsPath, struct stat* pStat)
{
    return ::lstat(QFile::encodeName(qsPath).constData(), pStat) == 0;
}

bool IsRegularFile(const QString& qsPath)
{
    struct stat st;
    return LStat(qsPath, &st) && S_ISREG(st.st_mode);
}

bool IsRealFolder(const QString& qsPath)
{
    struct stat st;
    return LStat(qsPath, &st) && S_ISDIR(st.st_mode);
}

// Payload is compressed already and Scripts is a gzip archive: both are stored as they are.
XarEntry::Encoding EncodingFor(const QString& qsName)
{
    // The name alone decides, with case and at whatever depth: "a.pkg/Payload" is stored, while
    // "PackageInfo" and "Bom" are compressed.
    return qsName == QLatin1String("Payload") || qsName == QLatin1String("Scripts") ? XarEntry::Encoding::Stored
                                                                                    : XarEntry::Encoding::Zlib;
}

} // namespace

// Defined here, where QTemporaryFile is a complete type; the header only declares it, and the
// vector of unique_ptr must be able to delete it.
CPackageFlattener::CPackageFlattener() = default;
CPackageFlattener::~CPackageFlattener() = default;

bool CPackageFlattener::Flatten(const QString& qsFolder, const QString& qsPackage)
{
    m_failure = WorkResult::Failure::None;
    if (!IsRealFolder(qsFolder))
        return Fail(QStringLiteral("%1 is not a folder").arg(qsFolder), WorkResult::Failure::BadInput);
    // The items go before the archives whose descriptors they hold.
    m_items.clear();
    m_scriptArchives.clear();
    // The whole tree is collected before the output is opened, so a tree that is refused never
    // touches the package.
    if (!CollectItems(QDir(qsFolder).absolutePath(), QString(), true))
        return false;

    // The package is on disk under its name before success is reported.
    COutputFile output;
    if (!output.Open(qsPackage))
        return Fail(output.ErrorString(), output.FailureKind());
    CXarWriter writer;
    writer.SetStartWriteback(true);
    if (!writer.Write(m_items, output.Handle())) {
        m_failure = WorkResult::Failure::WorkFailed;
        return false;
    }
    if (!output.Commit())
        return Fail(output.ErrorString(), output.FailureKind());
    return true;
}

// Walks depth first in name order and adds a folder before its contents. bComponents says whether
// this folder may be a component at all. With PackageInfo in both, "a.pkg/Scripts" is packed, but
// "a.pkg/b.pkg/Scripts" stays a plain folder, since b.pkg is not at the top.
bool CPackageFlattener::CollectItems(const QString& qsRoot, const QString& qsRelative, bool bComponents)
{
    const QString qsDir = qsRelative.isEmpty() ? qsRoot : qsRoot + QLatin1Char('/') + qsRelative;
    // The tree's own folder is a component package when it holds PackageInfo; so is each
    // folder "*.pkg" at the top that holds one.
    const bool bComponent = bComponents && IsRegularFile(qsDir + QStringLiteral("/PackageInfo"));

    // System brings in fifos, sockets and broken links. Without it they would be missing from the
    // package silently instead of being archived or refused below.
    const QStringList qslNames =
        QDir(qsDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& qsName : qslNames) {
        const QString qsPath = qsRelative.isEmpty() ? qsName : qsRelative + QLatin1Char('/') + qsName;
        const QString qsDiskPath = qsRoot + QLatin1Char('/') + qsPath;
        struct stat st;
        if (!LStat(qsDiskPath, &st))
            return Fail(QStringLiteral("Cannot examine %1: %2").arg(qsDiskPath, ErrnoText(errno)));

        // Only a real folder is packed. A file or link named Scripts, such as an archive packed
        // already, goes on as an ordinary entry.
        if (bComponent && qsName == QLatin1String("Scripts") && S_ISDIR(st.st_mode)) {
            if (!AddScriptsArchive(qsDiskPath, qsPath, st.st_mtime))
                return false;
            continue;
        }

        XarWriteItem item;
        item.qsPath = qsPath;
        // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100755
        // becomes 0755.
        item.nMode = st.st_mode & 07777;
        item.nModified = st.st_mtime;
        if (S_ISDIR(st.st_mode)) {
            item.type = XarEntry::Type::Directory;
            m_items.append(item);
            const bool bChildComponents = qsRelative.isEmpty() && qsName.endsWith(QLatin1String(".pkg"));
            if (!CollectItems(qsRoot, qsPath, bChildComponents))
                return false;
        } else if (S_ISLNK(st.st_mode)) {
            item.type = XarEntry::Type::Symlink;
            QByteArray baTarget(PATH_MAX, '\0');
            const ssize_t nLength =
                ::readlink(QFile::encodeName(qsDiskPath).constData(), baTarget.data(), std::size_t(baTarget.size()));
            // readlink cuts a long target without an error, so a result that fills the buffer is
            // refused as possibly incomplete. It adds no terminator either, hence the cut to
            // nLength below.
            if (nLength < 0 || nLength >= baTarget.size())
                return Fail(QStringLiteral("Cannot read the symbolic link %1: %2").arg(qsDiskPath, ErrnoText(errno)));
            item.qsLinkTarget = QFile::decodeName(baTarget.left(int(nLength)));
            m_items.append(item);
        } else if (S_ISREG(st.st_mode)) {
            item.type = XarEntry::Type::File;
            // Only the path is recorded; the content is not read during the walk.
            item.qsSourceFile = qsDiskPath;
            item.encoding = EncodingFor(qsName);
            m_items.append(item);
        } else {
            return Fail(QStringLiteral("%1 is neither a file, a folder nor a symbolic link").arg(qsDiskPath),
                        WorkResult::Failure::BadInput);
        }
    }
    return true;
}

// Replaces the folder with a single file entry of the same path, which takes the folder's
// modification time and a fixed mode of 0644.
bool CPackageFlattener::AddScriptsArchive(const QString& qsFolder, const QString& qsRelative, qint64 nModified)
{
    QString qsError;
    const QString qsTempDir = PrivateTempDir(&qsError);
    if (qsTempDir.isEmpty())
        return Fail(QStringLiteral("No private temporary folder for the scripts archive: %1").arg(qsError));
    auto pArchive = std::make_unique<QTemporaryFile>(qsTempDir + QStringLiteral("/Scripts.XXXXXX"));
    if (!pArchive->open())
        return Fail(QStringLiteral("Cannot create a temporary scripts archive: %1").arg(pArchive->errorString()));
    // The archive is read through its descriptor and has no name from here on, so a
    // flattening that is killed leaves nothing behind.
    if (::unlink(QFile::encodeName(pArchive->fileName()).constData()) != 0)
        return Fail(QStringLiteral("Cannot unlink the temporary scripts archive %1: %2")
                        .arg(pArchive->fileName(), ErrnoText(errno)));
    // The name is already gone, and removing by name later could hit another file that has taken
    // it. Until the unlink succeeds, automatic removal stays on for the early returns.
    pArchive->setAutoRemove(false);
    CScriptsArchive scripts;
    if (!scripts.Pack(qsFolder, pArchive->handle())) {
        m_failure = scripts.FailureKind();
        return false;
    }

    XarWriteItem item;
    item.qsPath = qsRelative;
    item.type = XarEntry::Type::File;
    item.nMode = 0644;
    item.nModified = nModified;
    item.qsSourceFile = pArchive->fileName();
    // The path above no longer leads to a file, so the content can only be reached through this
    // descriptor.
    item.nSourceFd = pArchive->handle();
    item.encoding = XarEntry::Encoding::Stored;
    m_items.append(item);
    // Keeps the file open after this method returns; destroying it here would close the descriptor
    // before the writer has used it.
    m_scriptArchives.push_back(std::move(pArchive));
    return true;
}

bool CPackageFlattener::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_failure = failure;
    return false;
}
