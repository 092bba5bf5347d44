#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/x509_vfy.h>

// Asks an RFC 3161 time-stamp authority for a token over some data: the request
// (TimeStampReq version 1) carries the SHA-256 of the data, a random 64-bit nonce and
// certReq, so the token carries the authority's certificate, and goes by HTTP POST as
// application/timestamp-query. The reply (application/timestamp-reply, at most
// kMaxReplyBytes) must grant the request (status granted or grantedWithMods) and hold a
// token of version 1 with the request's imprint and nonce, whose authority
// VerifyTimestampToken trusts. Asking and waiting take at most kTimeoutSeconds together.
class CTimestampClient
{
public:
    static constexpr int kTimeoutSeconds = 10;
    static constexpr int kMaxReplyBytes = 1 << 20;

    // qsUrl: the authority, an http:// URL; pStore: the anchors it must chain to.
    CTimestampClient(QString qsUrl, X509_STORE* pStore);

    // The token (DER) over baData in *pbaToken; false with the reason.
    bool Stamp(const QByteArray& baData, QByteArray* pbaToken);
    QString ErrorString() const { return m_qsError; }

private:
    bool Fail(const QString& qsReason);

    QString m_qsUrl;
    X509_STORE* m_pStore;
    QString m_qsError;
};
