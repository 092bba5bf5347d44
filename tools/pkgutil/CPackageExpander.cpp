#include "pkgutil/CPackageExpander.h"

#include "platform/CConfinedDir.h"
#include "platform/CInflateBudget.h"
#include "platform/CScriptsArchive.h"
#include "platform/CXarReader.h"
#include "platform/FlatPackageLayout.h"
#include "platform/LogCategories.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

} // namespace

bool CPackageExpander::Expand(const QString& qsPackage, const QString& qsFolder)
{
    const QByteArray baFolder = QFile::encodeName(qsFolder);
    struct stat st;
    if (::lstat(baFolder.constData(), &st) == 0 || errno != ENOENT) {
        qCWarning(lcPackage).noquote()
            << QStringLiteral("%1 exists already; a package is only expanded into a new folder").arg(qsFolder);
        return false;
    }

    // The package is read before anything is made, so a file that is no package leaves nothing behind.
    CXarReader reader;
    if (!reader.Open(qsPackage))
        return false;

    if (::mkdir(baFolder.constData(), 0755) != 0) {
        qCWarning(lcPackage).noquote()
            << QStringLiteral("Cannot make the folder %1: %2").arg(qsFolder, ErrnoText(errno));
        return false;
    }
    CConfinedDir target;
    CInflateBudget budget(CInflateBudget::kPackageLimit);
    const bool bOpened = target.Open(qsFolder);
    if (bOpened && reader.ExtractAll(target, budget) && UnpackScripts(reader, target, budget) &&
        target.ApplyDirectoryModes())
        return true;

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

bool CPackageExpander::UnpackScripts(const CXarReader& reader, CConfinedDir& target, CInflateBudget& budget)
{
    for (const QString& qsScripts : ComponentScriptsArchives(reader)) {
        // The archive stays readable through its descriptor while its name becomes the folder.
        const CScopedFd archive = target.TakeFile(qsScripts);
        if (!archive.IsValid())
            return false;
        CScriptsArchive scripts;
        if (!scripts.Unpack(archive.Get(), target, qsScripts, budget))
            return false;
    }
    return true;
}
