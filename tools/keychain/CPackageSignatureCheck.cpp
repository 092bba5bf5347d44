#include "keychain/CPackageSignatureCheck.h"

#include "formats/CXarReader.h"
#include "keychain/TimestampTrust.h"
#include "signing/CTimestampToken.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <ctime>

namespace {

// An RSA signature has the size of its key.
constexpr std::uint64_t kMaxRsaBytes = 64 << 10;

// The certificate, when the bytes are exactly one DER certificate.
X509Ptr Certificate(const QByteArray& baDer)
{
    const auto* pStart = reinterpret_cast<const unsigned char*>(baDer.constData());
    const unsigned char* pCursor = pStart;
    X509Ptr pCert(d2i_X509(nullptr, &pCursor, baDer.size()));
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
    BIO* pChain = CMS_dataInit(pCms, pContent);
    if (!pChain)
        return false;
    // The digest BIOs in front of the content go; the content stays its owner's.
    while (pChain && pChain != pContent) {
        BIO* pNext = BIO_pop(pChain);
        BIO_free(pChain);
        pChain = pNext;
    }
    return true;
}

X509StackPtr StackOf(const std::vector<X509Ptr>& certs, std::size_t nFirst)
{
    X509StackPtr pStack(sk_X509_new_null());
    for (std::size_t i = nFirst; pStack && i < certs.size(); ++i)
        sk_X509_push(pStack.get(), certs.at(i).get());
    return pStack;
}

// The time of the signature's time-stamp token when the token stamps this very
// signature and its authority is trusted; null otherwise.
QDateTime TrustedTimestamp(const QByteArray& baSignature, X509_STORE* pStore)
{
    CTimestampToken token;
    QString qsReason;
    if (!token.ReadFromSignature(baSignature) || !token.StampsSignature() ||
        !VerifyTimestampToken(token, pStore, &qsReason))
        return QDateTime();
    return token.Time();
}

} // namespace

void CPackageSignatureCheck::Check(const QString& qsPackage, X509_STORE* pStore)
{
    m_chain.clear();
    m_timestamp = QDateTime();
    CXarReader reader;
    const auto unreadable = [&reader]() { return reader.IsDamaged() ? Status::Damaged : Status::Malformed; };
    if (!reader.Open(qsPackage))
        return Finish(reader.HasXarMagic() ? unreadable() : Status::NotAPackage, reader.ErrorString());
    if (reader.Signatures().isEmpty())
        return Finish(Status::NoSignature);
    for (const XarEntry& entry : reader.Entries()) {
        if (entry.type == XarEntry::Type::File && !reader.VerifyEntry(entry))
            return Finish(unreadable(), reader.ErrorString());
    }

    const XarSignature* pRsa = nullptr;
    const XarSignature* pCms = nullptr;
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
    if (m_chain.empty())
        return Finish(Status::Invalid, QStringLiteral("the signature names no certificate"));
    if (pRsa && pCms && !pCms->certificates.isEmpty() && pCms->certificates.first() != pRsa->certificates.first())
        return Finish(Status::Invalid, QStringLiteral("the RSA and the CMS signature name different signers"));

    const QByteArray& baChecksum = reader.TocChecksum();
    QByteArray baSignature;
    if (pRsa) {
        if (!reader.ReadHeap(pRsa->nOffset, pRsa->nSize, kMaxRsaBytes, &baSignature))
            return Finish(Status::Invalid, reader.ErrorString());
        if (!VerifyRsa(baSignature, baChecksum))
            return Finish(Status::Invalid, QStringLiteral("the RSA signature does not verify"));
    }
    if (pCms) {
        if (!reader.ReadHeap(pCms->nOffset, pCms->nSize, Xar::kMaxCmsSignatureBytes, &baSignature))
            return Finish(Status::Invalid, reader.ErrorString());
        if (!VerifyCms(baSignature, baChecksum, pStore))
            return Finish(Status::Invalid, QStringLiteral("the CMS signature does not verify"));
    }
    JudgeChain(pStore);
}

bool CPackageSignatureCheck::VerifyRsa(const QByteArray& baSignature, const QByteArray& baChecksum)
{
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
        bOk = sk_X509_num(pSigners) == 1 && X509_cmp(sk_X509_value(pSigners, 0), m_chain.front().get()) == 0;
        sk_X509_free(pSigners);
    }
    if (bOk)
        m_timestamp = TrustedTimestamp(baSignature, pStore);
    ERR_clear_error();
    return bOk;
}

void CPackageSignatureCheck::JudgeChain(X509_STORE* pStore)
{
    X509StoreCtxPtr pContext(X509_STORE_CTX_new());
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
        X509_up_ref(pCert);
        chain.emplace_back(pCert);
    }
    m_chain = std::move(chain);

    // With a trusted time stamp the certificates count as they were when it was made.
    std::time_t nWhen = m_timestamp.isValid() ? std::time_t(m_timestamp.toSecsSinceEpoch()) : std::time(nullptr);
    for (const X509Ptr& pCert : m_chain) {
        if (X509_cmp_time(X509_get0_notAfter(pCert.get()), &nWhen) < 0)
            return Finish(Status::Expired);
        if (X509_cmp_time(X509_get0_notBefore(pCert.get()), &nWhen) > 0)
            return Finish(Status::Untrusted);
    }
    Finish(Status::Trusted);
}

void CPackageSignatureCheck::Finish(Status status, const QString& qsReason)
{
    m_status = status;
    m_qsReason = qsReason;
    if (status != Status::Trusted && status != Status::Expired && status != Status::Untrusted)
        m_chain.clear();
}
