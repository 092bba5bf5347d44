#pragma once

#include "keychain/IdentityStore.h"

#include <QString>

// The subcommands of the security stand-in. Each returns the exit status:
// 0 on success, 1 on failure (reason on standard error).

// find-identity [-v] -p codesigning|basic: lists the identities of the policy in
// the macOS format. With bValidOnly (-v) the untrusted ones are left out, and
// expired ones are listed with their status; without it, all are listed
// first, then the valid ones, under the headings macOS prints. Identities and
// files left out are reported on standard error, one line each, starting with
// the note the tool looks for (kSkippedIdentityNote).
int FindIdentities(bool bValidOnly, IdentityPolicy policy);

// find-certificate -a [-c NAME] -Z -p: the certificates of the identities of either
// policy whose common name contains NAME (all without -c), each once, as macOS prints
// them: "SHA-256 hash: <hex>", "SHA-1 hash: <hex>", then the certificate in PEM.
int FindCertificates(const QString& qsName);

// How cms -S is told its signer: -N by the certificate's common name, -Z by its subject
// key identifier in hexadecimal.
struct SignerChoice
{
    enum class By
    {
        Name,
        SubjectKeyId
    };
    By by;
    QString qsValue;
};

// cms -S -N NAME|-Z KEYID -i IN -o OUT: signs IN with the one code-signing identity that
// the choice names and whose certificates are within their validity period, and writes
// DER CMS signed data, with the signer certificate, its chain and the content
// included, to OUT.
int SignMessage(const SignerChoice& signer, const QString& qsIn, const QString& qsOut);

// cms -D -i IN [-o OUT]: succeeds when IN is CMS signed data whose signature
// verifies with its embedded signer certificate; writes the content to OUT,
// or to standard output without -o.
int DecodeMessage(const QString& qsIn, const QString& qsOut);
