#include "pkgutil/CPackageExpander.h"

#include "platform/CConfinedDir.h"
#include "platform/CInflateBudget.h"
#include "platform/CScriptsArchive.h"
#include "platform/CXarReader.h"
#include "platform/LogCategories.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one expansion may inflate in all: the zlib entries of the package and the content
// of its Scripts archives together. A vendor's install scripts and metadata (Distribution,
// PackageInfo, Bom, Resources) come to a few MiB; the Payload, the one large part, is
// stored and so bounded by the package file itself. 64 MiB leaves room for the Bom of
// an application of a hundred thousand files, and refuses a package of a kilobyte that
// inflates through both layers to hundreds of megabytes.
constexpr std::uint64_t kMaxInflatedBytes = 64 << 20;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

bool IsFile(const CXarReader& reader, const QString& qsPath)
{
    const XarEntry* pEntry = reader.Find(qsPath);
    return pEntry && pEntry->type == XarEntry::Type::File;
}

} // namespace

bool CPackageExpander::Expand(const QString& qsPackage, const QString& qsFolder)
{
    m_failure = WorkResult::Failure::None;
    const QByteArray baFolder = QFile::encodeName(qsFolder);
    struct stat st;
    if (::lstat(baFolder.constData(), &st) == 0 || errno != ENOENT)
        return Fail(QStringLiteral("%1 exists already; a package is only expanded into a new folder").arg(qsFolder),
                    WorkResult::Failure::BadInput);

    // The package is read before anything is made, so a file that is no package leaves nothing behind.
    CXarReader reader;
    if (!reader.Open(qsPackage)) {
        m_failure = reader.FailureKind();
        return false;
    }

    if (::mkdir(baFolder.constData(), 0755) != 0) {
        const int nErrno = errno;
        return Fail(QStringLiteral("Cannot make the folder %1: %2").arg(qsFolder, ErrnoText(nErrno)),
                    FailureOfErrno(nErrno));
    }
    CConfinedDir target;
    CInflateBudget budget(kMaxInflatedBytes);
    const bool bOpened = target.Open(qsFolder);
    if (!bOpened)
        m_failure = target.FailureKind();
    else if (!reader.ExtractAll(target, budget))
        m_failure = reader.FailureKind();
    else if (UnpackScripts(reader, target, budget) && target.ApplyDirectoryModes())
        return true;
    else if (m_failure == WorkResult::Failure::None)
        m_failure = target.FailureKind();

    // Removal goes through the folder's descriptor and never follows a link out of it.
    if (bOpened && !target.RemoveContents(qsFolder)) {
        qCWarning(lcPackage).noquote() << "Could not empty the half-expanded folder" << qsFolder;
        return false;
    }
    if (::rmdir(baFolder.constData()) != 0) {
        qCWarning(lcPackage).noquote()
            << QStringLiteral("Could not remove the half-expanded folder %1: %2").arg(qsFolder, ErrnoText(errno));
        return false;
    }
    qCWarning(lcPackage).noquote() << "Removed the half-expanded folder" << qsFolder;
    return false;
}

bool CPackageExpander::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_failure = failure;
    return false;
}

bool CPackageExpander::UnpackScripts(const CXarReader& reader, CConfinedDir& target, CInflateBudget& budget)
{
    QStringList qslComponents;
    if (IsFile(reader, QStringLiteral("PackageInfo")))
        qslComponents << QString();
    for (const XarEntry& entry : reader.Entries()) {
        if (entry.type == XarEntry::Type::Directory && !entry.qsPath.contains(QLatin1Char('/')) &&
            entry.qsPath.endsWith(QLatin1String(".pkg")) &&
            IsFile(reader, entry.qsPath + QStringLiteral("/PackageInfo")))
            qslComponents << entry.qsPath + QLatin1Char('/');
    }

    for (const QString& qsComponent : qslComponents) {
        const QString qsScripts = qsComponent + QStringLiteral("Scripts");
        if (!IsFile(reader, qsScripts))
            continue;
        // The archive stays readable through its descriptor while its name becomes the folder.
        const CScopedFd archive = target.TakeFile(qsScripts);
        if (!archive.IsValid())
            return false;
        CScriptsArchive scripts;
        if (!scripts.Unpack(archive.Get(), target, qsScripts, budget)) {
            m_failure = scripts.FailureKind();
            return false;
        }
    }
    return true;
}
