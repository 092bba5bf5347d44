#include "app/DlgCustomizationTool_v2.h"

#include "common/prompts/CPrompts.h"
#include "common/widgets/CWaitingIndicator.h"
#include "package/PackageLayout.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

// App.pkg is proposed as App_Untitled.pkg; other names unchanged.
QString proposedOutputPackage(const QString& qsInput)
{
    const QString qsSuffix = QStringLiteral(".pkg");
    if (!qsInput.endsWith(qsSuffix))
        return qsInput;
    return qsInput.left(qsInput.size() - qsSuffix.size()) + QStringLiteral("_Untitled") + qsSuffix;
}

// Copies the written settings file next to the output, through a temporary file.
bool copySettingsFile(const QString& qsFrom, const QString& qsTo)
{
    QFile source(qsFrom);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcPackage).noquote() << "cannot read" << qsFrom << ":" << source.errorString();
        return false;
    }
    return WriteFileAtomically(qsTo, source.readAll()) == WriteResult::Written;
}

} // namespace

void DlgCustomizationTool_v2::On_SavePackage()
{
    if (!ToolsAvailable({Tool::Shell, Tool::Installer, Tool::Pkgutil}))
        return;
    if (!CCommon::CheckPkg(m_qsPkgPath, m_bEditor)) {
        CPrompts::ShowResult(this, QMessageBox::Critical, tr("The input installer package is invalid."));
        qCDebug(lcPackage) << "CheckPkg fail!";
        return;
    }

    bool bKeepSettings = false;
    const QString qsNewPkg =
        CPrompts::GetSaveFileNameWithOption(this, proposedOutputPackage(m_qsPkgPath), tr("Package files (*.pkg)"),
                                            tr("Save config file for future modification"), &bKeepSettings);
    if (qsNewPkg.isEmpty())
        return;
    CProfileGenerator::SyncLastOpenDirectory(qsNewPkg);

    QString qsXmlPath;
    if (bKeepSettings) {
        qsXmlPath = QFileInfo(qsNewPkg).absoluteDir().filePath(QStringLiteral("ProfStore.xml"));
        qCDebug(lcPackage).noquote() << "[debug]==== qsXmlPath : " << qsXmlPath;
        if (QFileInfo::exists(qsXmlPath)) {
            qsXmlPath = CPrompts::GetSaveFileName(this, qsXmlPath, tr("xml files (*.xml)"));
            if (!qsXmlPath.isEmpty())
                CProfileGenerator::SyncLastOpenDirectory(qsXmlPath);
        }
    }

    setEnabled(false);
    if (m_pWaiting)
        m_pWaiting->start();

    ReloadEditorXmlData();

    if (m_pWorkThread) {
        m_pWorkThread->wait();
        delete m_pWorkThread;
    }
    const QString qsOldPkg = m_qsPkgPath;
    m_pWorkThread =
        QThread::create([this, qsOldPkg, qsNewPkg, qsXmlPath]() { Process(this, qsOldPkg, qsNewPkg, qsXmlPath); });
    connect(m_pWorkThread, &QThread::finished, this, [this, qsXmlPath]() { OnPackageBuilt(qsXmlPath); });
    m_pWorkThread->start();
}

void DlgCustomizationTool_v2::OnPackageBuilt(const QString& qsXmlPath)
{
    if (m_pWaiting)
        m_pWaiting->stop();
    setEnabled(true);

    if (m_bBuildFailed == 0) {
        CPrompts::ShowResult(this, QMessageBox::Information,
                             qsXmlPath.isEmpty()
                                 ? tr("The output package has been created successfully.")
                                 : tr("The output package and configure file have been created successfully."));
    } else {
        CPrompts::ShowResult(this, QMessageBox::Warning, tr("Failed to create package. Please try again."));
    }
}

void DlgCustomizationTool_v2::Process(DlgCustomizationTool_v2* pCustom, QString qsOldPkg, QString qsNewPkg,
                                      const QString& qsXmlPath)
{
    pCustom->m_bBuildFailed = 1;
    const bool bIsEditor = pCustom->m_bEditor;

    // The unpack folder lives in the private temporary folder, where nobody else can
    // plant a file or link under the predictable name.
    const QString qsTempDir = PrivateTempDir();
    if (qsTempDir.isEmpty()) {
        qCDebug(lcPackage) << "qsUnPkgFile exist and remove fail!";
        return;
    }
    const QString qsUnPkgFile = qsTempDir + QLatin1Char('/') + QFileInfo(qsOldPkg).fileName();
    if (!RemoveTree(qsUnPkgFile)) {
        qCDebug(lcPackage) << "qsUnPkgFile exist and remove fail!";
        return;
    }

    if (!CCommon::ExpandPkg(qsOldPkg, qsUnPkgFile)) {
        qCDebug(lcPackage) << "ExpandPkg fail!";
        return;
    }

    const QString qsPkgPath = qsUnPkgFile + QLatin1Char('/') + ProductPackageName(bIsEditor);
    qCDebug(lcPackage).noquote() << "qsUnPkgFile_pkg: " << qsPkgPath;

    // The settings file is written in the private folder first; the copy the
    // administrator asked for replaces an older one only once the package is built.
    if (!CCommon::EditorXmlConfigfileToPkg(qsPkgPath, bIsEditor, QString())) {
        qCDebug(lcPackage) << "EditorXmlConfigfileToPkg fail!";
        return;
    }

    const EditorXmlData* pData = m_pEditorXmlData;
    if (pData->m_bSetAsDefaultViewer && !CCommon::SetDefaultPDF(qsPkgPath)) {
        qCDebug(lcPackage) << "SetDefaultPDF fail!";
        return;
    }

    if (pData->m_bIManageUseOAuth2 &&
        !CCommon::RegistryToPkg(QStringLiteral("iManage10/loginMethod"), QStringLiteral("UseOAuth2"),
                                QStringLiteral("1"), qsPkgPath, bIsEditor)) {
        qCDebug(lcPackage) << "set iManageLogin fail!";
        return;
    }

    // Flattened into a hidden folder beside the output and moved over it only when
    // complete, so an existing output package is replaced only by a whole one. The
    // settings copy is written first: a failure before the move changes nothing.
    const QFileInfo output(qsNewPkg);
    QTemporaryDir staging(output.absolutePath() + QStringLiteral("/.orvex-package-XXXXXX"));
    if (!staging.isValid()) {
        qCWarning(lcPackage).noquote() << "cannot make a staging folder beside" << qsNewPkg << ":"
                                       << staging.errorString();
        qCDebug(lcPackage) << "FlattenUnPkg fail!";
        return;
    }
    const QString qsStaged = staging.filePath(output.fileName());
    if (!CCommon::FlattenUnPkg(qsUnPkgFile, qsStaged)) {
        qCDebug(lcPackage) << "FlattenUnPkg fail!";
        return;
    }
    if (!qsXmlPath.isEmpty() && !copySettingsFile(qsTempDir + QStringLiteral("/ProfStore.xml"), qsXmlPath)) {
        qCDebug(lcPackage) << "copy ProfStore.xml fail!";
        return;
    }
    if (!ReplaceFile(qsStaged, qsNewPkg)) {
        qCDebug(lcPackage) << "FlattenUnPkg fail!";
        return;
    }

    if (!RemoveTree(qsUnPkgFile))
        qCDebug(lcPackage) << "qsUnPkgFile remove fail!";
    pCustom->m_bBuildFailed = 0;
}
