#include "profile/CProfileGenerator.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "profile/SecurityCommand.h"

#include <QFile>

namespace {

CommandResult RunFindIdentity()
{
    return RunSecurity(
        {QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")});
}

// Replaces the file at qsPath with the content of qsSignedPath through a
// temporary file beside it, so a failed write leaves the profile as it was.
bool ReplaceWithSigned(const QString& qsPath, const QString& qsSignedPath, QString& qsError)
{
    QFile signedFile(qsSignedPath);
    if (!signedFile.open(QIODevice::ReadOnly)) {
        qsError = signedFile.errorString();
        return false;
    }
    const QByteArray baSigned = signedFile.readAll();
    if (signedFile.error() != QFileDevice::NoError) {
        qsError = signedFile.errorString();
        return false;
    }

    return WriteFileAtomically(qsPath, baSigned, &qsError) == WriteResult::Written;
}

} // namespace

CSignIdentities CProfileGenerator::ListSignIdentities()
{
    const CommandResult result = RunFindIdentity();
    if (!result.bSuccess) {
        qCWarning(lcProfile) << "Failed to retrieve sign IDs.";
        return CSignIdentities();
    }
    const CSignIdentities identities = CSignIdentities::Parse(result.baStdOut, result.baStdErr);
    for (const QString& qsSkipped : identities.Skipped())
        qCDebug(lcProfile).noquote() << "Identity not offered for signing:" << qsSkipped;
    return identities;
}

QStringList CProfileGenerator::GetSignIDs()
{
    QStringList qslSignIDs;
    for (const CSignIdentities::Identity& identity : ListSignIdentities().Offered())
        qslSignIDs << identity.m_qsName;
    return qslSignIDs;
}

bool CProfileGenerator::SignProfile(const QString& path, const QString& signID)
{
    if (path.isEmpty() || signID.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath or signID.";
        return false;
    }

    // cms -S finds its signer by name alone (its -Z takes a subject key ID, which
    // find-identity does not print), so with two identities of one name, such as
    // a renewed certificate beside the old one, it could sign with either.
    const CommandResult listing = RunFindIdentity();
    if (!listing.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile: cannot list the signing identities:"
                                       << FailureText(listing);
        return false;
    }
    const int nSameName = CSignIdentities::Parse(listing.baStdOut, listing.baStdErr).CountNamed(signID);
    if (nSameName > 1) {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("Failed to sign profile: %1 identities are named \"%2\", and the security tool "
                              "picks the signer by name; remove the ones not to be used from the keychain")
                   .arg(nSameName)
                   .arg(signID);
        return false;
    }

    // security cms truncates its output before it reads its input, so signing
    // with the profile as both would destroy it. The signed message goes to a
    // temporary file in the private folder and replaces the profile only after
    // its signature verifies.
    QString qsError;
    const QString qsPrivateDir = PrivateTempDir(&qsError);
    if (qsPrivateDir.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
        return false;
    }
    // In a work folder, so that what a killed run left (its own or the security tool's
    // file) is removed by a later one.
    const CWorkFolder work(qsPrivateDir, QStringLiteral("sign-"));
    if (!work.IsValid()) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << work.ErrorString();
        return false;
    }
    const QString qsSigned = work.FilePath(QStringLiteral("signed.mobileconfig"));

    const CommandResult result = RunSecurity({QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"), signID,
                                              QStringLiteral("-i"), path, QStringLiteral("-o"), qsSigned});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << FailureText(result);
        return false;
    }

    if (!CheckProfileSign(qsSigned)) {
        qCWarning(lcProfile) << "Profile signing failed.";
        return false;
    }

    if (!ReplaceWithSigned(path, qsSigned, qsError)) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
        return false;
    }

    qCDebug(lcProfile) << "Profile signed successfully.";
    return true;
}

bool CProfileGenerator::CheckProfileSign(const QString& path)
{
    if (path.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath.";
        return false;
    }

    const CommandResult result = RunSecurity({QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), path});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Profile is not signed or invalid:" << FailureText(result);
        return false;
    }
    return true;
}
