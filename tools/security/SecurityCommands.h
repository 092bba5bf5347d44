#pragma once

#include <QString>

// The subcommands of the security stand-in. Each returns the exit status:
// 0 on success, 1 on failure (reason on standard error).

// find-identity -v -p codesigning: lists the valid code-signing identities in
// the macOS format.
int FindIdentities();

// cms -S -N NAME -i IN -o OUT: signs IN with the identity whose common name
// is NAME and writes DER CMS signed data, with the signer certificate and the
// content included, to OUT.
int SignMessage(const QString& qsName, const QString& qsIn, const QString& qsOut);

// cms -D -i IN [-o OUT]: succeeds when IN is CMS signed data whose signature
// verifies with its embedded signer certificate; writes the content to OUT,
// or to standard output without -o.
int DecodeMessage(const QString& qsIn, const QString& qsOut);
