#pragma once

#include "package/PackageBuildResult.h"
#include "package/PackageSignature.h"
#include "signing/CSignIdentities.h"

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

    // Signs the package at qsPackage with the identity qsIdentity: productsign writes a
    // signed copy into a staging folder beside it, `pkgutil --check-signature` must find
    // a signature there that verifies, and only then the copy replaces the package. On
    // every failure the package stays as it was. *pSignature, when given, gets what the
    // check said of the signed package.
    static PackageBuildResult Sign(const QString& qsPackage, const QString& qsIdentity,
                                   PackageSignature* pSignature = nullptr);

    // What `pkgutil --check-signature` says of the package; false, with the reason,
    // when the tool cannot run or prints no status.
    static bool CheckSignature(const QString& qsPackage, PackageSignature* pSignature, QString* pqsError);
};
