#pragma once

#include "OpenSslHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// What macOS prints after the name of an identity that is not valid.
extern const QString kStatusNotTrusted;  // no chain to a trusted certificate
extern const QString kStatusExpired;     // a certificate of the chain has expired
extern const QString kStatusNotValidYet; // a certificate of the chain is not valid yet

// A code-signing identity: a certificate with the codeSigning extended key
// usage and its matching private key.
struct SigningIdentity
{
    QString qsName;       // the certificate's common name
    QByteArray baSha1Hex; // SHA-1 of the certificate, upper-case hex
    QString qsStatus;     // empty for a valid identity, else one of the statuses above
    bool bInDate;         // the certificate itself is within its validity period
    X509Ptr pCert;
    EvpPkeyPtr pKey;
};

struct IdentityFolder
{
    std::vector<SigningIdentity> identities;
    // One line per identity file or certificate left out: "<what>: <reason>".
    QStringList qslSkipped;
};

// $XDG_DATA_HOME/orvex-customization-tool/identities, with ~/.local/share
// when XDG_DATA_HOME is unset or not absolute.
QString IdentitiesDirectory();

// The identities of the identities folder, in the order of the sorted file
// names and of the certificates inside each file, each certificate once.
// PKCS#12 files (.p12, .pfx) have an empty password; PEM files (.pem, .crt,
// .cer, .key) may hold certificates, keys or both, and a certificate's key
// may be in any file of the folder. An identity is trusted when its
// certificate chains, through the certificates of the folder, to the system's
// certificate store or to a certificate of the folder's trusted/ subfolder
// (PEM or DER files .pem, .crt, .cer).
IdentityFolder LoadIdentities();
