/*
 * Decides whether a package may be built from, by weighing what CPackageSigning reports of its
 * signature against the policy. Check first turns the reported status into a verdict; only when
 * that verdict still allows building and signers are pinned does it read the certificate out of
 * the archive, to compare a team or fingerprint. Verdict, signature and reason clause travel
 * together in one value, which then answers MayBuild, Signer and Failure. Expected signers are
 * plain text in three forms told apart by prefix; CheckExpectedSigner tests that text separately
 * and Check does not call it.
 */
#include "package/VendorSignature.h"

#include "formats/CXarReader.h"
#include "package/CPackageSigning.h"
#include "platform/LogCategories.h"
#include "signing/CertificateFacts.h"

#include <QRegularExpression>

namespace {

const QString kTeamPrefix = QStringLiteral("team:");
const QString kSha256Prefix = QStringLiteral("sha256:");

// The fingerprint of "sha256:<hex>" in upper case without separators; empty when it is
// not 32 bytes of hexadecimal.
QString ExpectedFingerprint(const QString& qsSigner)
{
    // The pattern accepts upper case only, so the text has to be upper-cased and stripped of
    // separators before the match: "sha256:ab:cd..." is tested as "ABCD...". Matches compares the
    // result with ==, so the fingerprint on the other side needs this same form.
    static const QRegularExpression reHex(QStringLiteral("^[0-9A-F]{64}$"));
    QString qsHex = qsSigner.mid(kSha256Prefix.size()).toUpper();
    qsHex.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    return reHex.match(qsHex).hasMatch() ? qsHex : QString();
}

// The signer's certificate as the table of contents holds it, when it is the one
// pkgutil reported (the first of the RSA signature's certificates, else the CMS one's).
bool ReadLeaf(const QString& qsPackage, const PackageSignature::Certificate& reported, CertificateFacts* pLeaf)
{
    CXarReader reader;
    if (!reader.Open(qsPackage))
        return false;
    for (const XarSignature& xarSignature : reader.Signatures()) {
        CertificateFacts facts;
        // A signature without certificates, or whose first one cannot be parsed, is passed over
        // rather than ending the search, because another signature of the archive may still hold
        // the reported certificate.
        if (xarSignature.certificates.isEmpty() || !CertificateFacts::Read(xarSignature.certificates.first(), &facts))
            continue;
        // pkgutil's fingerprint may be SHA-256 or SHA-1, so the certificate's digest of the same
        // kind is compared. *pLeaf is written only on a match and stays as it was when the
        // function returns false.
        if ((reported.bSha256 ? facts.qsSha256 : facts.qsSha1) == reported.qsFingerprint) {
            *pLeaf = facts;
            return true;
        }
    }
    return false;
}

bool Matches(const QString& qsExpected, const PackageSignature::Certificate& reported, const CertificateFacts* pLeaf)
{
    // The team is found only in the certificate, so without a leaf a "team:" signer matches
    // nothing. The comparison is with whole organizational units, not parts of them.
    if (qsExpected.startsWith(kTeamPrefix))
        return pLeaf && pLeaf->qslOrganizationalUnits.contains(qsExpected.mid(kTeamPrefix.size()));
    if (qsExpected.startsWith(kSha256Prefix)) {
        // The leaf's own SHA-256 comes first, which lets a SHA-256 pin work even when pkgutil
        // reported SHA-1. Without a leaf, a reported SHA-1 counts as no fingerprint at all.
        const QString qsFingerprint = pLeaf ? pLeaf->qsSha256 : reported.bSha256 ? reported.qsFingerprint : QString();
        // Both sides can be empty: the left when no SHA-256 is known, the right when the expected
        // text is malformed. Without the isEmpty test, two empty strings would count as a match.
        return !qsFingerprint.isEmpty() && qsFingerprint == ExpectedFingerprint(qsExpected);
    }
    return reported.qsName == qsExpected;
}

// The signer as a mismatch names it: its name, team and fingerprint.
QString SignerDescription(const PackageSignature::Certificate& reported, const CertificateFacts* pLeaf)
{
    // With a leaf the text reads like "Example" (team ABCDE12345, SHA-256 ...); without one it
    // falls back to the reported fingerprint and its kind, and without that to the quoted name
    // alone.
    QStringList qslFacts;
    if (pLeaf && !pLeaf->qslOrganizationalUnits.isEmpty())
        qslFacts << QStringLiteral("team %1").arg(pLeaf->qslOrganizationalUnits.join(QStringLiteral(", ")));
    if (pLeaf)
        qslFacts << QStringLiteral("SHA-256 %1").arg(pLeaf->qsSha256);
    else if (!reported.qsFingerprint.isEmpty())
        qslFacts << QStringLiteral("%1 %2").arg(reported.bSha256 ? QStringLiteral("SHA-256") : QStringLiteral("SHA-1"),
                                                reported.qsFingerprint);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the certificate's
    // name is not taken for a place marker.
    return QStringLiteral("\"%1\"%2")
        .arg(reported.qsName,
             qslFacts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(qslFacts.join(QStringLiteral(", "))));
}

VendorSignature Judged(VendorSignature::Verdict verdict, const PackageSignature& signature, const QString& qsReason)
{
    VendorSignature judged;
    judged.verdict = verdict;
    judged.signature = signature;
    judged.qsReason = qsReason;
    return judged;
}

} // namespace

bool SignerPolicy::CheckExpectedSigner(const QString& qsSigner, QString* pqsError)
{
    // Equal sizes mean the bare prefix with nothing after it. *pqsError is written only on
    // failure, and then without a null test, so callers must pass a valid pointer.
    if (qsSigner.startsWith(kTeamPrefix) && qsSigner.size() == kTeamPrefix.size()) {
        *pqsError = QStringLiteral("the expected signer \"%1\" names no team identifier").arg(qsSigner);
        return false;
    }
    if (qsSigner.startsWith(kSha256Prefix) && ExpectedFingerprint(qsSigner).isEmpty()) {
        *pqsError = QStringLiteral("the expected signer \"%1\" is no SHA-256 fingerprint (64 hexadecimal digits)")
                        .arg(qsSigner);
        return false;
    }
    if (qsSigner.trimmed().isEmpty()) {
        *pqsError = QStringLiteral("an expected signer is empty");
        return false;
    }
    return true;
}

bool VendorSignature::MayBuild() const
{
    // Refused and NotChecked stop the build. As NotChecked is the default verdict, a value nobody
    // filled in stops it too.
    return verdict == Verdict::Trusted || verdict == Verdict::Unsigned || verdict == Verdict::NotTrusted;
}

QString VendorSignature::Signer() const
{
    return signature.Verifies() && !signature.chain.isEmpty() ? signature.chain.first().qsName : QString();
}

WorkResult VendorSignature::Failure() const
{
    // Meant for the two verdicts MayBuild rejects: it does not test for the others, and would make
    // bad input of them as well.
    return verdict == Verdict::NotChecked ? WorkResult::WorkFailed(qsReason) : WorkResult::BadInput(qsReason);
}

VendorSignature VendorSignature::Check(const QString& qsPackage, const SignerPolicy& policy)
{
    using Status = PackageSignature::Status;
    PackageSignature signature;
    QString qsError;
    if (!CPackageSigning::CheckSignature(qsPackage, &signature, &qsError))
        return Judged(Verdict::NotChecked, signature,
                      QStringLiteral("its signature cannot be checked: %1").arg(qsError));
    // The tool's own message is preferred for the reason; the status text stands in when there is
    // none.
    const QString qsDetail = signature.qsToolMessage.isEmpty() ? signature.qsStatusText : signature.qsToolMessage;

    // Starts as NotChecked, and the switch has no default, so a status without a case would leave
    // a verdict that stops the build.
    VendorSignature judged;
    switch (signature.status) {
    case Status::Invalid:
    case Status::Damaged:
        judged =
            Judged(Verdict::Refused, signature, QStringLiteral("its signature does not verify (%1)").arg(qsDetail));
        break;
    case Status::NoSignature:
        // Pinned signers imply a signature, so this refuses even when bRequireSignature is false.
        if (!policy.qslExpectedSigners.isEmpty())
            judged = Judged(Verdict::Refused, signature,
                            QStringLiteral("it is not signed, but it must be signed by one of the expected signers"));
        else if (policy.bRequireSignature)
            judged =
                Judged(Verdict::Refused, signature, QStringLiteral("it is not signed, and a signature is required"));
        else
            judged = Judged(Verdict::Unsigned, signature,
                            QStringLiteral("it is not signed: nothing shows who made it or that it is unchanged"));
        break;
    case Status::Untrusted:
    case Status::Expired: {
        const QString qsWhy = signature.status == Status::Expired
                                  ? QStringLiteral("a certificate of its chain has expired")
                                  : QStringLiteral("its certificate chain does not end at a root this system trusts");
        // value(0) gives an empty certificate when the chain is empty, where first() would be
        // invalid; the warning then shows an empty name.
        const QString qsWarning =
            QStringLiteral("it is signed by \"%1\", but %2").arg(signature.chain.value(0).qsName, qsWhy);
        judged = policy.bRequireSignature ? Judged(Verdict::Refused, signature,
                                                   qsWarning + QStringLiteral(", and a trusted signature is required"))
                                          : Judged(Verdict::NotTrusted, signature, qsWarning);
        break;
    }
    case Status::Trusted:
        judged = Judged(Verdict::Trusted, signature, QString());
        break;
    case Status::Unknown:
        judged =
            Judged(Verdict::NotChecked, signature,
                   QStringLiteral("its signature cannot be checked: pkgutil says \"%1\"").arg(signature.qsStatusText));
        break;
    }
    if (!judged.MayBuild() || policy.qslExpectedSigners.isEmpty() || signature.chain.isEmpty())
        return judged;

    // Pinned: the signer must be one of those expected.
    const PackageSignature::Certificate& reported = signature.chain.first();
    CertificateFacts leaf;
    // A failed read does not end the check: an expected name, or a SHA-256 that pkgutil itself
    // reported, can still match. Only team pins depend on the leaf.
    const bool bLeafRead = ReadLeaf(qsPackage, reported, &leaf);
    if (!bLeafRead)
        qCWarning(lcPackage).noquote() << "The signer's certificate in" << qsPackage
                                       << "cannot be read, or is not the one pkgutil reports";
    // One match is enough, and it returns the verdict from the switch unchanged, so a NotTrusted
    // package keeps its warning even when its signer is expected.
    for (const QString& qsExpected : policy.qslExpectedSigners) {
        if (Matches(qsExpected, reported, bLeafRead ? &leaf : nullptr))
            return judged;
    }
    return Judged(Verdict::Refused, signature,
                  QStringLiteral("it is signed by %1, which is none of the expected signers")
                      .arg(SignerDescription(reported, bLeafRead ? &leaf : nullptr)));
}
