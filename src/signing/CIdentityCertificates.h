#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A certificate of a signing identity, as the keychain holds it.
struct IdentityCertificate
{
    QString m_qsSha1;         // SHA-1 of the certificate (DER), upper-case hex, as find-identity lists it
    QDateTime m_expires;      // the end of its validity period, UTC
    QString m_qsSubjectKeyId; // its subject key identifier, upper-case hex; empty when it has none
};

// The certificates `security find-certificate -a -c NAME -Z -p` prints: those whose name
// contains NAME, each as its hash lines ("SHA-256 hash: ...", "SHA-1 hash: ...") and the
// certificate in PEM. Only the PEM blocks are read; the SHA-1 is computed from each, so
// it is the one find-identity lists. What security cms -S -Z takes to choose a signer is
// the subject key identifier, which no listing of identities prints.
class CIdentityCertificates
{
public:
    CIdentityCertificates() = delete;

    // The certificates named like qsName; false, with the reason, when the tool fails.
    static bool Find(const QString& qsName, QList<IdentityCertificate>* pCertificates, QString* pqsError);
    // The certificates of the tool's output; blocks that are no certificate are skipped.
    static QList<IdentityCertificate> Parse(const QByteArray& baOutput);
    // The one of qsSha1 among them; false when it is not there.
    static bool FindBySha1(const QList<IdentityCertificate>& certificates, const QString& qsSha1,
                           IdentityCertificate* pCertificate);
};
