#pragma once

#include <QJsonObject>
#include <QStringList>

struct PackageSignature;

// A package's signature for a report, as pkgutil --check-signature gave it: status (a
// word: none, trusted, untrusted, expired, invalid, damaged, unknown) and the tool's
// words for it, signer, chain (name, expiry, SHA-256 fingerprint), time stamp and
// notarization (null when there is none). The time stamp is an object: trusted (as
// pkgutil judges it), time and authority (the token's own words, null when unknown).
QJsonObject SignatureJson(const PackageSignature& signature);
// The same as indented lines for a person; the time stamp as "no time stamp",
// "time stamp (trusted): TIME, authority NAME" or "time stamp not trusted: TIME,
// authority NAME".
QStringList SignatureLines(const QJsonObject& signature);
