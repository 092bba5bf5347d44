#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// An RFC 3161 time-stamp token: CMS SignedData made by a time-stamp authority whose
// content is a TSTInfo (policy, message imprint, serial number, genTime, optional
// nonce and authority name), as an authority returns it and as a package's CMS
// signature carries it in the unsigned attribute id-aa-timeStampToken of its signer,
// stamping the digest of that signer's signature value. Reading says only what the
// token claims; whether its authority is to be trusted is judged with the anchors, by
// whoever holds them. Every read is bounded by the size of its input.
class CTimestampToken
{
public:
    // Reads a token (DER). False, with the reason, when it is none.
    bool Read(const QByteArray& baToken);
    // Reads the token of the first signer of a DER (or BER) CMS signature; zero padding
    // after the signature is ignored. False without a token (ErrorString() is then
    // empty) or with one that cannot be read (the reason).
    bool ReadFromSignature(const QByteArray& baCms);

    const QByteArray& Der() const { return m_baToken; }
    // The authority's time of stamping, UTC.
    QDateTime Time() const { return m_time; }
    // A time as pkgutil --check-signature prints it: "2024-01-03 15:48:26 +0000".
    static QString TimeText(const QDateTime& time);
    // The common name of the certificate the token is signed with when the token
    // carries it, else the authority name of the TSTInfo; empty when neither is there
    // or the name holds control characters.
    QString Authority() const { return m_qsAuthority; }
    // After ReadFromSignature: the token stamps the digest of the signer's signature value.
    bool StampsSignature() const { return m_bStampsSignature; }
    QString ErrorString() const { return m_qsError; }

private:
    bool Fail(const QString& qsReason);

    QByteArray m_baToken;
    QDateTime m_time;
    QString m_qsAuthority;
    QByteArray m_baImprint;
    QString m_qsImprintDigest; // the OpenSSL name of the imprint's digest
    bool m_bStampsSignature = false;
    QString m_qsError;
};
