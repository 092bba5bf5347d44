#pragma once

#include "keychain/OpenSslHelpers.h"

#include <QDateTime>
#include <QString>

#include <vector>

// pkgutil --check-signature: what the signatures of a flat package say. The table of
// contents must match its checksum and every entry its checksums; the RSA signature
// (PKCS#1 v1.5, SHA-1 DigestInfo of the table's checksum) and the CMS signature
// (detached SignedData over the same checksum) must verify with the certificates the
// table names, and the CMS signer must be the first of them. The chain is then judged
// by the trust store: anchored or not, and within its validity period at the time of a
// trusted time stamp, or now. Everything read from the package is bounded.
class CPackageSignatureCheck
{
public:
    enum class Status
    {
        NotAPackage, // not a flat package at all
        Damaged,     // a checksum does not verify ("package is invalid")
        Malformed,   // a flat package whose table of contents or data cannot be read
        NoSignature,
        Invalid,   // a signature does not verify, or is malformed
        Untrusted, // verifies, but the chain reaches no anchor
        Expired,   // verifies and is anchored, but a certificate has expired
        Trusted,
    };

    // pStore: the anchors (TrustStore()); the check adds no certificate to it.
    void Check(const QString& qsPackage, X509_STORE* pStore);

    Status GetStatus() const { return m_status; }
    // Why the package is damaged or malformed, or the signature invalid.
    QString Reason() const { return m_qsReason; }
    // The certificates of the signature, signer first: the chain up to the anchor when
    // it is trusted, else as the package names them.
    const std::vector<X509Ptr>& Chain() const { return m_chain; }
    // The time of a trusted time stamp of the CMS signature; null without one.
    QDateTime Timestamp() const { return m_timestamp; }

private:
    bool VerifyRsa(const QByteArray& baSignature, const QByteArray& baChecksum);
    bool VerifyCms(const QByteArray& baSignature, const QByteArray& baChecksum, X509_STORE* pStore);
    void JudgeChain(X509_STORE* pStore);
    void Finish(Status status, const QString& qsReason = QString());

    Status m_status = Status::NotAPackage;
    QString m_qsReason;
    std::vector<X509Ptr> m_chain;
    QDateTime m_timestamp;
};
