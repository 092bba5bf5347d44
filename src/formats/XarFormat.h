#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

// The constants and entries of a xar archive (a flat installer package), shared by its
// reader and writers; the layout is explained at the top of CXarReader.h.
namespace Xar {
// The first four bytes of every xar archive (no NUL follows them in the file).
constexpr char kMagic[] = "xar!";
constexpr int kMagicSize = 4;
constexpr int kHeaderSize = 28;
constexpr quint16 kVersion = 1;
constexpr quint32 kChecksumNone = 0;
constexpr quint32 kChecksumSha1 = 1;
constexpr quint32 kChecksumMd5 = 2;
// The algorithm is named in a 36-byte field after the fixed header.
constexpr quint32 kChecksumNamed = 3;
constexpr int kChecksumNameSize = 36;
// A table of contents larger than this when inflated is refused; installer packages
// have a few kilobytes.
constexpr std::uint64_t kMaxTocSize = 16 << 20;
// deflate cannot expand data by more than about 1032 to 1, so a larger declared
// inflated size is a lie.
constexpr std::uint64_t kMaxZlibRatio = 1032;
constexpr const char kStoredStyle[] = "application/octet-stream";
constexpr const char kZlibStyle[] = "application/x-gzip";
// Signatures of a signed package: elements of the table of contents beside its checksum,
// each naming its place in the heap and carrying the signer's certificates.
constexpr const char kSignatureElement[] = "signature";
constexpr const char kExtraSignatureElement[] = "x-signature";
constexpr const char kKeyInfoNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
// A decimal number of the table of contents; only digits, as the format writes them.
inline bool ParseNumber(const QString& qsText, std::uint64_t* pnValue)
{
    const QString qsTrimmed = qsText.trimmed();
    if (qsTrimmed.isEmpty() || qsTrimmed.size() > 20)
        return false;
    for (const QChar c : qsTrimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool bOk = false;
    *pnValue = qsTrimmed.toULongLong(&bOk);
    return bOk;
}
// A signature element naming more certificates than this is not read; real chains have three.
constexpr int kMaxCertificates = 16;
// Signature elements beyond this many are skipped; signed packages have two.
constexpr int kMaxSignatures = 8;
// The most of the heap a reader takes for a CMS signature: a few kilobytes, with a
// time stamp and long chains some more.
constexpr std::uint64_t kMaxCmsSignatureBytes = 1 << 20;
} // namespace Xar

// A signature element of a xar table of contents ("signature" or "x-signature").
struct XarSignature
{
    QString qsElement;
    QString qsStyle; // "RSA", "CMS"
    // False when the offset, the size or a certificate is missing or malformed.
    bool bComplete = false;
    std::uint64_t nOffset = 0; // from the start of the heap
    std::uint64_t nSize = 0;
    QVector<QByteArray> certificates; // DER, in the order of the table (the signer first)
};

// One entry of a xar table of contents.
struct XarEntry
{
    enum class Type
    {
        File,
        Directory,
        Symlink
    };
    enum class Encoding
    {
        Stored,
        Zlib
    };

    // Relative, '/'-separated; checked to have no absolute, empty, "." or ".." part.
    QString qsPath;
    Type type = Type::File;
    quint32 nMode = 0644;
    QString qsLinkTarget;

    // A file without data is empty.
    bool bHasData = false;
    std::uint64_t nOffset = 0; // from the start of the heap
    std::uint64_t nLength = 0; // archived bytes
    std::uint64_t nSize = 0;   // extracted bytes
    Encoding encoding = Encoding::Stored;
    QString qsArchivedStyle;
    QByteArray baArchivedChecksum; // lower-case hexadecimal
    QString qsExtractedStyle;
    QByteArray baExtractedChecksum;
};
