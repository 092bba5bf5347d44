#pragma once

#include "package/PackageBuildResult.h"
#include "package/PackageSignature.h"
#include "signing/CSignIdentities.h"

#include <QString>

// The secure time stamp a package signature asks for: none, the authority the
// system's productsign uses by default (Apple's, on a Mac), or the RFC 3161 authority at
// qsUrl (http or https, as the organisation's CA names it).
struct PackageTimestamp
{
    bool bWanted = false;
    QString qsUrl; // empty with bWanted: the system's default authority

    // Whether the system's productsign can give this time stamp; false with the reason.
    bool Check(QString* pqsError) const;
    // The authority's URL is one a time stamp can be asked of.
    static bool IsAuthorityUrl(const QString& qsUrl);

    // The choice the user last signed a package with, kept in the user's settings: the
    // authority's URL, and whether the time stamp is on (off until a URL is set).
    static PackageTimestamp Saved();
    void Save() const;
};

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
                                   PackageSignature* pSignature = nullptr,
                                   const PackageTimestamp& timestamp = PackageTimestamp());
    // Writes qsSigned, a copy of the package at qsPackage signed by productsign with the
    // identity qsIdentity, in which `pkgutil --check-signature` must find a signature that
    // verifies, with a time stamp when one is wanted. On failure qsSigned, if written, is
    // no package to use. *pSignature as above.
    static PackageBuildResult SignCopy(const QString& qsPackage, const QString& qsSigned, const QString& qsIdentity,
                                       PackageSignature* pSignature = nullptr,
                                       const PackageTimestamp& timestamp = PackageTimestamp());

    // What `pkgutil --check-signature` says of the package, and the time-stamp token its
    // signature carries; false, with the reason, when the tool cannot run or prints no
    // status.
    static bool CheckSignature(const QString& qsPackage, PackageSignature* pSignature, QString* pqsError);
};
