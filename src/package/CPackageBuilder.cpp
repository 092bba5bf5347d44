#include "package/CPackageBuilder.h"

#include "package/CPackageCommands.h"
#include "package/CPackageEdits.h"
#include "package/CPassThroughPackage.h"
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

namespace {

PackageBuildResult Failure(const char* pszDebugLine, const QString& qsReason,
                           PackageBuildResult::Failure failure = PackageBuildResult::Failure::WorkFailed)
{
    qCDebug(lcPackage) << pszDebugLine;
    return PackageBuildResult{false, failure, qsReason};
}

// A failed edit: the step in words, then the edit's own reason; its kind stays.
PackageBuildResult StepFailed(const char* pszDebugLine, const QString& qsStep, const PackageBuildResult& result)
{
    return Failure(pszDebugLine, QStringLiteral("%1: %2").arg(qsStep, result.qsReason), result.failure);
}

// The one preference entry the build puts into the plistValue list.
const QString kLoginPath = QStringLiteral("iManage10/loginMethod");
const QString kLoginKey = QStringLiteral("UseOAuth2");
const QString kLoginValue = QStringLiteral("1");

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
    explicit CRemovedAtEnd(const QString& qsPath)
        : m_qsPath(qsPath)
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
        return Failure("qsUnPkgFile exist and remove fail!",
                       QStringLiteral("the private temporary folder is unusable"));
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
    const QString qsSettingsFile = work.filePath(QStringLiteral("ProfStore.xml"));

    const auto report = [&request](PackageBuildStep step, bool bFinished) {
        if (request.progress)
            request.progress(step, bFinished);
    };

    const bool bPassThrough = request.method == PackageBuildRequest::Method::PassThrough;
    CPassThroughPackage passThrough;
    report(PackageBuildStep::Expanding, false);
    if (bPassThrough) {
        const PackageBuildResult unpacked = passThrough.Unpack(request.qsInputPackage, qsUnPkgFile);
        if (!unpacked.bOk)
            return Failure("ExpandPkg fail!", unpacked.qsReason, unpacked.failure);
    } else if (!CPackageCommands::ExpandPkg(request.qsInputPackage, qsUnPkgFile)) {
        return Failure("ExpandPkg fail!", QStringLiteral("the package cannot be expanded"),
                       PackageBuildResult::Failure::BadInput);
    }
    report(PackageBuildStep::Expanding, true);

    const QString qsPkgPath = qsUnPkgFile + QLatin1Char('/') + ProductPackageName(request.bIsEditor);
    qCDebug(lcPackage).noquote() << "qsUnPkgFile_pkg: " << qsPkgPath;

    const EditorXmlData& data = *request.pData;
    // A package this tool customized before goes back to the vendor's state first, so
    // the new settings replace the old ones as a whole.
    PackageBuildResult result = CPackageEdits::UndoCustomization(
        qsPkgPath, request.bIsEditor, {CPackageEdits::RegistryEntry(kLoginPath, kLoginKey, kLoginValue)});
    if (!result.bOk)
        return Failure("UndoCustomization fail!", result.qsReason, result.failure);
    result = CPackageEdits::ConfigfileToPkg(qsPkgPath, request.bIsEditor, data, qsSettingsFile);
    if (!result.bOk)
        return StepFailed("EditorXmlConfigfileToPkg fail!",
                          QStringLiteral("the settings file cannot be added to the package"), result);
    if (data.m_bSetAsDefaultViewer) {
        result = CPackageEdits::SetDefaultPDF(qsPkgPath);
        if (!result.bOk)
            return StepFailed("SetDefaultPDF fail!", QStringLiteral("duti cannot be added to the package"), result);
    }
    if (data.m_bIManageUseOAuth2) {
        result = CPackageEdits::RegistryToPkg(kLoginPath, kLoginKey, kLoginValue, qsPkgPath, request.bIsEditor);
        if (!result.bOk)
            return StepFailed("set iManageLogin fail!", QStringLiteral("the iManage login method cannot be set"),
                              result);
    }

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
        return Failure("FlattenUnPkg fail!", QStringLiteral("cannot write beside the output package"));
    }
    holdStaging.Hold(staging.path());
    const QString qsStaged = staging.filePath(output.fileName());
    report(PackageBuildStep::Flattening, false);
    PackageBuildResult written = PackageBuildResult::Succeeded();
    if (bPassThrough) {
        written = passThrough.Write(ProductPackageName(request.bIsEditor), qsStaged);
        if (!written.bOk)
            return Failure("FlattenUnPkg fail!", written.qsReason, written.failure);
    } else if (!CPackageCommands::FlattenUnPkg(qsUnPkgFile, qsStaged)) {
        return Failure("FlattenUnPkg fail!", QStringLiteral("the package cannot be flattened"));
    }
    report(PackageBuildStep::Flattening, true);
    if (!request.qsSettingsCopy.isEmpty() && !CopySettingsFile(qsSettingsFile, request.qsSettingsCopy))
        return Failure("copy ProfStore.xml fail!", QStringLiteral("the settings copy cannot be written"));
    // An output that already has these bytes keeps its file (and its time); the staged
    // copy goes with the staging folder.
    const bool bChanged = !FilesHaveSameContent(qsStaged, request.qsOutputPackage);
    if (bChanged && !ReplaceFile(qsStaged, request.qsOutputPackage))
        return Failure("FlattenUnPkg fail!", QStringLiteral("the output package cannot be replaced"));
    PackageBuildResult built = PackageBuildResult::Succeeded(bChanged);
    built.qsSha256 = written.qsSha256;
    return built;
}
