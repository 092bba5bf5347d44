/*
 * Expands a package so that the new folder is either complete or taken away again. Refusals that
 * need no folder come first; after mkdir, each failure falls through to one cleanup at the end of
 * Expand. m_failure holds the kind of the first failure, and the cleanup does not change it.
 */
#include "pkgutil/CPackageExpander.h"

#include "formats/CInflateBudget.h"
#include "formats/CXarReader.h"
#include "formats/ComponentScripts.h"
#include "platform/CConfinedDir.h"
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
    // The cleanup below takes None to mean that no step has set a kind yet, so an earlier run's
    // value must not remain.
    m_failure = WorkResult::Failure::None;
    const QByteArray baFolder = QFile::encodeName(qsFolder);
    struct stat st;
    // lstat also finds a dangling link, which counts as existing. Only ENOENT lets the expansion
    // go on.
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
        // Building the message can change errno, so it is saved first.
        const int nErrno = errno;
        return Fail(QStringLiteral("Cannot make the folder %1: %2").arg(qsFolder, ErrnoText(nErrno)),
                    FailureOfErrno(nErrno));
    }
    CConfinedDir target;
    // One budget serves both the entries and the Scripts archives, so the limit holds for their
    // sum.
    CInflateBudget budget(CInflateBudget::kPackageLimit);
    const bool bOpened = target.Open(qsFolder);
    // The folders' modes come last, so that one without write permission cannot block the
    // unpacking of scripts.
    if (bOpened && !reader.ExtractAll(target, budget))
        m_failure = reader.FailureKind();
    else if (bOpened && UnpackScripts(reader, target, budget) && target.ApplyDirectoryModes())
        return true;
    // The folder could not be opened, or the scripts or the folders' modes failed in it.
    if (m_failure == WorkResult::Failure::None)
        m_failure = target.FailureKind();

    // Removal goes through the folder's descriptor and never follows a link out of it.
    if (bOpened && !target.RemoveContents(qsFolder)) {
        qCWarning(lcPackage).noquote() << "Could not empty the half-expanded folder" << qsFolder;
        return false;
    }
    // rmdir takes only an empty folder, hence RemoveContents first. A folder that could not be
    // opened is still removed here.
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

// Stops at the first archive that fails; what earlier ones unpacked is left for Expand to remove.
// If m_failure is still None then, Expand asks the target for the kind.
bool CPackageExpander::UnpackScripts(const CXarReader& reader, CConfinedDir& target, CInflateBudget& budget)
{
    for (const QString& qsScripts : ComponentScriptsArchives(reader)) {
        QString qsError;
        if (!UnpackScriptsArchive(target, qsScripts, budget, &qsError, &m_failure))
            return false;
    }
    return true;
}
