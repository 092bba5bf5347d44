/*
 * Gets a time-stamp token over some bytes by hashing them, sending the hash with a random nonce to
 * the authority through HttpPost(), and checking the answer step by step. Stamp() parses the
 * reply, then tests its status, then compares the token's version, imprint and nonce with the
 * request, and lets VerifyTimestampToken() judge the token last. The digest and the nonce
 * therefore stay alive from the request to the comparison. The first test that fails ends the call
 * with a reason in m_qsError, and the caller's token is written only when all have passed.
 */
#include "keychain/CTimestampClient.h"

#include "keychain/HttpPost.h"
#include "keychain/OpenSslHelpers.h"
#include "keychain/TimestampTrust.h"
#include "signing/CTimestampToken.h"

#include <QStringList>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ts.h>

#include <cstring>
#include <iterator>
#include <utility>

namespace {

// These deleters let unique_ptr free the OpenSSL objects on the many early returns of Stamp().
struct TsReqDeleter
{
    void operator()(TS_REQ* pRequest) const { TS_REQ_free(pRequest); }
};
struct TsRespDeleter
{
    void operator()(TS_RESP* pReply) const { TS_RESP_free(pReply); }
};
struct TsImprintDeleter
{
    void operator()(TS_MSG_IMPRINT* pImprint) const { TS_MSG_IMPRINT_free(pImprint); }
};
struct AlgorDeleter
{
    void operator()(X509_ALGOR* pAlgorithm) const { X509_ALGOR_free(pAlgorithm); }
};
struct IntegerDeleter
{
    void operator()(ASN1_INTEGER* pInteger) const { ASN1_INTEGER_free(pInteger); }
};
struct BignumDeleter
{
    void operator()(BIGNUM* pNumber) const { BN_free(pNumber); }
};

constexpr int kSha256Bytes = 32;
// Eight bytes give the 64-bit nonce; RandomNonce() relies on this size when it shapes the first
// byte.
constexpr int kNonceBytes = 8;

// A positive 64-bit nonce of the random generator.
ASN1_INTEGER* RandomNonce()
{
    unsigned char aNonce[kNonceBytes];
    // RAND_bytes returns 1 only on success. A null result makes Stamp() give up rather than send a
    // request without a nonce.
    if (RAND_bytes(aNonce, kNonceBytes) != 1)
        return nullptr;
    // Clearing the top bit keeps the DER integer free of a leading zero byte, and setting the next
    // one keeps the number from getting shorter: 0x03 becomes 0x43 and 0xff becomes 0x7f. The
    // other 62 bits stay random.
    aNonce[0] = (aNonce[0] & 0x7f) | 0x40; // positive, and always eight bytes long
    std::unique_ptr<BIGNUM, BignumDeleter> pNumber(BN_bin2bn(aNonce, kNonceBytes, nullptr));
    // BN_to_ASN1_INTEGER allocates a new integer, which the caller owns, so the number can be
    // freed here.
    return pNumber ? BN_to_ASN1_INTEGER(pNumber.get(), nullptr) : nullptr;
}

// The status of a refused request, its failure information and the authority's text.
QString Refusal(TS_STATUS_INFO* pStatus)
{
    // The position in this table is the status value of the reply, 0 for "granted" to 5 for
    // "revocationNotification", so the order must not change.
    static const char* const apszStatuses[] = {"granted", "grantedWithMods",   "rejection",
                                               "waiting", "revocationWarning", "revocationNotification"};
    static const struct
    {
        int nBit;
        const char* pszName;
    } aFailures[] = {{TS_INFO_BAD_ALG, "unrecognized or unsupported algorithm"},
                     {TS_INFO_BAD_REQUEST, "transaction not permitted or supported"},
                     {TS_INFO_BAD_DATA_FORMAT, "the data was formatted wrongly"},
                     {TS_INFO_TIME_NOT_AVAILABLE, "its time source is not available"},
                     {TS_INFO_UNACCEPTED_POLICY, "the policy is not supported"},
                     {TS_INFO_UNACCEPTED_EXTENSION, "the extension is not supported"},
                     {TS_INFO_ADD_INFO_NOT_AVAILABLE, "the additional information is not available"},
                     {TS_INFO_SYSTEM_FAILURE, "system failure"}};
    const long nStatus = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(pStatus));
    QStringList qslWhy;
    // The failure information is optional, and more than one bit may be set; each known bit adds
    // its own text.
    if (const ASN1_BIT_STRING* pFailure = TS_STATUS_INFO_get0_failure_info(pStatus)) {
        for (const auto& failure : aFailures) {
            if (ASN1_BIT_STRING_get_bit(pFailure, failure.nBit))
                qslWhy << QString::fromLatin1(failure.pszName);
        }
    }
    const STACK_OF(ASN1_UTF8STRING)* pTexts = TS_STATUS_INFO_get0_text(pStatus);
    // Without texts the stack is null and its count is -1, so the loop does not run. At most four
    // texts of 200 characters each are taken, to keep the authority from flooding the message.
    for (int i = 0; i < sk_ASN1_UTF8STRING_num(pTexts) && i < 4; ++i) {
        const ASN1_UTF8STRING* pText = sk_ASN1_UTF8STRING_value(pTexts, i);
        QString qsText =
            QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(pText)), ASN1_STRING_length(pText))
                .left(200);
        // Line breaks, tabs and escape characters from the authority become spaces, so the message
        // stays on one line.
        for (QChar& c : qsText) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        qslWhy << QLatin1Char('"') + qsText + QLatin1Char('"');
    }
    // A value outside the table is shown as a number. A status of 2 with the bad-algorithm bit
    // gives "rejection: unrecognized or unsupported algorithm".
    const QString qsStatus = nStatus >= 0 && nStatus < long(std::size(apszStatuses))
                                 ? QString::fromLatin1(apszStatuses[nStatus])
                                 : QStringLiteral("status %1").arg(nStatus);
    return qslWhy.isEmpty() ? qsStatus : QStringLiteral("%1: %2").arg(qsStatus, qslWhy.join(QStringLiteral("; ")));
}

} // namespace

// The store is kept as a bare pointer and not freed here, so it must outlive the calls to Stamp().
CTimestampClient::CTimestampClient(QString qsUrl, X509_STORE* pStore)
    : m_qsUrl(std::move(qsUrl))
    , m_pStore(pStore)
{}

bool CTimestampClient::Stamp(const QByteArray& baData, QByteArray* pbaToken)
{
    unsigned char aDigest[kSha256Bytes];
    unsigned int nDigest = 0;
    std::unique_ptr<TS_REQ, TsReqDeleter> pRequest(TS_REQ_new());
    std::unique_ptr<TS_MSG_IMPRINT, TsImprintDeleter> pImprint(TS_MSG_IMPRINT_new());
    std::unique_ptr<X509_ALGOR, AlgorDeleter> pAlgorithm(X509_ALGOR_new());
    std::unique_ptr<ASN1_INTEGER, IntegerDeleter> pNonce(RandomNonce());
    // The TS setters store copies of what they are given, so the unique_ptrs still own the
    // originals. pNonce and aDigest are needed again when the token is compared with the request.
    // The chain stops at the first step that fails.
    if (!pRequest || !pImprint || !pAlgorithm || !pNonce ||
        EVP_Digest(baData.constData(), std::size_t(baData.size()), aDigest, &nDigest, EVP_sha256(), nullptr) != 1 ||
        !X509_ALGOR_set0(pAlgorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) ||
        !TS_MSG_IMPRINT_set_algo(pImprint.get(), pAlgorithm.get()) ||
        !TS_MSG_IMPRINT_set_msg(pImprint.get(), aDigest, int(nDigest)) || !TS_REQ_set_version(pRequest.get(), 1) ||
        !TS_REQ_set_msg_imprint(pRequest.get(), pImprint.get()) || !TS_REQ_set_nonce(pRequest.get(), pNonce.get()) ||
        !TS_REQ_set_cert_req(pRequest.get(), 1))
        return Fail(QStringLiteral("cannot make the time-stamp request: %1").arg(TakeOpenSslErrors()));
    const QByteArray baRequest = ToDer(pRequest.get(), i2d_TS_REQ);
    if (baRequest.isEmpty())
        return Fail(QStringLiteral("cannot encode the time-stamp request: %1").arg(TakeOpenSslErrors()));

    QByteArray baReply;
    QString qsReason;
    // HttpPost() bounds both the size of the reply and the time spent, so the parser below gets at
    // most kMaxReplyBytes.
    if (!HttpPost(m_qsUrl, QStringLiteral("application/timestamp-query"), baRequest,
                  QStringLiteral("application/timestamp-reply"), kMaxReplyBytes, kTimeoutSeconds, &baReply, &qsReason))
        return Fail(QStringLiteral("the time-stamp authority gave no time stamp: %1").arg(qsReason));

    const auto* pStart = reinterpret_cast<const unsigned char*>(baReply.constData());
    const unsigned char* pCursor = pStart;
    // d2i_TS_RESP moves pCursor past what it has read. Comparing it with the end refuses a valid
    // reply that is followed by further bytes.
    std::unique_ptr<TS_RESP, TsRespDeleter> pReply(d2i_TS_RESP(nullptr, &pCursor, baReply.size()));
    // A failed parse leaves entries in OpenSSL's error queue; they are dropped so that they do not
    // turn up in a later message.
    ERR_clear_error();
    if (!pReply || pCursor != pStart + baReply.size())
        return Fail(QStringLiteral("%1 answered with something that is not a time-stamp reply").arg(m_qsUrl));
    TS_STATUS_INFO* pStatus = TS_RESP_get_status_info(pReply.get());
    const long nStatus = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(pStatus));
    // A reply that parses may still be a refusal, so the status is tested before the token is
    // looked for.
    if (nStatus != TS_STATUS_GRANTED && nStatus != TS_STATUS_GRANTED_WITH_MODS)
        return Fail(QStringLiteral("%1 refused the time-stamp request: %2").arg(m_qsUrl, Refusal(pStatus)));
    // Both pointers lead into pReply and must be neither freed nor used after it.
    PKCS7* pToken = TS_RESP_get_token(pReply.get());
    TS_TST_INFO* pInfo = TS_RESP_get_tst_info(pReply.get());
    if (!pToken || !pInfo)
        return Fail(QStringLiteral("%1 granted the time stamp but sent no token").arg(m_qsUrl));

    // The token must answer this very request.
    TS_MSG_IMPRINT* pStamped = TS_TST_INFO_get_msg_imprint(pInfo);
    const ASN1_OBJECT* pStampedAlgorithm = nullptr;
    X509_ALGOR_get0(&pStampedAlgorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(pStamped));
    const ASN1_OCTET_STRING* pStampedDigest = TS_MSG_IMPRINT_get_msg(pStamped);
    if (TS_TST_INFO_get_version(pInfo) != 1)
        return Fail(QStringLiteral("the time stamp of %1 is not of version 1").arg(m_qsUrl));
    // The algorithm and the length are tested before memcmp, so that it reads no further than the
    // stamped digest reaches.
    if (!pStampedAlgorithm || OBJ_obj2nid(pStampedAlgorithm) != NID_sha256 || !pStampedDigest ||
        ASN1_STRING_length(pStampedDigest) != int(nDigest) ||
        std::memcmp(ASN1_STRING_get0_data(pStampedDigest), aDigest, nDigest) != 0)
        return Fail(QStringLiteral("the time stamp of %1 stamps other data than the signature").arg(m_qsUrl));
    const ASN1_INTEGER* pStampedNonce = TS_TST_INFO_get_nonce(pInfo);
    // A token for the same data from an earlier request has the right digest but another nonce, so
    // the digest alone would not tell them apart.
    if (!pStampedNonce || ASN1_INTEGER_cmp(pStampedNonce, pNonce.get()) != 0)
        return Fail(QStringLiteral("the time stamp of %1 does not carry the request's nonce: it answers another "
                                   "request")
                        .arg(m_qsUrl));

    CTimestampToken token;
    // Only the token is encoded again, without the reply's status around it, as callers want the
    // bare token.
    if (!token.Read(ToDer(pToken, i2d_PKCS7)))
        return Fail(QStringLiteral("the time stamp of %1 cannot be read: %2").arg(m_qsUrl, token.ErrorString()));
    // The tests above compare only what the token says; whether its authority is accepted is
    // decided here, against m_pStore.
    if (!VerifyTimestampToken(token, m_pStore, &qsReason))
        return Fail(QStringLiteral("the time stamp of %1 is not to be trusted: %2").arg(m_qsUrl, qsReason));
    *pbaToken = token.Der();
    return true;
}

bool CTimestampClient::Fail(const QString& qsReason)
{
    // Returns false so that Stamp() can end with "return Fail(...)".
    m_qsError = qsReason;
    return false;
}
