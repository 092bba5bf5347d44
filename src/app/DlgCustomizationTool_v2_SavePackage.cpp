/*
 * Builds a customized installer package from the input package and the window's settings, then
 * offers to sign the result. On_SavePackage checks the input, asks for the output paths, gathers
 * the settings and hands Process to a worker thread; control comes back on the window's thread in
 * OnPackageBuilt, which may start a second worker for the signature and end in OnPackageSigned.
 * The workers pass their outcome through the members m_bBuildFailed and m_signResult, which are
 * written before a thread finishes and read only afterwards. One worker runs at a time, with the
 * window disabled meanwhile.
 */
#include "app/DlgCustomizationTool_v2.h"

#include "common/dlg_sign.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/CWaitingIndicator.h"
#include "package/CPackageBuilder.h"
#include "package/CPackageSigning.h"
#include "platform/Interruption.h"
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
    // The comparison is case-sensitive, so App.PKG is proposed under its own name.
    if (!qsInput.endsWith(qsSuffix))
        return qsInput;
    return qsInput.left(qsInput.size() - qsSuffix.size()) + QStringLiteral("_Untitled") + qsSuffix;
}

} // namespace

// Everything that can be refused or cancelled comes before the settings are gathered and the
// worker starts, so an early return leaves no output behind.
void DlgCustomizationTool_v2::On_SavePackage()
{
    if (!ToolsAvailable({Tool::Shell, Tool::Installer, Tool::Pkgutil}))
        return;
    if (!CCommon::CheckPkg(m_qsPkgPath, m_bEditor)) {
        CPrompts::ShowResult(this, QMessageBox::Critical, tr("The input installer package is invalid."));
        qCDebug(lcPackage) << "CheckPkg fail!";
        return;
    }
    // The signature is checked again at each save, because the file at m_qsPkgPath can have
    // changed since the last check.
    if (!AcceptInputSignature())
        return;

    bool bKeepSettings = false;
    const QString qsNewPkg =
        CPrompts::GetSaveFileNameWithOption(this, proposedOutputPackage(m_qsPkgPath), tr("Package files (*.pkg)"),
                                            tr("Save config file for future modification"), &bKeepSettings);
    // An empty path means the dialog was cancelled.
    if (qsNewPkg.isEmpty() || !OutputReplaceable(qsNewPkg))
        return;
    CProfileGenerator::SyncLastOpenDirectory(qsNewPkg);

    QString qsXmlPath;
    if (bKeepSettings) {
        // The settings file goes beside the package under a fixed name: for /out/App_Untitled.pkg
        // it is /out/ProfStore.xml. The user is asked for another path only when that name is
        // taken.
        qsXmlPath = QFileInfo(qsNewPkg).absoluteDir().filePath(QStringLiteral("ProfStore.xml"));
        qCDebug(lcPackage).noquote() << "[debug]==== qsXmlPath : " << qsXmlPath;
        // exists() follows links and is false for a link whose target is gone, so the link itself
        // is tested as well.
        if (QFileInfo::exists(qsXmlPath) || QFileInfo(qsXmlPath).isSymLink()) {
            qsXmlPath = CPrompts::GetSaveFileName(this, qsXmlPath, tr("xml files (*.xml)"));
            if (!qsXmlPath.isEmpty())
                CProfileGenerator::SyncLastOpenDirectory(qsXmlPath);
        }
        // Cancelling the second dialog leaves qsXmlPath empty: the package is still built, just
        // without a settings file. A path that may not be replaced stops the whole save.
        if (!qsXmlPath.isEmpty() && !OutputReplaceable(qsXmlPath))
            return;
    }

    // This reads the controls, so it has to run here on the window's thread; the worker then works
    // from the gathered model alone.
    ReloadEditorXmlData();

    const QString qsOldPkg = m_qsPkgPath;
    // The paths are captured by value because this method returns while the worker is still
    // running.
    StartWorker([this, qsOldPkg, qsNewPkg, qsXmlPath]() { Process(this, qsOldPkg, qsNewPkg, qsXmlPath); },
                [this, qsNewPkg, qsXmlPath]() { OnPackageBuilt(qsNewPkg, qsXmlPath); });
}

// Returns true when the build may go on. A trusted signature passes silently, one that MayBuild
// rejects is refused without a choice, and anything between needs the user's consent, which is
// remembered in m_bUnverifiedAccepted.
bool DlgCustomizationTool_v2::AcceptInputSignature()
{
    const VendorSignature signature = VendorSignature::Check(m_qsPkgPath);
    // Consent holds for one verdict and one signer. If the user accepted an unsigned package and
    // the file now carries an expired signature, the verdict differs and the question is asked
    // again; an unchanged result keeps the earlier answer.
    if (signature.verdict != m_pkgSignature.verdict || signature.Signer() != m_pkgSignature.Signer())
        m_bUnverifiedAccepted = false;
    // Stored only after the comparison above, which needs the previous result.
    m_pkgSignature = signature;
    UpdateStatusLine();
    if (!signature.MayBuild()) {
        CPrompts::ShowResult(this, QMessageBox::Critical, SignatureRefusal(m_qsPkgPath, signature));
        return false;
    }
    if (signature.verdict == VendorSignature::Verdict::Trusted || m_bUnverifiedAccepted)
        return true;

    const QString qsName = QFileInfo(m_qsPkgPath).fileName();
    QString qsQuestion;
    if (signature.verdict == VendorSignature::Verdict::Unsigned)
        qsQuestion = tr("The package \"%1\" is not signed: nothing shows who made it or that it has not been changed.")
                         .arg(qsName);
    else if (signature.signature.status == PackageSignature::Status::Expired)
        qsQuestion = tr(R"(The package "%1" is signed by "%2", but a certificate of its signature has expired.)")
                         .arg(qsName, signature.Signer());
    else
        qsQuestion = tr("The package \"%1\" is signed by \"%2\", but its certificate chain does not end at a root "
                        "this computer trusts.")
                         .arg(qsName, signature.Signer());
    const int nAnswer = CPrompts::Ask(
        this, QMessageBox::Warning, qsQuestion + QLatin1Char(' ') + tr("Build the customized package from it anyway?"),
        {tr("Build Anyway"), tr("Cancel")}, 1);
    // The answer is the index of the button: 0 is Build Anyway, and any other value counts as a
    // refusal.
    m_bUnverifiedAccepted = nAnswer == 0;
    return m_bUnverifiedAccepted;
}

// Disables the window, turns the indicator and runs work on a new worker thread;
// finished runs on the window's thread when it ends, with the window enabled again.
void DlgCustomizationTool_v2::StartWorker(std::function<void()> work, std::function<void()> finished)
{
    // Keeps the user from changing settings or starting another save while the worker reads the
    // model.
    setEnabled(false);
    if (m_pWaiting)
        m_pWaiting->start();
    // Signing is started from the finished handler of the build thread. That signal is emitted
    // just before the thread really ends, so wait() covers the short rest; deleting a QThread that
    // still runs would abort the program.
    if (m_pWorkThread) {
        m_pWorkThread->wait();
        m_pWorkThread->deleteLater();
    }
    m_pWorkThread = QThread::create(std::move(work));
    // Passing this as context makes Qt queue the call to the window's thread. Without it the
    // lambda would run on the worker thread, where widgets must not be touched.
    connect(m_pWorkThread, &QThread::finished, this, [this, finished]() {
        if (m_pWaiting)
            m_pWaiting->stop();
        setEnabled(true);
        // Stopped because the window was closed: there is nobody to tell.
        if (!IsInterrupted())
            finished();
    });
    m_pWorkThread->start();
}

void DlgCustomizationTool_v2::closeEvent(QCloseEvent* event)
{
    // Only asks the worker to stop. The finished handler in StartWorker then sees the interruption
    // and skips the result messages.
    if (m_pWorkThread && m_pWorkThread->isRunning())
        RequestInterruption();
    QDialog::closeEvent(event);
}

void DlgCustomizationTool_v2::OnPackageBuilt(const QString& qsNewPkg, const QString& qsXmlPath)
{
    // Zero means success; Process sets the value on the worker thread before it ends.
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
    // The package is already built at this point, so a missing tool is a warning that still names
    // the files created.
    if (!qsMissing.isEmpty()) {
        ShowPackageResult(QMessageBox::Warning,
                          (qsXmlPath.isEmpty() ? tr("The output package has been created, but it cannot be signed.")
                                               : tr("The output package and configure file have been created, but "
                                                    "the package cannot be signed.")) +
                              QLatin1Char(' ') + qsMissing,
                          qsNewPkg, qsXmlPath);
        return;
    }
    const CSignIdentities identities = CPackageSigning::ListIdentities();
    // Skipped identities alone are enough to open the dialog.
    if (identities.Offered().isEmpty() && identities.Skipped().isEmpty()) {
        ShowPackageCreated(qsNewPkg, qsXmlPath, false);
        return;
    }

    dlg_sign dialog(identities, tr("Signing Package"),
                    tr("Signing a package shows who made it and that it has not been changed since; many ways of "
                       "deploying packages accept only signed ones. The package is replaced by its signed copy only "
                       "when the signature verifies."),
                    this);
    dialog.OfferTimestamp(PackageTimestamp::Saved());
    dialog.setModal(true);
    // Declining to sign is no failure: the unsigned package is reported as created.
    if (dialog.exec() != QDialog::Accepted) {
        ShowPackageCreated(qsNewPkg, qsXmlPath, false);
        return;
    }
    const QString qsIdentity = dialog.ChosenIdentity();
    const PackageTimestamp timestamp = dialog.ChosenTimestamp();
    // Saved only once the dialog is accepted, so a cancelled dialog does not change what
    // PackageTimestamp::Saved() proposes next time.
    timestamp.Save();
    // Identity and timestamp are copied into the lambda, since the dialog is destroyed when this
    // method returns, while signing is still under way.
    StartWorker([this, qsNewPkg, qsIdentity,
                 timestamp]() { m_signResult = CPackageSigning::Sign(qsNewPkg, qsIdentity, nullptr, timestamp); },
                [this, qsNewPkg, qsXmlPath]() { OnPackageSigned(qsNewPkg, qsXmlPath); });
}

void DlgCustomizationTool_v2::OnPackageSigned(const QString& qsNewPkg, const QString& qsXmlPath)
{
    // Both outcomes leave a package at qsNewPkg; only the message and its icon differ.
    if (m_signResult.bOk) {
        ShowPackageCreated(qsNewPkg, qsXmlPath, true);
        return;
    }
    ShowPackageResult(QMessageBox::Warning,
                      tr("The output package has been created, but it could not be signed: %1. It is kept unsigned.")
                          .arg(m_signResult.qsReason),
                      qsNewPkg, qsXmlPath);
}

void DlgCustomizationTool_v2::ShowPackageResult(QMessageBox::Icon icon, const QString& qsSentence,
                                                const QString& qsNewPkg, const QString& qsXmlPath)
{
    // An empty qsXmlPath means that no settings file was asked for, so only the package is listed.
    QStringList qslFiles{qsNewPkg};
    if (!qsXmlPath.isEmpty())
        qslFiles << qsXmlPath;
    CPrompts::ShowFileResult(this, icon, qsSentence, qslFiles);
}

void DlgCustomizationTool_v2::ShowPackageCreated(const QString& qsNewPkg, const QString& qsXmlPath, bool bSigned)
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
    ShowPackageResult(QMessageBox::Information, qsSentence, qsNewPkg, qsXmlPath);
}

// Runs on the worker thread and must not touch widgets or show prompts. On_SavePackage passes the
// window itself as pCustom, so pCustom and this are the same object here.
void DlgCustomizationTool_v2::Process(DlgCustomizationTool_v2* pCustom, QString qsOldPkg, QString qsNewPkg,
                                      const QString& qsXmlPath)
{
    PackageBuildRequest request;
    request.qsInputPackage = qsOldPkg;
    request.qsOutputPackage = qsNewPkg;
    request.qsSettingsCopy = qsXmlPath;
    request.edition = Edition::FromIsEditor(pCustom->m_bEditor);
    // The model is passed by pointer, not copied, so it must stay unchanged until Build returns.
    request.pData = m_pEditorXmlData;
    const PackageBuildResult result = CPackageBuilder::Build(request);
    if (!result.bOk)
        qCWarning(lcPackage).noquote() << "The package build failed:" << result.qsReason;
    // The detailed reason goes to the log only; OnPackageBuilt sees just this 0 or 1 and shows a
    // general message.
    pCustom->m_bBuildFailed = result.bOk ? 0 : 1;
}
