/*
 * Builds a customized package in two steps on one object. Unpack opens the package in m_reader and
 * fills m_qsFolder with the components' install scripts; Write packs one component's scripts from
 * that folder and takes the other entries from the same reader. So Write needs an Unpack that
 * succeeded, and edits to the scripts belong between the two. Failures are sorted throughout into
 * a package that is refused and a step of the system that failed.
 */
#include "package/CPassThroughPackage.h"

#include "formats/CInflateBudget.h"
#include "formats/CScriptsArchive.h"
#include "formats/CXarPassThroughWriter.h"
#include "formats/ComponentScripts.h"
#include "platform/CConfinedDir.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

PackageBuildResult Refused(const QString& qsReason)
{
    return PackageBuildResult::BadInput(QStringLiteral("the package cannot be read: %1").arg(qsReason));
}

PackageBuildResult Failed(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    return PackageBuildResult::WorkFailed(qsReason);
}

// A failure of the reader or the scripts archive, by its kind: the package is refused,
// or the system failed a step.
PackageBuildResult Failure(WorkResult::Failure failure, const QString& qsReason)
{
    return failure == WorkResult::Failure::WorkFailed ? Failed(qsReason) : Refused(qsReason);
}

} // namespace

PackageBuildResult CPassThroughPackage::Unpack(const QString& qsPackage, const QString& qsFolder)
{
    // The package is read before anything is made, so a file that is no package leaves nothing behind.
    CInflateBudget budget(CInflateBudget::kPackageLimit);
    // The same budget goes on to each scripts archive below, so the limit holds for the package as
    // a whole, not for each archive anew.
    if (!m_reader.Open(qsPackage) || !m_reader.TakeInflatedSizes(budget))
        return Failure(m_reader.FailureKind(), m_reader.ErrorString());
    // mkdir fails on a path that exists, so the scripts never mix with the contents of an earlier
    // folder.
    if (::mkdir(QFile::encodeName(qsFolder).constData(), 0755) != 0)
        return Failed(QStringLiteral("Cannot make the folder %1: %2").arg(qsFolder, ErrnoText(errno)));
    m_qsFolder = qsFolder;

    CConfinedDir target;
    if (!target.Open(qsFolder))
        return Failed(target.ErrorString());
    for (const QString& qsScripts : ComponentScriptsArchives(m_reader)) {
        // Drops the last path part: "X.pkg/Scripts" gives "X.pkg". A top-level "Scripts" gives an
        // empty string, and then no component folder is made.
        const QString qsComponent = qsScripts.section(QLatin1Char('/'), 0, -2);
        const XarEntry* pComponent = qsComponent.isEmpty() ? nullptr : m_reader.Find(qsComponent);
        if (pComponent && !target.MakeDirectory(qsComponent, pComponent->nMode))
            return Failed(target.ErrorString());
        // The dereference relies on ComponentScriptsArchives naming only entries this reader has.
        const XarEntry& archive = *m_reader.Find(qsScripts);
        {
            // The inner block closes the descriptor before UnpackScriptsArchive opens the archive
            // by its name.
            const CScopedFd file = target.CreateFile(qsScripts, 0600);
            if (!file.IsValid())
                return Failed(target.ErrorString());
            if (!m_reader.ExtractEntry(archive, file.Get()))
                return Failure(m_reader.FailureKind(), m_reader.ErrorString());
        }
        QString qsError;
        // A failure that sets no kind counts as a bad package.
        WorkResult::Failure failure = WorkResult::Failure::BadInput;
        if (!UnpackScriptsArchive(target, qsScripts, budget, &qsError, &failure))
            return Failure(failure, qsError);
    }
    // Comes after the loop because a folder whose mode lacks write permission could not take
    // further files.
    if (!target.ApplyDirectoryModes())
        return Failed(target.ErrorString());
    return PackageBuildResult::Succeeded();
}

PackageBuildResult CPassThroughPackage::Write(const QString& qsComponent, const QString& qsOutput)
{
    QString qsError;
    const QString qsTempDir = PrivateTempDir(&qsError);
    if (qsTempDir.isEmpty())
        return Failed(QStringLiteral("No private temporary folder for the scripts archive: %1").arg(qsError));
    // Pack fills this file through its handle and the writer gets it by name, so the object must
    // live until writer.Write returns: its destructor deletes the file.
    QTemporaryFile scriptsArchive(qsTempDir + QStringLiteral("/Scripts.XXXXXX"));
    if (!scriptsArchive.open())
        return Failed(
            QStringLiteral("Cannot create a temporary scripts archive: %1").arg(scriptsArchive.errorString()));
    const QString qsScripts = qsComponent + QStringLiteral("/Scripts");
    CScriptsArchive scripts;
    if (!scripts.Pack(m_qsFolder + QLatin1Char('/') + qsScripts, scriptsArchive.handle()))
        return PackageBuildResult::WorkFailed(scripts.ErrorString());

    // Created with the mode of new files, as pkgutil --flatten gives it.
    const QByteArray baOutput = QFile::encodeName(qsOutput);
    // O_EXCL makes an existing file or link at qsOutput an error. That return comes before discard
    // is used, so a file this call did not create is never removed.
    const CScopedFd output(::open(baOutput.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!output.IsValid())
        return Failed(QStringLiteral("Cannot create %1: %2").arg(qsOutput, ErrnoText(errno)));
    // The result passed in is built before the unlink runs, so its text still holds the errno of
    // the step that failed.
    const auto discard = [&baOutput](const PackageBuildResult& result) {
        ::unlink(baOutput.constData());
        return result;
    };
    CXarPassThroughWriter writer;
    writer.SetStartWriteback(true);
    if (!writer.Write(m_reader, {{qsScripts, scriptsArchive.fileName()}}, output.Get()))
        return discard(writer.InputIsBad() ? Refused(writer.ErrorString())
                                           : PackageBuildResult::WorkFailed(writer.ErrorString()));
    // The package is on disk before success is reported.
    if (::fdatasync(output.Get()) != 0)
        return discard(Failed(QStringLiteral("Cannot write %1 to disk: %2").arg(qsOutput, ErrnoText(errno))));
    PackageBuildResult result = PackageBuildResult::Succeeded();
    result.qsSha256 = QString::fromLatin1(writer.Sha256());
    return result;
}
