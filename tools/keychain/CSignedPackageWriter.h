#pragma once

#include "platform/WorkResult.h"

#include <QString>

#include <cstdint>
#include <functional>

struct SigningIdentity;

// productsign: writes a signed copy of a flat package as Apple's productsign does. The
// table of contents gets an RSA signature (PKCS#1 v1.5 over the SHA-1 DigestInfo of
// the 20-byte checksum of the compressed table of contents) and a CMS signature
// (detached SignedData over the same 20 bytes: SHA-1 message digest, signed attributes
// contentType, signingTime and messageDigest, sha1WithRSAEncryption, the certificates
// of the chain), each with the signer's certificate and its chain, signer first, in
// its KeyInfo. With a stamper, the CMS signer gets a time-stamp token over its
// signature value as its unsigned attribute id-aa-timeStampToken. Earlier signatures
// are replaced. The output is written to a COutputFile beside it and renamed into place
// when complete, so the input may be the output, and only a regular file is replaced; a
// failure, the stamper's included, leaves the output as it was. A failure's kind is
// FailureKind(): the input, the identity or the output is refused, or the system failed
// a step.
class CSignedPackageWriter
{
public:
    // Room reserved in the heap for the CMS signature, as Apple's tool reserves it;
    // a signature with a longer chain or a time stamp gets room in whole kilobytes.
    static constexpr std::uint64_t kCmsReserved = 9216;
    // Room kept for a time-stamp token before its size is known: an authority's
    // certificate and chain and its signature.
    static constexpr std::uint64_t kTimestampRoom = 6144;

    // A time-stamp token (DER) over the signature value baSignature; false with the reason.
    using Stamper = std::function<bool(const QByteArray& baSignature, QByteArray* pbaToken, QString* pqsError)>;

    bool Sign(const SigningIdentity& identity, const QString& qsIn, const QString& qsOut,
              const Stamper& stamp = Stamper());
    QString ErrorString() const { return m_qsError; }
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool Fail(const QString& qsReason, WorkResult::Failure failure = WorkResult::Failure::WorkFailed);

    QString m_qsError;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
