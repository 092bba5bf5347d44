/*
 * Accepts a time-stamp token in two stages. The token is decoded and its one signer certificate
 * picked out, and that certificate's chain is built against the caller's store at the token's own
 * time. Only then does OpenSSL's time-stamp code check the signature. The first failing stage
 * writes the reason and ends the check.
 */
#include "keychain/TimestampTrust.h"

#include "keychain/OpenSslHelpers.h"
#include "signing/CTimestampToken.h"

#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>

#include <ctime>

namespace {

struct Pkcs7Deleter
{
    void operator()(PKCS7* pToken) const { PKCS7_free(pToken); }
};

// Several codes share one sentence because they mean the same to a user: a missing issuer and a
// self-signed certificate both come out as "does not chain". Codes outside the cases keep
// OpenSSL's own wording.
QString ChainFailure(int nError)
{
    switch (nError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("the time-stamp authority's certificate does not chain to a trusted certificate");
    case X509_V_ERR_INVALID_PURPOSE:
        return QStringLiteral("the time-stamp authority's certificate is not for time stamping (its extended key "
                              "usage must be timeStamping alone, marked critical)");
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("a certificate of the time-stamp authority was not valid at the time of the stamp");
    default:
        break;
    }
    return QStringLiteral("the time-stamp authority's certificate does not verify: %1")
        .arg(QString::fromUtf8(X509_verify_cert_error_string(nError)));
}

} // namespace

// pqsReason must not be null: it is written on failure without a test, and left alone on success.
bool VerifyTimestampToken(const CTimestampToken& token, X509_STORE* pStore, QString* pqsReason)
{
    const QByteArray& baToken = token.Der();
    // d2i_PKCS7 moves the pointer it is given, so it gets a separate cursor.
    const auto* pCursor = reinterpret_cast<const unsigned char*>(baToken.constData());
    std::unique_ptr<PKCS7, Pkcs7Deleter> pToken(d2i_PKCS7(nullptr, &pCursor, baToken.size()));
    STACK_OF(X509)* pSigners = pToken ? PKCS7_get0_signers(pToken.get(), nullptr, 0) : nullptr;
    // Exactly one signer is accepted. A null stack counts as -1, so data that does not decode ends
    // here too. The certificate still belongs to pToken; only the stack is freed below.
    X509* pSigner = sk_X509_num(pSigners) == 1 ? sk_X509_value(pSigners, 0) : nullptr;
    sk_X509_free(pSigners);
    // Errors left by decoding would otherwise turn up in the text of a later TakeOpenSslErrors().
    ERR_clear_error();
    if (!pSigner) {
        *pqsReason = QStringLiteral("the time stamp does not carry the time-stamp authority's certificate");
        return false;
    }

    // The store judges no time (identities are judged apart); a token's chain is judged
    // at the time it claims.
    std::time_t nWhen = std::time_t(token.Time().toSecsSinceEpoch());
    X509StoreCtxPtr pContext(X509_STORE_CTX_new());
    // The token's certificates go in as untrusted: they can link the signer to an anchor but are
    // not anchors themselves. Reading d.sign relies on the signer found above, which only signed
    // data can yield.
    const bool bStarted = pContext && X509_STORE_CTX_init(pContext.get(), pStore, pSigner, pToken->d.sign->cert) == 1;
    if (bStarted) {
        X509_VERIFY_PARAM* pParam = X509_STORE_CTX_get0_param(pContext.get());
        // These are the context's own parameters, so the store keeps its setting. With the time
        // set, an authority certificate that has expired since the stamp still passes.
        X509_VERIFY_PARAM_clear_flags(pParam, X509_V_FLAG_NO_CHECK_TIME);
        X509_VERIFY_PARAM_set_time(pParam, nWhen);
        X509_STORE_CTX_set_purpose(pContext.get(), X509_PURPOSE_TIMESTAMP_SIGN);
    }
    if (!bStarted || X509_verify_cert(pContext.get()) != 1) {
        *pqsReason = bStarted ? ChainFailure(X509_STORE_CTX_get_error(pContext.get()))
                              : QStringLiteral("cannot check the time stamp: %1").arg(TakeOpenSslErrors());
        ERR_clear_error();
        return false;
    }

    // The signature, and the signer named by the token's signing-certificate attribute.
    if (TS_RESP_verify_signature(pToken.get(), nullptr, pStore, nullptr) != 1) {
        *pqsReason =
            QStringLiteral("the time-stamp authority's signature does not verify: %1").arg(TakeOpenSslErrors());
        return false;
    }
    return true;
}
