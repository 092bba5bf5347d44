#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Layout of a xar archive (a flat installer package): a 28-byte big-endian header
// ("xar!", header size, version 1, compressed and inflated sizes of the table of
// contents, checksum algorithm), the zlib-compressed XML table of contents, and the
// heap, which starts with the checksum of the compressed table of contents and then
// holds the data of the files at the offsets the table of contents gives.
namespace Xar {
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
} // namespace Xar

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
