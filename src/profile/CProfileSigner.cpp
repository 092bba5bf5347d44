#include "profile/CProfileSigner.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "signing/CIdentityCertificates.h"
#include "signing/SecurityRunner.h"

#include <QFile>

namespace {

CommandResult RunFindIdentity()
{
    return RunSecurity(
        {QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")});
}

// The subject key identifier of the identity's certificate, which security cms -S -Z
// takes; refused when the certificate has none, or when another certificate of the name
// has the same one (a renewal that kept the key), since -Z could then sign with either.
bool SubjectKeyIdOf(const CSignIdentities::Identity& identity, QString* pqsKeyId, QString* pqsError)
{
    QList<IdentityCertificate> certificates;
    if (!CIdentityCertificates::Find(identity.m_qsName, &certificates, pqsError))
        return false;
    IdentityCertificate certificate;
    if (!CIdentityCertificates::FindBySha1(certificates, identity.m_qsHash, &certificate)) {
        *pqsError = QStringLiteral("the keychain holds no certificate with the SHA-1 %1").arg(identity.m_qsHash);
        return false;
    }
    if (certificate.m_qsSubjectKeyId.isEmpty()) {
        *pqsError = QStringLiteral("the certificate with the SHA-1 %1 has no subject key identifier, by which "
                                   "security cms chooses a signer")
                        .arg(identity.m_qsHash);
        return false;
    }
    for (const IdentityCertificate& other : qAsConst(certificates)) {
        if (other.m_qsSha1 != certificate.m_qsSha1 && other.m_qsSubjectKeyId == certificate.m_qsSubjectKeyId) {
            *pqsError = QStringLiteral("the certificates with the SHA-1 %1 and %2 have the same key; remove the one "
                                       "not to be used")
                            .arg(identity.m_qsHash, other.m_qsSha1);
            return false;
        }
    }
    *pqsKeyId = certificate.m_qsSubjectKeyId;
    return true;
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

CSignIdentities CProfileSigner::ListIdentities()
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

bool CProfileSigner::Sign(const QString& qsPath, const QString& qsIdentity)
{
    const CommandResult listing = RunFindIdentity();
    if (!listing.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile: cannot list the signing identities:"
                                       << FailureText(listing);
        return false;
    }
    return Sign(qsPath, qsIdentity, CSignIdentities::Parse(listing.baStdOut, listing.baStdErr));
}

bool CProfileSigner::Sign(const QString& qsPath, const QString& qsIdentity, const CSignIdentities& identities)
{
    if (qsPath.isEmpty() || qsIdentity.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath or signID.";
        return false;
    }

    // cms -S finds its signer by name (-N) or by subject key identifier (-Z), not by the
    // SHA-1 find-identity lists: an identity given by its SHA-1 signs through its
    // certificate's key identifier. A name that several identities carry, such as a
    // renewed certificate beside the old one, could sign with either and is refused.
    QStringList qslSigner{QStringLiteral("-N"), qsIdentity};
    QString qsError;
    if (CSignIdentities::IsSha1(qsIdentity)) {
        CSignIdentities::Identity identity;
        QString qsKeyId;
        if (!identities.FindOffered(qsIdentity, QStringLiteral("code-signing"), &identity, &qsError) ||
            !SubjectKeyIdOf(identity, &qsKeyId, &qsError)) {
            qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
            return false;
        }
        qslSigner = QStringList{QStringLiteral("-Z"), qsKeyId};
    } else {
        qsError = identities.SharedNameReason(qsIdentity, QStringLiteral("code-signing"));
        if (!qsError.isEmpty()) {
            qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
            return false;
        }
    }

    // security cms truncates its output before it reads its input, so signing
    // with the profile as both would destroy it. The signed message goes to a
    // temporary file in the private folder and replaces the profile only after
    // its signature verifies.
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

    const CommandResult result = RunSecurity(QStringList{QStringLiteral("cms"), QStringLiteral("-S")} + qslSigner +
                                             QStringList{QStringLiteral("-i"), qsPath, QStringLiteral("-o"), qsSigned});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << FailureText(result);
        return false;
    }

    if (!Verify(qsSigned)) {
        qCWarning(lcProfile) << "Profile signing failed.";
        return false;
    }

    if (!ReplaceWithSigned(qsPath, qsSigned, qsError)) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
        return false;
    }

    qCDebug(lcProfile) << "Profile signed successfully.";
    return true;
}

bool CProfileSigner::Verify(const QString& qsPath)
{
    if (qsPath.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath.";
        return false;
    }

    const CommandResult result =
        RunSecurity({QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsPath});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Profile is not signed or invalid:" << FailureText(result);
        return false;
    }
    return true;
}

bool CProfileSigner::Decode(const QString& qsPath, QByteArray* pbaProfile, QString* pqsReason)
{
    // The security tool decodes the message and checks its signature in one run.
    const CommandResult result =
        RunSecurity({QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsPath});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "The signature of the profile does not verify:" << FailureText(result);
        *pqsReason = QStringLiteral("it is signed, and its signature does not verify: the profile may have been "
                                    "changed since it was signed");
        return false;
    }
    *pbaProfile = result.baStdOut;
    return true;
}
