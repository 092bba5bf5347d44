/*
 * Signs a flat package by checking the key and the input, encoding the certificates, and then
 * handing CXarSignedWriter a callback that makes an RSA and a CMS signature over the checksum it
 * receives. The room for both signatures is stated before the writer runs, so Sign() first makes a
 * trial CMS signature to learn its size. A time-stamp token can still outgrow that room, and the
 * write is then repeated once with more. The helpers report errors as text through a pointer,
 * which Sign() passes on with a failure kind through Fail().
 */
#include "keychain/CSignedPackageWriter.h"

#include "formats/CXarReader.h"
#include "formats/CXarSignedWriter.h"
#include "keychain/IdentityStore.h"
#include "platform/COutputFile.h"

#include <openssl/cms.h>
#include <openssl/rsa.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

QByteArray Der(X509* pCert)
{
    unsigned char* pDer = nullptr;
    // With a null pDer, i2d_X509 allocates the buffer itself and leaves its address there, so it
    // has to be released with OPENSSL_free.
    const int nLength = i2d_X509(pCert, &pDer);
    // An empty array stands for a failed encoding; Sign() looks for it before it uses the
    // certificates.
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
    // Setting SHA-1 as the signature digest makes OpenSSL wrap the input in a DigestInfo without
    // hashing it again, so baChecksum must be exactly 20 bytes long. The last call passes no
    // output buffer and only asks for the greatest signature length.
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
    // The second call sets nLength to the bytes really written, which may be fewer than the length
    // first asked for.
    baSignature.truncate(int(nLength));
    *pbaSignature = baSignature;
    return true;
}

// The token goes into the signer's unsigned attributes, which its signature does not
// cover, so it is added once the signature is made.
bool AddTimestamp(CMS_SignerInfo* pSigner, const CSignedPackageWriter::Stamper& stamp, QString* pqsError)
{
    // The signature value exists only after CMS_final, so this function must not be called before
    // it. The pointer still belongs to pSigner.
    const ASN1_OCTET_STRING* pValue = CMS_SignerInfo_get0_signature(pSigner);
    QByteArray baToken;
    if (!stamp(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(pValue)), ASN1_STRING_length(pValue)),
               &baToken, pqsError))
        return false;
    // baToken must be the whole DER encoding, with its own SEQUENCE header, because the bytes
    // become the attribute's value as they stand.
    if (CMS_unsigned_add1_attr_by_NID(pSigner, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, baToken.constData(),
                                      baToken.size()) != 1) {
        *pqsError = QStringLiteral("cannot add the time stamp to the CMS signature: %1").arg(TakeOpenSslErrors());
        return false;
    }
    return true;
}

// Writes *pbaSignature only on success. With an empty stamp it adds no time stamp, which is how
// Sign() makes its trial.
bool CmsSignature(const SigningIdentity& identity, const QByteArray& baChecksum,
                  const CSignedPackageWriter::Stamper& stamp, QByteArray* pbaSignature, QString* pqsError)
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
    // CMS_PARTIAL keeps the structure open, so that the signer can be added with SHA-1 and its
    // algorithm changed before CMS_final signs. The stack holds only the chain, as CMS_add1_signer
    // puts in the signer's own certificate.
    CmsPtr pCms(CMS_sign(nullptr, nullptr, pChain.get(), nullptr, nFlags));
    if (!pCms)
        return fail();
    CMS_SignerInfo* pSigner =
        CMS_add1_signer(pCms.get(), identity.pCert.get(), identity.pKey.get(), EVP_sha1(), nFlags);
    if (!pSigner)
        return fail();
    // OpenSSL names the algorithm rsaEncryption; Apple's signatures name the pair.
    X509_ALGOR* pAlgorithm = nullptr;
    // The get0 call returns a pointer into the signer, so setting pAlgorithm changes the signature
    // in place.
    CMS_SignerInfo_get0_algs(pSigner, nullptr, nullptr, nullptr, &pAlgorithm);
    if (!pAlgorithm || !X509_ALGOR_set0(pAlgorithm, OBJ_nid2obj(NID_sha1WithRSAEncryption), V_ASN1_NULL, nullptr))
        return fail();
    // The memory BIO reads baChecksum without copying it, so the array has to stay unchanged until
    // CMS_final is done.
    BioPtr pContent(BIO_new_mem_buf(baChecksum.constData(), baChecksum.size()));
    BioPtr pOut(BIO_new(BIO_s_mem()));
    if (!pContent || !pOut || !CMS_final(pCms.get(), pContent.get(), nullptr, nFlags))
        return fail();
    // The stamp needs the finished signature value, and it must be in place before the structure
    // is encoded below.
    if (stamp && !AddTimestamp(pSigner, stamp, pqsError))
        return false;
    if (!i2d_CMS_bio(pOut.get(), pCms.get()))
        return fail();
    char* pData = nullptr;
    // The data belongs to pOut, so it is copied before the BIO goes away.
    const long nLength = BIO_get_mem_data(pOut.get(), &pData);
    *pbaSignature = QByteArray(pData, int(nLength));
    return true;
}

// The room for a CMS signature of nBytes: Apple's, or whole kilobytes beyond it.
std::uint64_t CmsRoom(std::uint64_t nBytes)
{
    // A size of 9216 or less gets 9216. Beyond that the result is larger than nBytes even at a
    // whole kilobyte: 9217 gives (9 + 1) * 1024 = 10240, and 10240 gives 11264.
    if (nBytes <= CSignedPackageWriter::kCmsReserved)
        return CSignedPackageWriter::kCmsReserved;
    return (nBytes / 1024 + 1) * 1024;
}

} // namespace

bool CSignedPackageWriter::Sign(const SigningIdentity& identity, const QString& qsIn, const QString& qsOut,
                                const Stamper& stamp)
{
    m_failure = WorkResult::Failure::None;
    // An RSA-PSS key has another base id and is refused here too, since RsaSignature() needs
    // PKCS#1 v1.5 padding.
    if (EVP_PKEY_get_base_id(identity.pKey.get()) != EVP_PKEY_RSA)
        return Fail(
            QStringLiteral("the identity \"%1\" has no RSA key, which package signatures need").arg(identity.qsName),
            WorkResult::Failure::BadInput);
    CXarReader reader;
    if (!reader.Open(qsIn))
        return Fail(reader.ErrorString(), reader.FailureKind());

    // The signer comes first and the chain follows in its own order; both signature slots get this
    // same list.
    QVector<QByteArray> certificates{Der(identity.pCert.get())};
    for (const X509Ptr& pLink : identity.chain)
        certificates << Der(pLink.get());
    for (const QByteArray& baCertificate : qAsConst(certificates)) {
        if (baCertificate.isEmpty())
            return Fail(QStringLiteral("cannot encode a certificate of \"%1\"").arg(identity.qsName));
    }

    // The CMS signature has the same length for every checksum: a trial decides its room.
    // A token's length is known only once it is there: room for a usual one is kept, and
    // a longer one makes the signing start again with room for it.
    QByteArray baTrial;
    QString qsError;
    // Only the length of this result is used. The empty Stamper keeps the trial from asking an
    // authority for a token.
    if (!CmsSignature(identity, QByteArray(20, '\0'), Stamper(), &baTrial, &qsError))
        return Fail(qsError);
    // A trial of 4000 bytes fits the usual 9216; with a stamper it counts as 4000 + 6144 = 10144
    // and gets 10240.
    std::uint64_t nCmsSize = CmsRoom(std::uint64_t(baTrial.size()) + (stamp ? kTimestampRoom : 0));

    // The output is opened only now, so a bad key, input or certificate is reported before it is
    // touched.
    COutputFile output;
    if (!output.Open(qsOut))
        return Fail(output.ErrorString(), output.FailureKind());
    for (bool bFirst = true;; bFirst = false) {
        // The order of the slots must match the order in which the callback fills pSignatures:
        // RSA, then CMS. The RSA room is the modulus length, 256 bytes for a 2048-bit key.
        const QVector<XarSignatureSlot> places{
            {QLatin1String(Xar::kSignatureElement), QStringLiteral("RSA"),
             std::uint64_t(EVP_PKEY_get_size(identity.pKey.get())), certificates},
            {QLatin1String(Xar::kExtraSignatureElement), QStringLiteral("CMS"), nCmsSize, certificates}};
        // Stays 0 when the callback fails or is not reached, which keeps such failures from being
        // taken for a lack of room.
        std::uint64_t nCmsMade = 0;
        const CXarSignedWriter::Signer sign = [&identity, &stamp, &nCmsMade](const QByteArray& baChecksum,
                                                                             QVector<QByteArray>* pSignatures,
                                                                             QString* pqsError) {
            QByteArray baRsa;
            QByteArray baCms;
            if (!RsaSignature(identity.pKey.get(), baChecksum, &baRsa, pqsError) ||
                !CmsSignature(identity, baChecksum, stamp, &baCms, pqsError))
                return false;
            nCmsMade = std::uint64_t(baCms.size());
            *pSignatures = {baRsa, baCms};
            return true;
        };
        CXarSignedWriter writer;
        if (writer.Write(reader, places, sign, output.Handle()))
            break;
        // Only a first attempt whose CMS signature was longer than its room is repeated; other
        // failures, and a second one, end the signing.
        if (!bFirst || nCmsMade <= nCmsSize)
            return Fail(writer.ErrorString());
        // The token came out longer than its room: once more, with room for it.
        nCmsSize = CmsRoom(nCmsMade + 1024);
        // Removes what the first attempt wrote, as the second one writes to the same handle.
        if (::ftruncate(output.Handle(), 0) != 0)
            return Fail(QStringLiteral("cannot empty %1: %2").arg(output.StagingPath(), ErrnoText(errno)),
                        WorkResult::Failure::WorkFailed);
    }
    if (!output.Commit())
        return Fail(output.ErrorString(), output.FailureKind());
    return true;
}

bool CSignedPackageWriter::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    // Returns false so that callers can write "return Fail(...)". The text is meaningful only
    // after Sign() has returned false.
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}
