#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class CXarReader;

// One signature to place into a table of contents: its element ("signature" or
// "x-signature") and style, the bytes reserved for it in the heap, and the certificates
// its KeyInfo names (DER, the signer first).
struct XarSignatureSlot
{
    QString qsElement;
    QString qsStyle;
    std::uint64_t nSize = 0;
    QVector<QByteArray> certificates;
};

// Writes a signed copy of a xar archive the way Apple's productsign lays one out. The
// table of contents keeps everything it had except earlier signatures; its checksum
// becomes SHA-1 at the start of the heap, the new signature elements follow the checksum
// element, each with its place right after the checksum, and every data offset of the
// entries moves by the room they take. The signatures are made from the checksum of the
// finished table, zero-padded to their reserved sizes; the entries' data is copied
// behind them byte for byte.
class CXarSignedWriter
{
public:
    // Makes one signature for each place, in their order, from the 20-byte checksum of the
    // compressed table of contents; each must fit its place.
    using Signer =
        std::function<bool(const QByteArray& baChecksum, QVector<QByteArray>* pSignatures, QString* pqsError)>;

    // Writes into nFd, an empty file opened for writing, the archive reader has open.
    bool Write(CXarReader& reader, const QVector<XarSignatureSlot>& places, const Signer& sign, int nFd);
    QString ErrorString() const { return m_qsError; }

private:
    bool CollectDataRange(CXarReader& reader);
    bool RewriteToc(const QByteArray& baToc, const QVector<XarSignatureSlot>& places, std::uint64_t nSignaturesEnd,
                    QByteArray* pbaXml);
    bool WriteAt(int nFd, const QByteArray& baData, std::uint64_t nOffset);
    bool Fail(const QString& qsReason);

    // The part of the old heap that holds entry data (file data and extended attributes).
    bool m_bHasData = false;
    std::uint64_t m_nDataStart = 0;
    std::uint64_t m_nDataEnd = 0;
    QString m_qsError;
};
