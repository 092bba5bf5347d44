#include "package/CPackageBuilder.h"

#include "package/CPackageEdits.h"
#include "package/CPackageTools.h"
#include "package/PackageLayout.h"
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

namespace {

PackageBuildResult Failure(const char* pszDebugLine, const QString& qsReason,
                           PackageBuildResult::Failure failure = PackageBuildResult::Failure::WorkFailed)
{
    qCDebug(lcPackage) << pszDebugLine;
    return PackageBuildResult{false, failure, qsReason};
}

// Copies the written settings file next to the output, through a temporary file.
bool CopySettingsFile(const QString& qsFrom, const QString& qsTo)
{
    QFile source(qsFrom);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcPackage).noquote() << "cannot read" << qsFrom << ":" << source.errorString();
        return false;
    }
    return WriteFileAtomically(qsTo, source.readAll()) == WriteResult::Written;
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
        return Failure("qsUnPkgFile exist and remove fail!", QStringLiteral("cannot make a work folder"));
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

    report(PackageBuildStep::Expanding, false);
    if (!CPackageTools::ExpandPkg(request.qsInputPackage, qsUnPkgFile))
        return Failure("ExpandPkg fail!", QStringLiteral("the package cannot be expanded"),
                       PackageBuildResult::Failure::BadInput);
    report(PackageBuildStep::Expanding, true);

    const QString qsPkgPath = qsUnPkgFile + QLatin1Char('/') + request.edition.ProductPackage();
    qCDebug(lcPackage).noquote() << "qsUnPkgFile_pkg: " << qsPkgPath;

    const PackageBuildResult result =
        CPackageEdits::Customize(qsPkgPath, request.edition, *request.pData, qsSettingsFile);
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
        return Failure("staging folder fail!", QStringLiteral("cannot write beside the output package"));
    }
    holdStaging.Hold(staging.path());
    const QString qsStaged = staging.filePath(output.fileName());
    report(PackageBuildStep::Flattening, false);
    if (!CPackageTools::FlattenUnPkg(qsUnPkgFile, qsStaged))
        return Failure("FlattenUnPkg fail!", QStringLiteral("the package cannot be flattened"));
    report(PackageBuildStep::Flattening, true);
    if (!request.qsSettingsCopy.isEmpty() && !CopySettingsFile(qsSettingsFile, request.qsSettingsCopy))
        return Failure("copy ProfStore.xml fail!", QStringLiteral("the settings copy cannot be written"));
    // An output that already has these bytes keeps its file (and its time); the staged
    // copy goes with the staging folder.
    const bool bChanged = !FilesHaveSameContent(qsStaged, request.qsOutputPackage);
    if (bChanged && !ReplaceFile(qsStaged, request.qsOutputPackage))
        return Failure("ReplaceFile fail!", QStringLiteral("the output package cannot be replaced"));
    return PackageBuildResult::Succeeded(bChanged);
}
