#pragma once

#include "signing/CSignIdentities.h"

#include <QByteArray>
#include <QString>

// Signing configuration profiles through the security tool, and checking and decoding
// signed ones. Every failure is logged with its reason.
class CProfileSigner
{
public:
    CProfileSigner() = delete;

    // The code-signing identities the tool lists; empty when it fails.
    static CSignIdentities ListIdentities();
    // Signs the profile at qsPath with the identity qsIdentity, named as the tool lists it
    // or by its SHA-1; a name that several identities carry is refused (the security tool
    // would pick either). The profile is replaced only after the signature verifies, so on
    // failure it is unchanged. Given the listing the identity was just chosen from, the
    // identities are not listed again.
    static bool Sign(const QString& qsPath, const QString& qsIdentity);
    static bool Sign(const QString& qsPath, const QString& qsIdentity, const CSignIdentities& identities);
    // True when the file decodes as a signed message whose signature verifies.
    static bool Verify(const QString& qsPath);
    // The profile inside a signed file, in *pbaProfile; false, with the reason in
    // *pqsReason, when its signature does not verify.
    static bool Decode(const QString& qsPath, QByteArray* pbaProfile, QString* pqsReason);
};
