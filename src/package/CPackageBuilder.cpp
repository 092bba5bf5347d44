#include "package/CPackageBuilder.h"

#include "package/CPackageEdits.h"
#include "package/CPackageSigning.h"
#include "package/CPackageTools.h"
#include "package/CPassThroughPackage.h"
#include "package/PackageLayout.h"
#include "platform/CDigest.h"
#include "platform/CScopedFd.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "settings/EditorXmlData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

#include <fcntl.h>

namespace {

PackageBuildResult Failure(const char* pszDebugLine, const QString& qsReason,
                           PackageBuildResult::Failure failure = PackageBuildResult::Failure::WorkFailed)
{
    qCDebug(lcPackage) << pszDebugLine;
    return PackageBuildResult{false, failure, qsReason};
}

// Copies the written settings file next to the output, through a temporary file.
PackageBuildResult CopySettingsFile(const QString& qsFrom, const QString& qsTo)
{
    const QString qsStep = QStringLiteral("the settings copy cannot be written");
    QFile source(qsFrom);
    if (!source.open(QIODevice::ReadOnly))
        return Failure("read ProfStore.xml fail!",
                       QStringLiteral("%1: cannot read %2: %3").arg(qsStep, qsFrom, source.errorString()));
    QString qsError;
    const WriteResult written = WriteFileAtomically(qsTo, source.readAll(), &qsError);
    if (written == WriteResult::Written)
        return PackageBuildResult::Succeeded();
    return Failure("copy ProfStore.xml fail!", QStringLiteral("%1: %2").arg(qsStep, qsError),
                   written == WriteResult::Refused ? PackageBuildResult::Failure::BadInput
                                                   : PackageBuildResult::Failure::WorkFailed);
}

// The SHA-256 of the staged package, read through a descriptor of its own; empty when it cannot be read.
QString Sha256OfStaged(const QString& qsPath)
{
    const CScopedFd file(::open(QFile::encodeName(qsPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.IsValid() ? QString::fromLatin1(CDigest::Sha256HexOfFile(file.Get())) : QString();
}

// Removes a folder when the build ends, on every path, through RemoveTree: links are
// removed and never followed, read-only folders opened up.
class CRemovedAtEnd
{
public:
    explicit CRemovedAtEnd(QString qsPath)
        : m_qsPath(std::move(qsPath))
    {}
    ~CRemovedAtEnd()
    {
        if (!RemoveTree(m_qsPath))
            qCDebug(lcPackage) << "qsUnPkgFile remove fail!";
    }
    CRemovedAtEnd(const CRemovedAtEnd&) = delete;
    CRemovedAtEnd& operator=(const CRemovedAtEnd&) = delete;

private:
    QString m_qsPath;
};

} // namespace

PackageBuildResult CPackageBuilder::Build(const PackageBuildRequest& request)
{
    if (!request.pData)
        return Failure("Build: no settings", QStringLiteral("there are no settings to build with"),
                       PackageBuildResult::Failure::BadInput);

    // The work folder lives in the private temporary folder, where nobody else can
    // plant a file or link, under a name of this build alone; it goes when the build ends.
    // The build holds it meanwhile, so that only folders of killed builds are taken
    // for leftovers and removed.
    const QString qsTempDir = PrivateTempDir();
    if (qsTempDir.isEmpty())
        return Failure("PrivateTempDir fail!", QStringLiteral("the private temporary folder is unusable"));
    RemoveLeftoverFolders(qsTempDir, QStringLiteral("build-"));
    CHeldFolder holdWork;
    QTemporaryDir work(qsTempDir + QStringLiteral("/build-XXXXXX"));
    if (!work.isValid()) {
        qCWarning(lcPackage).noquote() << "cannot make a work folder in" << qsTempDir << ":" << work.errorString();
        return Failure("qsUnPkgFile exist and remove fail!",
                       QStringLiteral("cannot make a work folder in %1: %2").arg(qsTempDir, work.errorString()));
    }
    work.setAutoRemove(false);
    holdWork.Hold(work.path());
    const CRemovedAtEnd removeWork(work.path());
    const QString qsUnPkgFile = work.filePath(QFileInfo(request.qsInputPackage).fileName());
    const QString qsSettingsFile = work.filePath(kSettingsFile);

    const auto report = [&request](PackageBuildStep step, bool bFinished) {
        if (request.progress)
            request.progress(step, bFinished);
    };

    const bool bPassThrough = request.method == PackageBuildRequest::Method::PassThrough;
    CPassThroughPackage passThrough;
    report(PackageBuildStep::Expanding, false);
    PackageBuildResult result = bPassThrough ? passThrough.Unpack(request.qsInputPackage, qsUnPkgFile)
                                             : CPackageTools::ExpandPkg(request.qsInputPackage, qsUnPkgFile);
    if (!result.bOk)
        return Failure("ExpandPkg fail!", result.qsReason, result.failure);
    report(PackageBuildStep::Expanding, true);

    const QString qsPkgPath = qsUnPkgFile + QLatin1Char('/') + request.edition.ProductPackage();
    qCDebug(lcPackage).noquote() << "qsUnPkgFile_pkg: " << qsPkgPath;

    result = CPackageEdits::Customize(qsPkgPath, request.edition, *request.pData, qsSettingsFile);
    if (!result.bOk)
        return result;

    // Flattened into a hidden folder beside the output and moved over it only when
    // complete, so an existing output package is replaced only by a whole one. The
    // settings copy is written first: a failure before the move changes nothing.
    const QFileInfo output(request.qsOutputPackage);
    RemoveLeftoverFolders(output.absolutePath(), QStringLiteral(".orvex-package-"));
    CHeldFolder holdStaging;
    QTemporaryDir staging(output.absolutePath() + QStringLiteral("/.orvex-package-XXXXXX"));
    if (!staging.isValid()) {
        qCWarning(lcPackage).noquote() << "cannot make a staging folder beside" << request.qsOutputPackage << ":"
                                       << staging.errorString();
        return Failure("staging folder fail!",
                       QStringLiteral("cannot write beside the output package: %1").arg(staging.errorString()));
    }
    holdStaging.Hold(staging.path());
    // A package to sign is flattened under a name of its own; the signed copy takes the output's.
    const bool bSign = !request.qsSignIdentity.isEmpty();
    const QString qsStaged = staging.filePath(output.fileName());
    const QString qsFlattened = bSign ? staging.filePath(QStringLiteral("unsigned-") + output.fileName()) : qsStaged;
    report(PackageBuildStep::Flattening, false);
    // Passed through, the package is written in file order and its SHA-256 taken as it is written.
    QString qsWrittenSha256;
    if (bPassThrough) {
        result = passThrough.Write(request.edition.ProductPackage(), qsFlattened);
        qsWrittenSha256 = result.qsSha256;
    } else {
        result = CPackageTools::FlattenUnPkg(qsUnPkgFile, qsFlattened);
    }
    if (!result.bOk)
        return Failure("FlattenUnPkg fail!", result.qsReason, result.failure);
    report(PackageBuildStep::Flattening, true);
    if (bSign) {
        report(PackageBuildStep::Signing, false);
        result = CPackageSigning::SignCopy(qsFlattened, qsStaged, request.qsSignIdentity, request.pSignature,
                                           request.timestamp);
        if (!result.bOk)
            return Failure("SignCopy fail!", result.qsReason, result.failure);
        report(PackageBuildStep::Signing, true);
    }
    if (!request.qsSettingsCopy.isEmpty()) {
        result = CopySettingsFile(qsSettingsFile, request.qsSettingsCopy);
        if (!result.bOk)
            return result;
    }
    // What is reported is what is put in place: the staged file, in a folder of this build alone.
    // A signed copy is another file than the one written: it is read once more.
    QString qsSha256 = bSign ? QString() : qsWrittenSha256;
    if (request.bReportSha256 && qsSha256.isEmpty()) {
        qsSha256 = Sha256OfStaged(qsStaged);
        if (qsSha256.isEmpty())
            return Failure("Sha256OfStaged fail!", QStringLiteral("cannot read the built package %1").arg(qsStaged));
    }
    // An output that already has these bytes keeps its file (and its time); the staged
    // copy goes with the staging folder.
    const bool bChanged = !FilesHaveSameContent(qsStaged, request.qsOutputPackage);
    QString qsError;
    const WriteResult replaced =
        bChanged ? ReplaceFile(qsStaged, request.qsOutputPackage, &qsError) : WriteResult::Written;
    if (replaced == WriteResult::Refused)
        return Failure("ReplaceFile refused!", qsError, PackageBuildResult::Failure::BadInput);
    if (replaced != WriteResult::Written)
        return Failure("ReplaceFile fail!", QStringLiteral("the output package cannot be replaced: %1").arg(qsError));
    PackageBuildResult built = PackageBuildResult::Succeeded(bChanged);
    built.qsSha256 = qsSha256;
    return built;
}
