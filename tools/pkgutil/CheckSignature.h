#pragma once

#include <QString>

// pkgutil --check-signature PKG: prints what the package's signature says in the
// shape macOS prints it (the status line, a trusted time stamp, the certificate chain
// with SHA-256 fingerprints and expiry dates). Returns the exit status: 0 for a
// signature that verifies (trusted, untrusted or expired), 1 for none, an invalid one
// or a damaged package.
int CheckSignature(const QString& qsPackage);
