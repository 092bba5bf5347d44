/*
 * Judges the signature of a xar package and keeps the result as a status, a reason, a certificate
 * chain and a time stamp. Check reads the package through CXarReader, verifies its files, fills
 * m_chain with the named certificates, signer first, and verifies the RSA and CMS signatures it
 * picked against the checksum of the table of contents. VerifyCms may set m_timestamp, which
 * JudgeChain, run last, uses instead of the current time when it tests validity periods. Every
 * outcome goes through Finish, which also decides whether the chain is kept.
 */
#include "signing/CPackageSignatureCheck.h"

#include "platform/CXarReader.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>

#include <ctime>

namespace {

// An RSA signature has the size of its key; a CMS signature is a few kilobytes.
constexpr std::uint64_t kMaxRsaBytes = 64 << 10;
// 1 << 20 is 1,048,576 bytes, against 65,536 for the RSA limit. Both are handed to ReadHeap beside
// the size that the signature entry states.
constexpr std::uint64_t kMaxCmsBytes = 1 << 20;

// These OpenSSL types have their own free functions. The deleters let TrustedTimestamp return
// early at any step without releasing anything by hand.
struct Pkcs7Deleter
{
    void operator()(PKCS7* pToken) const { PKCS7_free(pToken); }
};
struct TstInfoDeleter
{
    void operator()(TS_TST_INFO* pInfo) const { TS_TST_INFO_free(pInfo); }
};
struct TsVerifyCtxDeleter
{
    void operator()(TS_VERIFY_CTX* pContext) const { TS_VERIFY_CTX_free(pContext); }
};

// The certificate, when the bytes are exactly one DER certificate.
X509Ptr Certificate(const QByteArray& baDer)
{
    const auto* pStart = reinterpret_cast<const unsigned char*>(baDer.constData());
    const unsigned char* pCursor = pStart;
    X509Ptr pCert(d2i_X509(nullptr, &pCursor, baDer.size()));
    // d2i_X509 moves the cursor past what it parsed, so the comparison exposes trailing bytes: a
    // 900-byte certificate in a 904-byte array stops at 900 and is refused.
    if (!pCert || pCursor != pStart + baDer.size())
        return X509Ptr();
    return pCert;
}

// True when CMS_verify can start digesting the content: every digest algorithm of the
// signed data is known (and there is one). OpenSSL 3.0's CMS_verify leaks the copy it
// makes of a memory content BIO when this first step fails (openssl/openssl#30471, still
// in 3.0.19), so the step is tried here first and CMS_verify runs only when it succeeds.
bool DigestsStart(CMS_ContentInfo* pCms, BIO* pContent)
{
    // With a detached message the result is a chain of digest BIOs ending in pContent. Nothing is
    // read through it, so the content is still complete for CMS_verify.
    BIO* pChain = CMS_dataInit(pCms, pContent);
    if (!pChain)
        return false;
    // The digest BIOs in front of the content go; the content stays its owner's.
    while (pChain && pChain != pContent) {
        // Unlink before freeing: BIO_pop returns the next BIO and detaches this one, so pContent
        // ends up alone and usable again.
        BIO* pNext = BIO_pop(pChain);
        BIO_free(pChain);
        pChain = pNext;
    }
    return true;
}

// Builds a stack from the certificates at nFirst and after: 0 gives all, 1 leaves out the signer.
// Pushing takes no reference, so the certificates still belong to the vector and must stay alive
// while the stack is in use. The result is null when the stack cannot be allocated.
X509StackPtr StackOf(const std::vector<X509Ptr>& certs, std::size_t nFirst)
{
    X509StackPtr pStack(sk_X509_new_null());
    for (std::size_t i = nFirst; pStack && i < certs.size(); ++i)
        sk_X509_push(pStack.get(), certs.at(i).get());
    return pStack;
}

QDateTime FromAsn1Time(const ASN1_TIME* pTime)
{
    struct tm time = {};
    if (!pTime || ASN1_TIME_to_tm(pTime, &time) != 1)
        return QDateTime();
    // struct tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 give January
    // 2024. ASN.1 times are converted as UTC.
    return QDateTime(QDate(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday),
                     QTime(time.tm_hour, time.tm_min, time.tm_sec), Qt::UTC);
}

// The time of the signer's time-stamp token when the token verifies with the trust
// store and stamps this very signature; null otherwise.
QDateTime TrustedTimestamp(CMS_SignerInfo* pSigner, X509_STORE* pStore)
{
    const int nIndex = CMS_unsigned_get_attr_by_NID(pSigner, NID_id_smime_aa_timeStampToken, -1);
    if (nIndex < 0)
        return QDateTime();
    const ASN1_TYPE* pValue = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(pSigner, nIndex), 0);
    // The value is a union, so its type must be checked before the sequence member is read.
    if (!pValue || pValue->type != V_ASN1_SEQUENCE)
        return QDateTime();
    const unsigned char* pCursor = pValue->value.sequence->data;
    std::unique_ptr<PKCS7, Pkcs7Deleter> pToken(d2i_PKCS7(nullptr, &pCursor, pValue->value.sequence->length));
    std::unique_ptr<TS_TST_INFO, TstInfoDeleter> pInfo(pToken ? PKCS7_to_TS_TST_INFO(pToken.get()) : nullptr);
    if (!pInfo) {
        ERR_clear_error();
        return QDateTime();
    }

    // The token stamps the digest of the signature value.
    TS_MSG_IMPRINT* pImprint = TS_TST_INFO_get_msg_imprint(pInfo.get());
    const ASN1_OBJECT* pAlgorithm = nullptr;
    X509_ALGOR_get0(&pAlgorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(pImprint));
    const EVP_MD* pDigest = pAlgorithm ? EVP_get_digestbyobj(pAlgorithm) : nullptr;
    const ASN1_OCTET_STRING* pSignature = CMS_SignerInfo_get0_signature(pSigner);
    const ASN1_OCTET_STRING* pStamped = TS_MSG_IMPRINT_get_msg(pImprint);
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    // Hashes the signature value with the token's own digest algorithm and compares the result
    // with the stamped one. Lengths are compared first, since CRYPTO_memcmp reads nDigest bytes
    // from both sides: a 32-byte digest against a 20-byte imprint stops there. Without this match,
    // a genuine token made for other data would be accepted.
    if (!pDigest || !pSignature || !pStamped ||
        !EVP_Digest(ASN1_STRING_get0_data(pSignature), std::size_t(ASN1_STRING_length(pSignature)), aDigest, &nDigest,
                    pDigest, nullptr) ||
        int(nDigest) != ASN1_STRING_length(pStamped) ||
        CRYPTO_memcmp(aDigest, ASN1_STRING_get0_data(pStamped), nDigest) != 0) {
        ERR_clear_error();
        return QDateTime();
    }

    // The verification context frees its store; it gets a reference of its own.
    std::unique_ptr<TS_VERIFY_CTX, TsVerifyCtxDeleter> pContext(TS_VERIFY_CTX_new());
    if (!pContext || X509_STORE_up_ref(pStore) != 1)
        return QDateTime();
    TS_VERIFY_CTX_set_store(pContext.get(), pStore);
    // Only the token's signature and its signer's chain are requested here; the imprint was
    // already compared above.
    TS_VERIFY_CTX_set_flags(pContext.get(), TS_VFY_SIGNATURE);
    const bool bTrusted = TS_RESP_verify_token(pContext.get(), pToken.get()) == 1;
    ERR_clear_error();
    return bTrusted ? FromAsn1Time(TS_TST_INFO_get_time(pInfo.get())) : QDateTime();
}

} // namespace

void CPackageSignatureCheck::Check(const QString& qsPackage, X509_STORE* pStore)
{
    // Clears what an earlier call left behind, so that one object can check several packages.
    // Status and reason need no reset, because Finish sets both on every path.
    m_chain.clear();
    m_timestamp = QDateTime();
    CXarReader reader;
    // Captures the reader by reference, so the answer reflects its state at the time of the call,
    // after the step that failed.
    const auto unreadable = [&reader]() { return reader.IsDamaged() ? Status::Damaged : Status::Malformed; };
    if (!reader.Open(qsPackage))
        return Finish(reader.HasXarMagic() ? unreadable() : Status::NotAPackage, reader.ErrorString());
    // An unsigned package is reported before its files are verified, so NoSignature says nothing
    // about their condition.
    if (reader.Signatures().isEmpty())
        return Finish(Status::NoSignature);
    // The signatures below cover only the checksum of the table of contents, so the file contents
    // need this pass of their own.
    for (const XarEntry& entry : reader.Entries()) {
        if (entry.type == XarEntry::Type::File && !reader.VerifyEntry(entry))
            return Finish(unreadable(), reader.ErrorString());
    }

    const XarSignature* pRsa = nullptr;
    const XarSignature* pCms = nullptr;
    // The first signature of each kind counts; further ones and unknown styles are passed over.
    for (const XarSignature& signature : reader.Signatures()) {
        if (!pRsa && signature.qsElement == QLatin1String(Xar::kSignatureElement) &&
            signature.qsStyle.compare(QLatin1String("RSA"), Qt::CaseInsensitive) == 0)
            pRsa = &signature;
        else if (!pCms && signature.qsElement == QLatin1String(Xar::kExtraSignatureElement) &&
                 signature.qsStyle.compare(QLatin1String("CMS"), Qt::CaseInsensitive) == 0)
            pCms = &signature;
    }
    if (!pRsa && !pCms)
        return Finish(Status::Invalid, QStringLiteral("the package carries neither an RSA nor a CMS signature"));
    for (const XarSignature* pSignature : {pRsa, pCms}) {
        if (pSignature && !pSignature->bComplete)
            return Finish(
                Status::Invalid,
                QStringLiteral("the %1 signature has no valid offset, size or certificates").arg(pSignature->qsStyle));
    }

    // The certificates the table of contents names, the signer first; both signatures
    // must name the same signer.
    const XarSignature& named = pRsa ? *pRsa : *pCms;
    for (const QByteArray& baDer : named.certificates) {
        X509Ptr pCert = Certificate(baDer);
        if (!pCert) {
            ERR_clear_error();
            return Finish(Status::Invalid, QStringLiteral("a certificate of the signature is malformed"));
        }
        m_chain.push_back(std::move(pCert));
    }
    // Everything below relies on m_chain.front() being the signer, so an empty list must end here.
    if (m_chain.empty())
        return Finish(Status::Invalid, QStringLiteral("the signature names no certificate"));
    // A CMS entry may name no certificates when an RSA entry does; VerifyCms still compares its
    // actual signer with m_chain.front().
    if (pRsa && pCms && !pCms->certificates.isEmpty() && pCms->certificates.first() != pRsa->certificates.first())
        return Finish(Status::Invalid, QStringLiteral("the RSA and the CMS signature name different signers"));

    const QByteArray& baChecksum = reader.TocChecksum();
    QByteArray baSignature;
    // When both signatures are present both must verify; a good one does not make up for a bad
    // one.
    if (pRsa) {
        if (!reader.ReadHeap(pRsa->nOffset, pRsa->nSize, kMaxRsaBytes, &baSignature))
            return Finish(Status::Invalid, reader.ErrorString());
        if (!VerifyRsa(baSignature, baChecksum))
            return Finish(Status::Invalid, QStringLiteral("the RSA signature does not verify"));
    }
    if (pCms) {
        if (!reader.ReadHeap(pCms->nOffset, pCms->nSize, kMaxCmsBytes, &baSignature))
            return Finish(Status::Invalid, reader.ErrorString());
        if (!VerifyCms(baSignature, baChecksum, pStore))
            return Finish(Status::Invalid, QStringLiteral("the CMS signature does not verify"));
    }
    // Must come last: it needs the time stamp from VerifyCms and replaces m_chain, whose named
    // certificates the verifications use.
    JudgeChain(pStore);
}

bool CPackageSignatureCheck::VerifyRsa(const QByteArray& baSignature, const QByteArray& baChecksum)
{
    // The checksum is passed as a finished SHA-1 digest. EVP_PKEY_verify does not hash its input,
    // so it must not be given the table of contents itself.
    EvpPkeyCtxPtr pContext(EVP_PKEY_CTX_new(X509_get0_pubkey(m_chain.front().get()), nullptr));
    const bool bOk =
        pContext && EVP_PKEY_verify_init(pContext.get()) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(pContext.get(), RSA_PKCS1_PADDING) > 0 &&
        EVP_PKEY_CTX_set_signature_md(pContext.get(), EVP_sha1()) > 0 &&
        EVP_PKEY_verify(pContext.get(), reinterpret_cast<const unsigned char*>(baSignature.constData()),
                        std::size_t(baSignature.size()), reinterpret_cast<const unsigned char*>(baChecksum.constData()),
                        std::size_t(baChecksum.size())) == 1;
    ERR_clear_error();
    return bOk;
}

bool CPackageSignatureCheck::VerifyCms(const QByteArray& baSignature, const QByteArray& baChecksum, X509_STORE* pStore)
{
    // The signature is zero-padded to its room; the reader stops at its end.
    BioPtr pIn(BIO_new_mem_buf(baSignature.constData(), baSignature.size()));
    CmsPtr pCms(pIn ? d2i_CMS_bio(pIn.get(), nullptr) : nullptr);
    // The message must be signed data without content of its own, because what has to be verified
    // is the checksum supplied from outside.
    if (!pCms || OBJ_obj2nid(CMS_get0_type(pCms.get())) != NID_pkcs7_signed || CMS_is_detached(pCms.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    // Only the signature is checked here; the chain is judged by JudgeChain.
    const X509StackPtr pCerts = StackOf(m_chain, 0);
    BioPtr pContent(BIO_new_mem_buf(baChecksum.constData(), baChecksum.size()));
    bool bOk = pCerts && pContent && DigestsStart(pCms.get(), pContent.get()) &&
               CMS_verify(pCms.get(), pCerts.get(), nullptr, pContent.get(), nullptr,
                          CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
    if (bOk) {
        STACK_OF(X509)* pSigners = CMS_get0_signers(pCms.get());
        // CMS_verify can also find signer certificates inside the message, so success alone does
        // not tie it to the named signer. Requiring exactly one signer also makes index 0 below
        // the right signer info.
        bOk = sk_X509_num(pSigners) == 1 && X509_cmp(sk_X509_value(pSigners, 0), m_chain.front().get()) == 0;
        // Frees only the stack; its certificates still belong to the message.
        sk_X509_free(pSigners);
    }
    // A missing or untrusted time stamp does not fail the signature; it leaves m_timestamp null,
    // and JudgeChain falls back to the current time.
    if (bOk)
        m_timestamp = TrustedTimestamp(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(pCms.get()), 0), pStore);
    ERR_clear_error();
    return bOk;
}

void CPackageSignatureCheck::JudgeChain(X509_STORE* pStore)
{
    X509StoreCtxPtr pContext(X509_STORE_CTX_new());
    // The package's other certificates only help to build the path; trust has to come from pStore.
    const X509StackPtr pUntrusted = StackOf(m_chain, 1);
    const bool bTrusted = pContext && pUntrusted &&
                          X509_STORE_CTX_init(pContext.get(), pStore, m_chain.front().get(), pUntrusted.get()) == 1 &&
                          X509_verify_cert(pContext.get()) == 1;
    ERR_clear_error();
    if (!bTrusted)
        return Finish(Status::Untrusted);

    std::vector<X509Ptr> chain;
    STACK_OF(X509)* pBuilt = X509_STORE_CTX_get0_chain(pContext.get());
    for (int i = 0; i < sk_X509_num(pBuilt); ++i) {
        X509* pCert = sk_X509_value(pBuilt, i);
        // The context owns the built chain, so each certificate needs its own reference to outlive
        // it.
        X509_up_ref(pCert);
        chain.emplace_back(pCert);
    }
    // From here the chain is the verified path from the signer to its anchor, not the list the
    // package named.
    m_chain = std::move(chain);

    // With a trusted time stamp the certificates count as they were when it was made.
    std::time_t nWhen = m_timestamp.isValid() ? std::time_t(m_timestamp.toSecsSinceEpoch()) : std::time(nullptr);
    for (const X509Ptr& pCert : m_chain) {
        // X509_cmp_time gives -1 for a time earlier than or equal to nWhen, so a certificate
        // ending exactly then counts as expired. The chain is walked from the signer up, and the
        // first certificate outside its period decides the status.
        if (X509_cmp_time(X509_get0_notAfter(pCert.get()), &nWhen) < 0)
            return Finish(Status::Expired);
        if (X509_cmp_time(X509_get0_notBefore(pCert.get()), &nWhen) > 0)
            return Finish(Status::Untrusted);
    }
    Finish(Status::Trusted);
}

// The chain is kept for the three statuses reached after the signatures verified, so even an
// untrusted signer can be shown. For the others it is dropped, because its certificates were named
// by the package but not confirmed by a signature.
void CPackageSignatureCheck::Finish(Status status, const QString& qsReason)
{
    m_status = status;
    m_qsReason = qsReason;
    if (status != Status::Trusted && status != Status::Expired && status != Status::Untrusted)
        m_chain.clear();
}
