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

// cms -S -N NAME -i IN -o OUT: signs IN with the identity whose common name
// is NAME and whose certificates are within their validity period, and writes
// DER CMS signed data, with the signer certificate, its chain and the content
// included, to OUT.
int SignMessage(const QString& qsName, const QString& qsIn, const QString& qsOut);

// cms -D -i IN [-o OUT]: succeeds when IN is CMS signed data whose signature
// verifies with its embedded signer certificate; writes the content to OUT,
// or to standard output without -o.
int DecodeMessage(const QString& qsIn, const QString& qsOut);
