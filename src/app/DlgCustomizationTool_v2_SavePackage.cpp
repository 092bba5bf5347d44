#include "app/DlgCustomizationTool_v2.h"

#include "common/prompts/CPrompts.h"
#include "common/widgets/CWaitingIndicator.h"
#include "package/CPackageBuilder.h"
#include "platform/LogCategories.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    PackageBuildRequest request;
    request.qsInputPackage = qsOldPkg;
    request.qsOutputPackage = qsNewPkg;
    request.qsSettingsCopy = qsXmlPath;
    request.bIsEditor = pCustom->m_bEditor;
    request.pData = m_pEditorXmlData;
    const PackageBuildResult result = CPackageBuilder::Build(request);
    if (!result.bOk)
        qCWarning(lcPackage).noquote() << "The package build failed:" << result.qsReason;
    pCustom->m_bBuildFailed = result.bOk ? 0 : 1;
}
