/*
 * Writes the window's settings as a configuration profile to a path the user picks, then offers to
 * sign it. The identifier is settled first, the settings are gathered next, and only then is the
 * file created; signing works on the file already written. All of it runs on the window's thread,
 * without the worker that package builds use. Once the file exists, no later step removes it: a
 * missing tool, a lack of identities or a cancelled dialog leaves it as written.
 */
#include "app/DlgCustomizationTool_v2.h"

#include "common/dlg_sign_profile.h"
#include "common/prompts/CPrompts.h"
#include "platform/LogCategories.h"
#include "profile/CProfileGenerator.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

void DlgCustomizationTool_v2::On_SaveProfile()
{
    const QString qsProposed = CProfileGenerator::GetLastOpenDirectory() + QLatin1Char('/') +
                               Edition::FromIsEditor(m_bEditor).DisplayName() + QStringLiteral(".mobileconfig");
    const QString qsPath = CPrompts::GetSaveFileName(this, qsProposed, tr("profile (*.mobileconfig)"));
    if (qsPath.isEmpty() || !OutputReplaceable(qsPath))
        return;
    CProfileGenerator::SyncLastOpenDirectory(qsPath);

    const QString qsFailed = tr("Failed to create configure profile. Please try again.");
    // A reference into the model, so an identifier chosen below is what CreateProfile later
    // receives.
    EditorXmlProfileInfo& profileInfo = m_pEditorXmlData->m_profileInfo;

    // The profile installed on this machine decides under which identifier the new one installs.
    QString qsSystemUUID;
    const QString qsSystemIdentifier = CProfileGenerator::GetSysProfileIdentifier(qsSystemUUID, m_bEditor);
    // An empty system identifier or one equal to the model's raises no question, and the model
    // keeps its identity.
    if (!qsSystemIdentifier.isEmpty() && qsSystemIdentifier != profileInfo.m_qsIdentifier) {
        const QString qsQuestion =
            QStringLiteral("<p style=\"margin: 5px 10px 10px 10px; font-family: 'SF Pro Text'; font-size: 13px;"
                           " font-style: normal; font-weight: 400; line-height: 20px;\">%1</p>")
                .arg(tr("The current profile identifier doesn't match the one in your system configuration. "
                        "This may cause errors. Which identifier would you like to use?"));
        // The values are the positions of the buttons in the list given to Ask: 0 for Keep System,
        // 1 for Use Current. Reordering one without the other would swap the answers.
        enum
        {
            KeepSystem,
            UseCurrent
        };
        const int nAnswer =
            CPrompts::Ask(this, QMessageBox::Warning, qsQuestion, {tr("Keep System"), tr("Use Current")}, UseCurrent);
        if (nAnswer == KeepSystem) {
            // Identifier and UUID are taken over together, because elsewhere the identifier is
            // generated from the UUID; replacing only one would leave a mixed pair.
            profileInfo.m_qsIdentifier = qsSystemIdentifier;
            profileInfo.m_qsUUID = qsSystemUUID;
            qCDebug(lcProfile).noquote() << QStringLiteral(
                                                "[debug] ==== follow system ProfileIdentifier:%1, ProfileUUID:%2.")
                                                .arg(profileInfo.m_qsIdentifier, profileInfo.m_qsUUID);
        } else if (nAnswer == UseCurrent) {
            // Generated afresh from the model's own UUID, so the identifier held until now is
            // replaced even under Use Current.
            profileInfo.m_qsIdentifier = CProfileGenerator::GenPayloadIdentifier(profileInfo.m_qsUUID);
            qCDebug(lcProfile).noquote() << QStringLiteral(
                                                "[debug] ==== generate ProfileIdentifier:%1, ProfileUUID:%2.")
                                                .arg(profileInfo.m_qsIdentifier, profileInfo.m_qsUUID);
        } else {
            // Any answer other than the two buttons ends the save before a file is written.
            CPrompts::ShowResult(this, QMessageBox::Warning, qsFailed);
            return;
        }
    }

    // Must follow the choice above: gathering generates an identifier only when the model has
    // none, so a chosen one is not generated over.
    ReloadEditorXmlData();

    if (!CProfileGenerator::CreateProfile(*m_pEditorXmlData, qsPath, m_bEditor)) {
        CPrompts::ShowResult(this, QMessageBox::Warning, qsFailed);
        return;
    }

    // Checked only after the profile is written, since the tool is needed for signing and not for
    // creating it.
    const QString qsMissing = MissingTool({Tool::Security});
    if (!qsMissing.isEmpty()) {
        CPrompts::ShowFileResult(this, QMessageBox::Warning,
                                 tr("The configure profile has been created, but it cannot be signed.") +
                                     QLatin1Char(' ') + qsMissing,
                                 {qsPath});
        return;
    }
    // With identities left out the dialog opens even when none is offered, so that
    // it can say why.
    const CSignIdentities identities = CProfileGenerator::ListSignIdentities();
    if (identities.Offered().isEmpty() && identities.Skipped().isEmpty()) {
        CPrompts::ShowFileResult(this, QMessageBox::Information,
                                 tr("The configure profile has been created successfully."), {qsPath});
        return;
    }

    dlg_sign_profile dialog(qsPath, identities, this);
    dialog.setModal(true);
    // Cancelling ends without a message; the unsigned profile stays at qsPath.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Either way the profile is there, signed or as it was written.
    CPrompts::ShowFileResult(this, QMessageBox::Information,
                             dialog.IsSignedSuccess() ? tr("File signed successfully!")
                                                      : tr("Failed to sign the file, please try again."),
                             {qsPath});
}
