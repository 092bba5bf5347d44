/*
 * Decodes RFC 3161 tokens with OpenSSL and copies what they state into Qt values.
 * ReadFromSignature takes the token out of the first signer of a CMS signature and passes its
 * bytes to Read, which fills the members. It then hashes that signer's signature value with the
 * digest Read has named and compares the outcome with the stored imprint. Malformed input leaves
 * through Fail, which keeps the reason. OpenSSL's error queue is emptied after parsing, so an
 * expected failure here does not show up in a later, unrelated check.
 */
#include "signing/CTimestampToken.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct Pkcs7Deleter
{
    void operator()(PKCS7* pToken) const { PKCS7_free(pToken); }
};
struct TstInfoDeleter
{
    void operator()(TS_TST_INFO* pInfo) const { TS_TST_INFO_free(pInfo); }
};
struct CmsDeleter
{
    void operator()(CMS_ContentInfo* pCms) const { CMS_ContentInfo_free(pCms); }
};
struct BioDeleter
{
    void operator()(BIO* pBio) const { BIO_free(pBio); }
};

QDateTime FromAsn1Time(const ASN1_TIME* pTime)
{
    struct tm time = {};
    if (!pTime || ASN1_TIME_to_tm(pTime, &time) != 1)
        return QDateTime();
    // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January
    // 2024.
    return QDateTime(QDate(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday),
                     QTime(time.tm_hour, time.tm_min, time.tm_sec), Qt::UTC);
}

// The text of a name's common name; empty when there is none or it holds control
// characters, which would break the one-line reports that show it.
QString CommonName(const X509_NAME* pName)
{
    // The search begins after index -1, at the first entry. A null name takes the same way out as
    // a name without a common name.
    const int nIndex = pName ? X509_NAME_get_index_by_NID(pName, NID_commonName, -1) : -1;
    if (nIndex < 0)
        return QString();
    unsigned char* pUtf8 = nullptr;
    // OpenSSL allocates the UTF-8 buffer, so it has to be released with OPENSSL_free once the text
    // is copied.
    const int nLength = ASN1_STRING_to_UTF8(&pUtf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(pName, nIndex)));
    if (nLength < 0)
        return QString();
    const QString qsName = QString::fromUtf8(reinterpret_cast<const char*>(pUtf8), nLength);
    OPENSSL_free(pUtf8);
    for (const QChar c : qsName) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    return qsName;
}

// Who signed the token: the certificate it names as its signer, when it carries it;
// else the authority name of the TSTInfo, when that is a directory name.
QString AuthorityName(PKCS7* pToken, TS_TST_INFO* pInfo)
{
    // The stack is new but its certificates still belong to pToken, so only the stack is freed
    // below. When the token does not carry its signer's certificate the stack is null, its count
    // is not 1, and the name stays empty for the TSTInfo to supply.
    STACK_OF(X509)* pSigners = PKCS7_get0_signers(pToken, nullptr, 0);
    QString qsName =
        sk_X509_num(pSigners) == 1 ? CommonName(X509_get_subject_name(sk_X509_value(pSigners, 0))) : QString();
    sk_X509_free(pSigners);
    ERR_clear_error();
    const GENERAL_NAME* pTsa = TS_TST_INFO_get_tsa(pInfo);
    if (qsName.isEmpty() && pTsa && pTsa->type == GEN_DIRNAME)
        qsName = CommonName(pTsa->d.directoryName);
    return qsName;
}

} // namespace

bool CTimestampToken::Read(const QByteArray& baToken)
{
    m_baToken.clear();
    m_time = QDateTime();
    m_qsAuthority.clear();
    m_baImprint.clear();
    m_qsImprintDigest.clear();
    m_bStampsSignature = false;
    m_qsError.clear();

    const auto* pStart = reinterpret_cast<const unsigned char*>(baToken.constData());
    const unsigned char* pCursor = pStart;
    std::unique_ptr<PKCS7, Pkcs7Deleter> pToken(d2i_PKCS7(nullptr, &pCursor, baToken.size()));
    std::unique_ptr<TS_TST_INFO, TstInfoDeleter> pInfo(pToken ? PKCS7_to_TS_TST_INFO(pToken.get()) : nullptr);
    ERR_clear_error();
    // d2i_PKCS7 moves pCursor past what it decoded. With one extra byte after a 3000-byte token it
    // stops at 3000 of 3001, and the input is refused.
    if (!pInfo || pCursor != pStart + baToken.size())
        return Fail(QStringLiteral("the time stamp is not an RFC 3161 token"));

    TS_MSG_IMPRINT* pImprint = TS_TST_INFO_get_msg_imprint(pInfo.get());
    const ASN1_OBJECT* pAlgorithm = nullptr;
    X509_ALGOR_get0(&pAlgorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(pImprint));
    const ASN1_OCTET_STRING* pStamped = TS_MSG_IMPRINT_get_msg(pImprint);
    const EVP_MD* pDigest = pAlgorithm ? EVP_get_digestbyobj(pAlgorithm) : nullptr;
    const QDateTime time = FromAsn1Time(TS_TST_INFO_get_time(pInfo.get()));
    if (!pDigest || !pStamped || !time.isValid())
        return Fail(QStringLiteral("the time stamp has no digest this system knows or no valid time"));

    // Results are stored only after all checks have passed, so a failed Read leaves them cleared.
    m_baToken = baToken;
    m_time = time;
    m_qsAuthority = AuthorityName(pToken.get(), pInfo.get());
    // The imprint is copied because pStamped belongs to pInfo, which is freed on return.
    m_baImprint =
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(pStamped)), ASN1_STRING_length(pStamped));
    m_qsImprintDigest = QString::fromLatin1(EVP_MD_get0_name(pDigest));
    return true;
}

bool CTimestampToken::ReadFromSignature(const QByteArray& baCms)
{
    m_baToken.clear();
    m_bStampsSignature = false;
    m_qsError.clear();
    std::unique_ptr<BIO, BioDeleter> pIn(BIO_new_mem_buf(baCms.constData(), baCms.size()));
    // Only the first structure in the buffer is decoded, which is why padding after it does no
    // harm. The BIO reads baCms in place, without a copy.
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> pCms(pIn ? d2i_CMS_bio(pIn.get(), nullptr) : nullptr);
    ERR_clear_error();
    if (!pCms || OBJ_obj2nid(CMS_get0_type(pCms.get())) != NID_pkcs7_signed)
        return Fail(QStringLiteral("the signature is not CMS signed data"));
    CMS_SignerInfo* pSigner = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(pCms.get()), 0);
    const int nIndex = pSigner ? CMS_unsigned_get_attr_by_NID(pSigner, NID_id_smime_aa_timeStampToken, -1) : -1;
    // No reason is set here: an empty m_qsError tells a signature without a token from one whose
    // token is unreadable.
    if (nIndex < 0)
        return false;
    const ASN1_TYPE* pValue = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(pSigner, nIndex), 0);
    if (!pValue || pValue->type != V_ASN1_SEQUENCE)
        return Fail(QStringLiteral("the time-stamp attribute holds no token"));
    // A SEQUENCE value keeps its whole encoding, tag and length included, so its bytes are a
    // complete token. Read resets m_bStampsSignature, so the comparison has to come after it.
    if (!Read(QByteArray(reinterpret_cast<const char*>(pValue->value.sequence->data), pValue->value.sequence->length)))
        return false;

    const ASN1_OCTET_STRING* pSignature = CMS_SignerInfo_get0_signature(pSigner);
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    // A token for another signature is still read successfully; only this flag stays false.
    m_bStampsSignature =
        pSignature &&
        EVP_Digest(ASN1_STRING_get0_data(pSignature), std::size_t(ASN1_STRING_length(pSignature)), aDigest, &nDigest,
                   EVP_get_digestbyname(m_qsImprintDigest.toLatin1().constData()), nullptr) == 1 &&
        m_baImprint == QByteArray(reinterpret_cast<const char*>(aDigest), int(nDigest));
    ERR_clear_error();
    return true;
}

QString CTimestampToken::TimeText(const QDateTime& time)
{
    // Converting first makes the fixed "+0000" true: 16:48:26 at +01:00 is printed as 15:48:26.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

bool CTimestampToken::Fail(const QString& qsReason)
{
    m_qsError = qsReason;
    return false;
}
