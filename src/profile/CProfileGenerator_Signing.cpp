#include "profile/CProfileGenerator.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "profile/SecurityCommand.h"

#include <QFile>
#include <QTemporaryFile>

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
    const CommandResult listing = RunFindIdentity();
    if (!listing.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile: cannot list the signing identities:"
                                       << FailureText(listing);
        return false;
    }
    return SignProfile(path, signID, CSignIdentities::Parse(listing.baStdOut, listing.baStdErr));
}

bool CProfileGenerator::SignProfile(const QString& path, const QString& signID, const CSignIdentities& identities)
{
    if (path.isEmpty() || signID.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath or signID.";
        return false;
    }

    // cms -S finds its signer by name alone (its -Z takes a subject key ID, which
    // find-identity does not print), so with two identities of one name, such as
    // a renewed certificate beside the old one, it could sign with either.
    const int nSameName = identities.CountNamed(signID);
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
    QTemporaryFile signedFile(qsPrivateDir + QStringLiteral("/signed-XXXXXX.mobileconfig"));
    if (!signedFile.open()) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << signedFile.errorString();
        return false;
    }
    signedFile.close();

    const CommandResult result = RunSecurity({QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"), signID,
                                              QStringLiteral("-i"), path, QStringLiteral("-o"), signedFile.fileName()});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << FailureText(result);
        return false;
    }

    if (!CheckProfileSign(signedFile.fileName())) {
        qCWarning(lcProfile) << "Profile signing failed.";
        return false;
    }

    if (!ReplaceWithSigned(path, signedFile.fileName(), qsError)) {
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
