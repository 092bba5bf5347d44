#include "app/DlgCustomizationTool_v2.h"

#include "common/dlg_sign.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/CWaitingIndicator.h"
#include "package/CPackageBuilder.h"
#include "package/CPackageSigning.h"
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

    ReloadEditorXmlData();

    const QString qsOldPkg = m_qsPkgPath;
    StartWorker([this, qsOldPkg, qsNewPkg, qsXmlPath]() { Process(this, qsOldPkg, qsNewPkg, qsXmlPath); },
                [this, qsNewPkg, qsXmlPath]() { OnPackageBuilt(qsNewPkg, qsXmlPath); });
}

// Disables the window, turns the indicator and runs work on a new worker thread;
// finished runs on the window's thread when it ends, with the window enabled again.
void DlgCustomizationTool_v2::StartWorker(std::function<void()> work, std::function<void()> finished)
{
    setEnabled(false);
    if (m_pWaiting)
        m_pWaiting->start();
    if (m_pWorkThread) {
        m_pWorkThread->wait();
        m_pWorkThread->deleteLater();
    }
    m_pWorkThread = QThread::create(std::move(work));
    connect(m_pWorkThread, &QThread::finished, this, [this, finished]() {
        if (m_pWaiting)
            m_pWaiting->stop();
        setEnabled(true);
        finished();
    });
    m_pWorkThread->start();
}

void DlgCustomizationTool_v2::OnPackageBuilt(const QString& qsNewPkg, const QString& qsXmlPath)
{
    if (m_bBuildFailed == 0)
        OfferPackageSigning(qsNewPkg, qsXmlPath);
    else
        CPrompts::ShowResult(this, QMessageBox::Warning, tr("Failed to create package. Please try again."));
}

void DlgCustomizationTool_v2::OfferPackageSigning(const QString& qsNewPkg, const QString& qsXmlPath)
{
    // Without the signing tools, or with no identity to offer or to explain, the
    // package stays as built.
    const QString qsMissing = MissingTool({Tool::Security, Tool::Productsign});
    if (!qsMissing.isEmpty()) {
        CPrompts::ShowResult(this, QMessageBox::Warning,
                             (qsXmlPath.isEmpty() ? tr("The output package has been created, but it cannot be signed.")
                                                  : tr("The output package and configure file have been created, but "
                                                       "the package cannot be signed.")) +
                                 QLatin1Char(' ') + qsMissing);
        return;
    }
    const CSignIdentities identities = CPackageSigning::ListIdentities();
    if (identities.Offered().isEmpty() && identities.Skipped().isEmpty()) {
        ShowPackageCreated(qsXmlPath, false);
        return;
    }

    dlg_sign dialog(identities, tr("Signing Package"),
                    tr("Signing a package shows who made it and that it has not been changed since; many ways of "
                       "deploying packages accept only signed ones. The package is replaced by its signed copy only "
                       "when the signature verifies."),
                    this);
    dialog.OfferTimestamp(PackageTimestamp::Saved());
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted) {
        ShowPackageCreated(qsXmlPath, false);
        return;
    }
    const QString qsIdentity = dialog.ChosenIdentity();
    const PackageTimestamp timestamp = dialog.ChosenTimestamp();
    timestamp.Save();
    StartWorker([this, qsNewPkg, qsIdentity,
                 timestamp]() { m_signResult = CPackageSigning::Sign(qsNewPkg, qsIdentity, nullptr, timestamp); },
                [this, qsXmlPath]() { OnPackageSigned(qsXmlPath); });
}

void DlgCustomizationTool_v2::OnPackageSigned(const QString& qsXmlPath)
{
    if (m_signResult.bOk) {
        ShowPackageCreated(qsXmlPath, true);
        return;
    }
    CPrompts::ShowResult(this, QMessageBox::Warning,
                         tr("The output package has been created, but it could not be signed: %1. It is kept unsigned.")
                             .arg(m_signResult.qsReason));
}

void DlgCustomizationTool_v2::ShowPackageCreated(const QString& qsXmlPath, bool bSigned)
{
    QString qsSentence;
    if (bSigned)
        qsSentence = qsXmlPath.isEmpty()
                         ? tr("The output package has been created and signed successfully.")
                         : tr("The output package and configure file have been created successfully; the package "
                              "is signed.");
    else
        qsSentence = qsXmlPath.isEmpty() ? tr("The output package has been created successfully.")
                                         : tr("The output package and configure file have been created successfully.");
    CPrompts::ShowResult(this, QMessageBox::Information, qsSentence);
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
