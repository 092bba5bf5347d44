/*
 * Decodes one DER certificate with OpenSSL and copies the subject values and fingerprints that
 * callers compare. Read collects them through the two helpers and hands them over only when both
 * fingerprints could be made.
 */
#include "signing/CertificateFacts.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct X509Deleter
{
    void operator()(X509* pCert) const { X509_free(pCert); }
};

// Two digits per byte, so SHA-256 gives 64 characters and SHA-1 gives 40. Empty when the digest
// fails, which Read treats as failure.
QString Fingerprint(const X509* pCert, const EVP_MD* pDigest)
{
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (X509_digest(pCert, pDigest, aDigest, &nLength) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(aDigest), int(nLength)).toHex().toUpper());
}

// The values of the subject's entries of kind nNid, in their order.
QStringList SubjectEntries(const X509* pCert, int nNid)
{
    QStringList qslValues;
    const X509_NAME* pName = X509_get_subject_name(pCert);
    // Each search resumes after index i, so repeated entries are all visited until -1 ends the
    // loop.
    for (int i = X509_NAME_get_index_by_NID(pName, nNid, -1); i >= 0; i = X509_NAME_get_index_by_NID(pName, nNid, i)) {
        unsigned char* pUtf8 = nullptr;
        const int nLength = ASN1_STRING_to_UTF8(&pUtf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(pName, i)));
        if (nLength >= 0)
            qslValues << QString::fromUtf8(reinterpret_cast<const char*>(pUtf8), nLength);
        OPENSSL_free(pUtf8);
    }
    return qslValues;
}

} // namespace

bool CertificateFacts::Read(const QByteArray& baDer, CertificateFacts* pFacts)
{
    const auto* pStart = reinterpret_cast<const unsigned char*>(baDer.constData());
    const unsigned char* pCursor = pStart;
    const std::unique_ptr<X509, X509Deleter> pCert(d2i_X509(nullptr, &pCursor, baDer.size()));
    // The cursor must have reached the end, so bytes after the certificate make the read fail.
    if (!pCert || pCursor != pStart + baDer.size()) {
        ERR_clear_error();
        return false;
    }
    // Filled locally, so *pFacts is untouched on failure.
    CertificateFacts facts;
    // value(0) gives an empty string when the subject has no common name.
    facts.qsCommonName = SubjectEntries(pCert.get(), NID_commonName).value(0);
    facts.qslOrganizationalUnits = SubjectEntries(pCert.get(), NID_organizationalUnitName);
    facts.qsSha256 = Fingerprint(pCert.get(), EVP_sha256());
    facts.qsSha1 = Fingerprint(pCert.get(), EVP_sha1());
    ERR_clear_error();
    if (facts.qsSha256.isEmpty() || facts.qsSha1.isEmpty())
        return false;
    *pFacts = facts;
    return true;
}
