/*
 * Writes a signed copy of a xar package that carries two signatures over one checksum, a plain RSA
 * one and a CMS one. Sign first checks the key type, opens the input, encodes the certificates and
 * makes a trial CMS signature to learn how much room to reserve. It then gives the writer the two
 * slots and a callback, which the helpers in the unnamed namespace serve once the checksum is
 * known. Errors come back as false plus a text, and Commit runs only after a successful write.
 */
#include "signing/CSignedPackageWriter.h"

#include "platform/CXarReader.h"
#include "platform/COutputFile.h"
#include "platform/CXarSignedWriter.h"
#include "signing/IdentityStore.h"

#include <openssl/cms.h>
#include <openssl/rsa.h>

namespace {

// Returns an empty array on failure, which Sign tests for after encoding the whole list.
QByteArray Der(X509* pCert)
{
    // A null pointer makes i2d_X509 allocate the buffer itself, so it is freed here after
    // QByteArray has copied the bytes.
    unsigned char* pDer = nullptr;
    const int nLength = i2d_X509(pCert, &pDer);
    if (nLength <= 0)
        return QByteArray();
    const QByteArray baDer(reinterpret_cast<const char*>(pDer), nLength);
    OPENSSL_free(pDer);
    return baDer;
}

// PKCS#1 v1.5 over the SHA-1 DigestInfo of the checksum, which is itself a SHA-1.
bool RsaSignature(EVP_PKEY* pKey, const QByteArray& baChecksum, QByteArray* pbaSignature, QString* pqsError)
{
    EvpPkeyCtxPtr pContext(EVP_PKEY_CTX_new(pKey, nullptr));
    std::size_t nLength = 0;
    const auto* pData = reinterpret_cast<const unsigned char*>(baChecksum.constData());
    // EVP_PKEY_sign does not hash its input: with the digest set to SHA-1 it takes the checksum as
    // a finished 20-byte digest, and another length fails. This first call has no output buffer
    // and only asks for the maximum size, 256 bytes for a 2048-bit key.
    if (!pContext || EVP_PKEY_sign_init(pContext.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(pContext.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(pContext.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_sign(pContext.get(), nullptr, &nLength, pData, std::size_t(baChecksum.size())) <= 0) {
        *pqsError = QStringLiteral("cannot make the RSA signature: %1").arg(TakeOpenSslErrors());
        return false;
    }
    QByteArray baSignature(int(nLength), '\0');
    if (EVP_PKEY_sign(pContext.get(), reinterpret_cast<unsigned char*>(baSignature.data()), &nLength, pData,
                      std::size_t(baChecksum.size())) <= 0) {
        *pqsError = QStringLiteral("cannot make the RSA signature: %1").arg(TakeOpenSslErrors());
        return false;
    }
    // The second call replaces nLength with the number of bytes really written.
    baSignature.truncate(int(nLength));
    *pbaSignature = baSignature;
    return true;
}

// Unlike RsaSignature, this treats the checksum as content: CMS hashes it again, and that hash
// becomes the messageDigest attribute.
bool CmsSignature(const SigningIdentity& identity, const QByteArray& baChecksum, QByteArray* pbaSignature,
                  QString* pqsError)
{
    const auto fail = [pqsError]() {
        *pqsError = QStringLiteral("cannot make the CMS signature: %1").arg(TakeOpenSslErrors());
        return false;
    };
    // No S/MIME capabilities: the signed attributes are contentType, signingTime and
    // messageDigest, as in Apple's signatures.
    const unsigned int nFlags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    X509StackPtr pChain(sk_X509_new_null());
    for (const X509Ptr& pLink : identity.chain)
        sk_X509_push(pChain.get(), pLink.get());
    // CMS_PARTIAL puts off the signing until CMS_final, so the signer can be added and its
    // algorithm changed first. CMS_DETACHED keeps the checksum out of the result, and CMS_BINARY
    // stops line-ending translation of its raw bytes.
    CmsPtr pCms(CMS_sign(nullptr, nullptr, pChain.get(), nullptr, nFlags));
    if (!pCms)
        return fail();
    CMS_SignerInfo* pSigner =
        CMS_add1_signer(pCms.get(), identity.pCert.get(), identity.pKey.get(), EVP_sha1(), nFlags);
    if (!pSigner)
        return fail();
    // OpenSSL names the algorithm rsaEncryption; Apple's signatures name the pair.
    X509_ALGOR* pAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(pSigner, nullptr, nullptr, nullptr, &pAlgorithm);
    if (!pAlgorithm || !X509_ALGOR_set0(pAlgorithm, OBJ_nid2obj(NID_sha1WithRSAEncryption), V_ASN1_NULL, nullptr))
        return fail();
    BioPtr pContent(BIO_new_mem_buf(baChecksum.constData(), baChecksum.size()));
    BioPtr pOut(BIO_new(BIO_s_mem()));
    if (!pContent || !pOut || !CMS_final(pCms.get(), pContent.get(), nullptr, nFlags) ||
        !i2d_CMS_bio(pOut.get(), pCms.get()))
        return fail();
    char* pData = nullptr;
    // The data still belongs to pOut, so it must be copied before this function returns.
    const long nLength = BIO_get_mem_data(pOut.get(), &pData);
    *pbaSignature = QByteArray(pData, int(nLength));
    return true;
}

} // namespace

bool CSignedPackageWriter::Sign(const SigningIdentity& identity, const QString& qsIn, const QString& qsOut)
{
    m_failure = WorkResult::Failure::None;
    if (EVP_PKEY_get_base_id(identity.pKey.get()) != EVP_PKEY_RSA)
        return Fail(
            QStringLiteral("the identity \"%1\" has no RSA key, which package signatures need").arg(identity.qsName),
            WorkResult::Failure::BadInput);
    CXarReader reader;
    if (!reader.Open(qsIn))
        return Fail(reader.ErrorString(), reader.FailureKind());

    // Signing certificate first, then the chain in its own order; both slots get this same list.
    QVector<QByteArray> certificates{Der(identity.pCert.get())};
    for (const X509Ptr& pLink : identity.chain)
        certificates << Der(pLink.get());
    for (const QByteArray& baCertificate : qAsConst(certificates)) {
        if (baCertificate.isEmpty())
            return Fail(QStringLiteral("cannot encode a certificate of \"%1\"").arg(identity.qsName));
    }

    // The CMS signature has the same length for every checksum: a trial decides its room.
    QByteArray baTrial;
    QString qsError;
    if (!CmsSignature(identity, QByteArray(20, '\0'), &baTrial, &qsError))
        return Fail(qsError);
    std::uint64_t nCmsSize = kCmsReserved;
    // Rounds up to the next multiple of 1024 when the default room is too small: a trial of 9000
    // bytes would give (8 + 1) * 1024 = 9216.
    if (std::uint64_t(baTrial.size()) > nCmsSize)
        nCmsSize = (std::uint64_t(baTrial.size()) / 1024 + 1) * 1024;
    // The order here, RSA then CMS, must match the order in which the callback below fills
    // pSignatures.
    const QVector<XarSignatureSlot> places{
        {QLatin1String(Xar::kSignatureElement), QStringLiteral("RSA"),
         std::uint64_t(EVP_PKEY_get_size(identity.pKey.get())), certificates},
        {QLatin1String(Xar::kExtraSignatureElement), QStringLiteral("CMS"), nCmsSize, certificates}};
    const CXarSignedWriter::Signer sign = [&identity](const QByteArray& baChecksum, QVector<QByteArray>* pSignatures,
                                                      QString* pqsError) {
        QByteArray baRsa;
        QByteArray baCms;
        if (!RsaSignature(identity.pKey.get(), baChecksum, &baRsa, pqsError) ||
            !CmsSignature(identity, baChecksum, &baCms, pqsError))
            return false;
        *pSignatures = {baRsa, baCms};
        return true;
    };

    COutputFile output;
    if (!output.Open(qsOut))
        return Fail(output.ErrorString(), output.FailureKind());
    CXarSignedWriter writer;
    if (!writer.Write(reader, places, sign, output.Handle()))
        return Fail(writer.ErrorString());
    if (!output.Commit())
        return Fail(output.ErrorString(), output.FailureKind());
    return true;
}

bool CSignedPackageWriter::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}
