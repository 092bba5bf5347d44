#pragma once

#include "OpenSslHelpers.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A code-signing identity: a certificate with the codeSigning extended key
// usage, inside its validity period, with its matching private key.
struct SigningIdentity
{
    QString qsName;       // the certificate's common name
    QByteArray baSha1Hex; // SHA-1 of the certificate, upper-case hex
    X509Ptr pCert;
    EvpPkeyPtr pKey;
};

// $XDG_DATA_HOME/orvex-customization-tool/identities, with ~/.local/share
// when XDG_DATA_HOME is unset or not absolute.
QString IdentitiesDirectory();

// The identities of the identities folder, in the order of the sorted file
// names and of the certificates inside each file, each certificate once.
// PKCS#12 files (.p12, .pfx) have an empty password; PEM files (.pem, .crt,
// .cer, .key) may hold certificates, keys or both, and a certificate's key
// may be in any file of the folder. Refused and unreadable files are
// reported on standard error and skipped.
std::vector<SigningIdentity> LoadIdentities();
