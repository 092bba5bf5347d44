#pragma once

#include "package/PackageSignature.h"
#include "platform/WorkResult.h"

#include <QString>
#include <QStringList>

// Who must have signed the vendor's package, and whether it must be signed at all.
struct SignerPolicy
{
    // Each is the signer's full name as pkgutil --check-signature prints it,
    // "team:ABCDE12345" for the team identifier in the organizational unit of the
    // signer's certificate, or "sha256:" with that certificate's SHA-256 fingerprint (any
    // case, with or without colons or spaces). With any given, the package must be
    // signed, its signature must verify, and its signer must match one of them.
    QStringList qslExpectedSigners;
    // An unsigned package, and one whose chain ends at no trusted root, are refused
    // instead of built with a warning.
    bool bRequireSignature = false;

    // False, with the reason, for an expected signer of none of these forms.
    static bool CheckExpectedSigner(const QString& qsSigner, QString* pqsError);
};

// What the tool makes of the vendor package's signature before it builds from it, as
// `pkgutil --check-signature` judges the signature. One that is there but does not
// verify (the table of contents' checksum, the RSA or the CMS signature) is refused:
// the package no longer proves where it came from, and the organisation's identity must
// never sign it. An unsigned package, and one whose chain ends at no root this system
// trusts or has expired, is built with a warning unless the policy asks for more.
struct VendorSignature
{
    enum class Verdict
    {
        Trusted,    // verifies, and its chain ends at a root the system trusts
        Unsigned,   // built with a warning
        NotTrusted, // verifies, but its chain ends at no trusted root or has expired: built with a warning
        Refused,    // does not verify, or is not what the policy asks for
        NotChecked, // the check itself could not run
    };

    Verdict verdict = Verdict::NotChecked;
    // What pkgutil said of the package.
    PackageSignature signature;
    // For Refused and NotChecked why, for Unsigned and NotTrusted the warning: a clause
    // that follows the package's name ("its signature does not verify (...)").
    QString qsReason;

    bool MayBuild() const;
    // The signer's name as pkgutil prints it; empty unless the signature verifies.
    QString Signer() const;
    // For a verdict that stops the build: bad input when refused, failed work when the
    // check could not run.
    WorkResult Failure() const;

    static VendorSignature Check(const QString& qsPackage, const SignerPolicy& policy = SignerPolicy());
};
