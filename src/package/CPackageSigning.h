#pragma once

#include "package/PackageBuildResult.h"
#include "package/PackageSignature.h"
#include "profile/CSignIdentities.h"

#include <QString>

// Signing a built package with an installer identity, through the system's tools
// (on macOS Apple's productsign, pkgutil and security; elsewhere our stand-ins).
class CPackageSigning
{
public:
    CPackageSigning() = delete;

    // The identities that can sign packages: `security find-identity -v -p basic`.
    // Empty, with the reason logged, when the tool fails.
    static CSignIdentities ListIdentities();

    // Signs the package at qsPackage with the identity qsIdentity: SignCopy writes a signed
    // copy into a staging folder beside it, and only then the copy replaces the package. On
    // every failure the package stays as it was. *pSignature, when given, gets what the
    // check said of the signed package.
    static PackageBuildResult Sign(const QString& qsPackage, const QString& qsIdentity,
                                   PackageSignature* pSignature = nullptr);
    // Writes qsSigned, a copy of the package at qsPackage signed by productsign with the
    // identity qsIdentity, in which `pkgutil --check-signature` must find a signature that
    // verifies. On failure qsSigned, if written, is no package to use. *pSignature as above.
    static PackageBuildResult SignCopy(const QString& qsPackage, const QString& qsSigned, const QString& qsIdentity,
                                       PackageSignature* pSignature = nullptr);

    // What `pkgutil --check-signature` says of the package; false, with the reason,
    // when the tool cannot run or prints no status.
    static bool CheckSignature(const QString& qsPackage, PackageSignature* pSignature, QString* pqsError);
};
