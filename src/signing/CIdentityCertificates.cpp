/*
 * Turns a certificate name into a list of records holding SHA-1, expiry and subject key
 * identifier, by running the security tool and reading the PEM blocks it prints. Find runs the
 * tool and hands its output to Parse, which decodes one block at a time and has Describe fill a
 * record from each. FindBySha1 then picks one record out of such a list. Nothing is kept between
 * calls.
 */
#include "signing/CIdentityCertificates.h"

#include "platform/CDigest.h"
#include "signing/SecurityRunner.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// A keychain holds a few hundred certificates at most; a listing beyond this is no answer.
constexpr int kMaxCertificates = 4096;

// Deleters that let unique_ptr release OpenSSL objects on each way out of a scope.
struct X509Free
{
    void operator()(X509* pCert) const { X509_free(pCert); }
};
struct BioFree
{
    void operator()(BIO* pBio) const { BIO_free(pBio); }
};

QString Hex(const unsigned char* pData, int nSize)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pData), nSize).toHex().toUpper());
}

// ASN1_TIME_to_tm counts years from 1900 and months from 0, so tm_year 127 and tm_mon 2 become
// March 2027. A missing or unreadable time gives a null QDateTime.
QDateTime ToDateTime(const ASN1_TIME* pTime)
{
    struct tm parts = {};
    if (!pTime || ASN1_TIME_to_tm(pTime, &parts) != 1)
        return QDateTime();
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

bool Describe(X509* pCert, IdentityCertificate* pCertificate)
{
    // Given a null pointer, i2d_X509 allocates the buffer itself and leaves it to the caller, so
    // it is freed once hashed, before the digest's result is checked.
    unsigned char* pDer = nullptr;
    const int nDer = i2d_X509(pCert, &pDer);
    if (nDer <= 0)
        return false;
    CDigest digest;
    const bool bDigest = digest.Init(QStringLiteral("sha1"));
    if (bDigest)
        digest.Update(pDer, std::size_t(nDer));
    OPENSSL_free(pDer);
    if (!bDigest)
        return false;
    pCertificate->m_qsSha1 = QString::fromLatin1(digest.FinalHex()).toUpper();
    pCertificate->m_expires = ToDateTime(X509_get0_notAfter(pCert));
    const ASN1_OCTET_STRING* pKeyId = X509_get0_subject_key_id(pCert);
    pCertificate->m_qsSubjectKeyId =
        pKeyId ? Hex(ASN1_STRING_get0_data(pKeyId), ASN1_STRING_length(pKeyId)) : QString();
    return !pCertificate->m_qsSha1.isEmpty();
}

} // namespace

bool CIdentityCertificates::Find(const QString& qsName, QList<IdentityCertificate>* pCertificates, QString* pqsError)
{
    const CommandResult result =
        RunSecurity({QStringLiteral("find-certificate"), QStringLiteral("-a"), QStringLiteral("-c"), qsName,
                     QStringLiteral("-Z"), QStringLiteral("-p")});
    if (!result.bSuccess) {
        *pqsError = QStringLiteral("security find-certificate failed: %1").arg(FailureText(result));
        return false;
    }
    *pCertificates = Parse(result.baStdOut);
    return true;
}

QList<IdentityCertificate> CIdentityCertificates::Parse(const QByteArray& baOutput)
{
    QList<IdentityCertificate> certificates;
    const std::unique_ptr<BIO, BioFree> pBio(BIO_new_mem_buf(baOutput.constData(), baOutput.size()));
    // PEM_read_bio_X509 skips text between blocks and stops at the end or at a block
    // that is no certificate.
    while (pBio && certificates.size() < kMaxCertificates) {
        const std::unique_ptr<X509, X509Free> pCert(PEM_read_bio_X509(pBio.get(), nullptr, nullptr, nullptr));
        if (!pCert)
            break;
        IdentityCertificate certificate;
        if (Describe(pCert.get(), &certificate))
            certificates << certificate;
    }
    // Running out of PEM blocks leaves an error in OpenSSL's per-thread queue; later OpenSSL code
    // on this thread could take it for a failure of its own.
    ERR_clear_error();
    return certificates;
}

bool CIdentityCertificates::FindBySha1(const QList<IdentityCertificate>& certificates, const QString& qsSha1,
                                       IdentityCertificate* pCertificate)
{
    for (const IdentityCertificate& certificate : certificates) {
        if (certificate.m_qsSha1.compare(qsSha1, Qt::CaseInsensitive) == 0) {
            *pCertificate = certificate;
            return true;
        }
    }
    return false;
}
