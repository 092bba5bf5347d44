#pragma once

#include "keychain/OpenSslHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// What macOS prints after the name of an identity that is not valid.
extern const QString kStatusNotTrusted;  // no chain to a trusted certificate
extern const QString kStatusExpired;     // a certificate of the chain has expired
extern const QString kStatusNotValidYet; // a certificate of the chain is not valid yet

// Which identities a listing is for, as find-identity's -p names them.
enum class IdentityPolicy
{
    // codesigning: certificates with the codeSigning extended key usage (profiles).
    CodeSigning,
    // basic: certificates whose key usage allows digital signatures and whose extended
    // key usage, if any, is not code signing alone, with an RSA key (packages).
    Basic
};

// A signing identity: a certificate of the policy and its matching private key.
struct SigningIdentity
{
    QString qsName;       // the certificate's common name
    QByteArray baSha1Hex; // SHA-1 of the certificate, upper-case hex
    QString qsStatus;     // empty for a valid identity, else one of the statuses above
    bool bInDate;         // the certificate itself is within its validity period
    X509Ptr pCert;
    EvpPkeyPtr pKey;
    // The certificates above the signer that its file carries (the intermediates of a
    // PKCS#12 file or the chain after the signer in a PEM file), each issuing the one
    // before; signatures carry them after the signer.
    std::vector<X509Ptr> chain;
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

// The identities of the policy in the identities folder, in the order of the
// sorted file names and of the certificates inside each file, each certificate once.
// PKCS#12 files (.p12, .pfx) have an empty password; PEM files (.pem, .crt,
// .cer, .key) may hold certificates, keys or both, and a certificate's key
// may be in any file of the folder. An identity is trusted when its
// certificate chains, through the certificates of the folder, to the system's
// certificate store or to a certificate of the folder's trusted/ subfolder
// (PEM or DER files .pem, .crt, .cer).
IdentityFolder LoadIdentities(IdentityPolicy policy);

// The anchors identities and package signatures are judged by: the system's
// certificate store and the certificates of the identities folder's trusted/
// subfolder, each an anchor (as a certificate marked as trusted on macOS). Time is
// judged apart from the chain (X509_V_FLAG_NO_CHECK_TIME), so an expired
// certificate is still known as trusted.
X509StorePtr TrustStore();
// A store with no anchor yet, judging as TrustStore() does.
X509StorePtr EmptyTrustStore();

// The certificate's common name, or an empty text when there is none or it holds
// control characters, which would break a one-name-per-line listing.
QString CommonName(X509* pCert);
// SHA-1 of the certificate, upper-case hex; empty on failure.
QByteArray Sha1Hex(X509* pCert);
