/*
 * Streams files into a xar archive, reading their content once, and puts the table of contents in
 * place afterwards. Write has CXarTocWriter make a table with the widest possible numbers,
 * reserves room for it, then appends each file through WriteData, which copies stored files and
 * hands the others to WriteZlib; both fill the file's XarDataRecord. Those records make the real
 * table, which CompressToc pads to exactly the reserved length, so the heap start that the offsets
 * were computed from stays true. The header and the checksum depend on that finished table.
 */
#include "formats/CXarWriter.h"

#include "platform/CDigest.h"
#include "platform/CPipelinedCopy.h"
#include "platform/CScopedFd.h"
#include "platform/LogCategories.h"
#include "platform/PositionalIo.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::size_t kChunkSize = 256 << 10;
constexpr char kChecksumStyle[] = "sha1";
constexpr int kChecksumSize = CXarTocWriter::kChecksumSize;
// The block size of the file systems that clone ranges.
constexpr std::uint64_t kStoredAlignment = 4096;
// A stored deflate block holds at most this many bytes.
constexpr std::uint64_t kMaxStoredBlock = 65535;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Fills p from its last byte backwards: 0x01020304 in 4 bytes gives 01 02 03 04.
void PutBigEndian(unsigned char* p, std::uint64_t nValue, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(nValue & 0xff);
        nValue >>= 8;
    }
}

} // namespace

// If this fails while file data is being copied, nFd is left with content but no header, since the
// header is written after all data.
bool CXarWriter::Write(const QVector<XarWriteItem>& items, int nFd)
{
    CXarTocWriter toc;
    if (!toc.SetItems(items)) {
        m_qsError = toc.ErrorString();
        return false;
    }

    // The table of contents with the widest numbers it can get bounds its final size.
    QVector<XarDataRecord> records(items.size());
    // Numbers of 20 digits, checksums of 40, and the default Stored encoding, whose style name is
    // the longer one (24 characters against 18). The reserved size rests on no real record being
    // wider, so an encoding with a longer name would have to be used here.
    XarDataRecord widest;
    widest.nOffset = widest.nLength = widest.nSize = std::numeric_limits<std::uint64_t>::max();
    widest.baArchived = widest.baExtracted = QByteArray(2 * kChecksumSize, '0');
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).type == XarEntry::Type::File)
            records[i] = widest;
    const QByteArray baWidestXml = toc.Xml(records);
    // A deflate stream flushed to a byte boundary stays within compressBound plus the
    // 5-byte flush marker; the final stored block and the Adler-32 add 9 more.
    const std::uint64_t nReserved = compressBound(uLong(baWidestXml.size())) + 5 + 9 + 16;
    const std::uint64_t nHeapStart = Xar::kHeaderSize + nReserved;

    // The heap starts with the checksum of the table of contents, written last.
    std::uint64_t nPosition = nHeapStart + kChecksumSize;
    for (int i = 0; i < items.size(); ++i) {
        // Folders and links keep an empty record, which Xml does not read.
        if (items.at(i).type != XarEntry::Type::File)
            continue;
        // Stored data starts at a block boundary of the file, as the extracted file does,
        // so a file system that clones ranges can share the blocks instead of copying
        // them. The gap before it is a hole that no entry refers to.
        if (items.at(i).encoding == XarEntry::Encoding::Stored)
            nPosition = (nPosition + kStoredAlignment - 1) / kStoredAlignment * kStoredAlignment;
        records[i] = XarDataRecord();
        records[i].encoding = items.at(i).encoding;
        if (!WriteData(items.at(i), nFd, nPosition, &records[i]))
            return false;
        // Positions count from the start of the file, offsets in the table from the start of the
        // heap. A zlib file right behind the checksum gets offset 20; for stored data the file
        // position is the aligned one, not this offset.
        records[i].nOffset = nPosition - nHeapStart;
        nPosition += records[i].nLength;
    }

    QByteArray baCompressed;
    std::uint64_t nInflated = 0;
    if (!CompressToc(toc.Xml(records), nReserved, &baCompressed, &nInflated))
        return false;

    // The checksum covers the compressed table with its padding, all nReserved bytes, which is
    // also the compressed size the header declares.
    CDigest digest;
    if (!digest.Init(QLatin1String(kChecksumStyle)))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    digest.Update(baCompressed.constData(), std::size_t(baCompressed.size()));
    // The heap holds this checksum as 20 raw bytes, unlike the hexadecimal text of the entries'
    // checksums.
    const QByteArray baChecksum = QByteArray::fromHex(digest.FinalHex());
    if (baChecksum.size() != kChecksumSize)
        return Fail(QStringLiteral("Cannot compute the checksum of the table of contents"));

    const QByteArray baHeader = CXarTocWriter::Header(nReserved, nInflated);
    return WriteAt(nFd, baHeader.constData(), std::size_t(baHeader.size()), 0) &&
           WriteAt(nFd, baCompressed.constData(), std::size_t(baCompressed.size()), Xar::kHeaderSize) &&
           WriteAt(nFd, baChecksum.constData(), kChecksumSize, nHeapStart);
}

// Fills *pRecord except for nOffset, which Write sets afterwards.
bool CXarWriter::WriteData(const XarWriteItem& item, int nFd, std::uint64_t nPosition, XarDataRecord* pRecord)
{
    // Without blocking: a named pipe put in place of the file is refused, not waited on.
    const CScopedFd source(item.nSourceFd >= 0 ? ::fcntl(item.nSourceFd, F_DUPFD_CLOEXEC, 0)
                                               : ::open(QFile::encodeName(item.qsSourceFile).constData(),
                                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // The rewind is needed because WriteZlib reads from the current position. A duplicated
    // descriptor shares that position with the item's own, so it moves there too.
    if (!source.IsValid() || ::fstat(source.Get(), &st) != 0 || ::lseek(source.Get(), 0, SEEK_SET) != 0)
        return Fail(QStringLiteral("Cannot open %1: %2").arg(item.qsSourceFile, ErrnoText(errno)));
    // Tested on the open descriptor, so the answer holds for the very file that is read, even if
    // the name changes meanwhile.
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(item.qsSourceFile));

    if (item.encoding == XarEntry::Encoding::Zlib)
        return WriteZlib(item, source.Get(), nFd, nPosition, pRecord);

    CDigest digest;
    if (!digest.Init(QLatin1String(kChecksumStyle)))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    CPipelinedCopy copy;
    copy.SetStartWriteback(m_bStartWriteback);
    const auto nSize = std::uint64_t(st.st_size);
    if (!copy.Copy(source.Get(), 0, nFd, nPosition, nSize, {&digest}))
        return Fail(QStringLiteral("Cannot archive %1: %2").arg(item.qsSourceFile, copy.ErrorString()));
    // Stored bytes are the extracted bytes, so one size and one digest serve both sides.
    pRecord->nLength = pRecord->nSize = nSize;
    pRecord->baArchived = pRecord->baExtracted = digest.FinalHex();
    if (pRecord->baArchived.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of %1").arg(item.qsSourceFile));
    return true;
}

bool CXarWriter::WriteZlib(const XarWriteItem& item, int nSourceFd, int nFd, std::uint64_t nPosition,
                           XarDataRecord* pRecord)
{
    // One pass feeds both: extracted gets the bytes as read, archived the zlib stream as written.
    CDigest archived;
    CDigest extracted;
    if (!archived.Init(QLatin1String(kChecksumStyle)) || !extracted.Init(QLatin1String(kChecksumStyle)))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return Fail(QStringLiteral("Cannot start zlib to compress %1").arg(item.qsSourceFile));

    std::vector<char> input(kChunkSize);
    std::vector<char> output(kChunkSize);
    std::uint64_t nRead = 0;
    std::uint64_t nWritten = 0;
    bool bEnd = false;
    QString qsError;
    // A read of 0 bytes marks the end but still goes through deflate, with Z_FINISH, to push out
    // what zlib holds back and write the trailer. An empty file therefore gets a short zlib stream
    // with nSize 0.
    while (!bEnd && qsError.isEmpty()) {
        const ssize_t nDone = ::read(nSourceFd, input.data(), input.size());
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            qsError = QStringLiteral("Cannot read %1: %2").arg(item.qsSourceFile, ErrnoText(errno));
            break;
        }
        bEnd = nDone == 0;
        extracted.Update(input.data(), std::size_t(nDone));
        nRead += std::uint64_t(nDone);
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(nDone);
        int nResult = Z_OK;
        // A full output buffer means more may be waiting, so deflate runs again until it leaves
        // room. If nothing was waiting, that extra call yields 0 bytes and ends the loop. The test
        // for Z_STREAM_END stops a stream that ended exactly with the buffer.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            nResult = deflate(&stream, bEnd ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t nHave = output.size() - stream.avail_out;
            archived.Update(output.data(), nHave);
            if (!WriteAt(nFd, output.data(), nHave, nPosition + nWritten)) {
                // WriteAt has already set the reason, so only the zlib state is left to free.
                deflateEnd(&stream);
                return false;
            }
            nWritten += nHave;
        } while (stream.avail_out == 0 && nResult != Z_STREAM_END);
    }
    deflateEnd(&stream);
    if (!qsError.isEmpty())
        return Fail(qsError);
    pRecord->nLength = nWritten;
    pRecord->nSize = nRead;
    pRecord->baArchived = archived.FinalHex();
    pRecord->baExtracted = extracted.FinalHex();
    if (pRecord->baArchived.isEmpty() || pRecord->baExtracted.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksums of %1").arg(item.qsSourceFile));
    return true;
}

// The result is exactly nReserved bytes: the flushed data, stored blocks, then 4 bytes of
// Adler-32. With 1000 reserved and 900 used, 96 are left for blocks: a 5-byte header and 91
// spaces.
bool CXarWriter::CompressToc(const QByteArray& baXml, std::uint64_t nReserved, QByteArray* pbaCompressed,
                             std::uint64_t* pnInflated)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return Fail(QStringLiteral("Cannot start zlib to compress the table of contents"));
    QByteArray baCompressed(int(nReserved), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baXml.constData()));
    stream.avail_in = uInt(baXml.size());
    stream.next_out = reinterpret_cast<Bytef*>(baCompressed.data());
    stream.avail_out = uInt(baCompressed.size());
    // A sync flush ends on a byte boundary, where stored blocks can follow.
    const int nResult = deflate(&stream, Z_SYNC_FLUSH);
    // Read before deflateEnd. The Adler-32 covers the XML so far and is carried on over the
    // padding below.
    std::uint64_t nUsed = stream.total_out;
    uLong nAdler = stream.adler;
    const bool bAllIn = stream.avail_in == 0;
    deflateEnd(&stream);
    // At least 9 bytes must follow: an empty stored block (5) and the Adler-32 (4). This keeps
    // nRemaining - 5 from wrapping below, and also catches a flush cut short by a full buffer.
    if (nResult != Z_OK || !bAllIn || nUsed + 9 > nReserved)
        return Fail(QStringLiteral("The table of contents does not fit the space reserved for it"));

    // The reserved space is filled exactly with stored blocks of spaces, which extend
    // the XML with trailing white space; the Adler-32 of everything ends the stream.
    const QByteArray baSpaces(int(kMaxStoredBlock), ' ');
    std::uint64_t nPadding = 0;
    std::uint64_t nRemaining = nReserved - nUsed - 4;
    auto* pOut = reinterpret_cast<unsigned char*>(baCompressed.data());
    while (nRemaining > 0) {
        // With 65543 bytes remaining, a block of 65535 would leave 3, too few for a header; cut to
        // 65530, it leaves 8, which the next round fills with a header and 3 spaces.
        std::uint64_t nBlock = std::min(nRemaining - 5, kMaxStoredBlock);
        // What is left after this block must be empty or have room for a block header.
        if (nRemaining - 5 - nBlock > 0 && nRemaining - 5 - nBlock < 5)
            nBlock -= 5;
        const bool bFinal = nRemaining - 5 - nBlock == 0;
        // The header of a stored block: the final flag with type bits 0, then the length in
        // little-endian order and its complement, which inflate compares.
        pOut[nUsed] = bFinal ? 1 : 0;
        pOut[nUsed + 1] = static_cast<unsigned char>(nBlock & 0xff);
        pOut[nUsed + 2] = static_cast<unsigned char>(nBlock >> 8);
        pOut[nUsed + 3] = static_cast<unsigned char>(~nBlock & 0xff);
        pOut[nUsed + 4] = static_cast<unsigned char>((~nBlock >> 8) & 0xff);
        std::memset(pOut + nUsed + 5, ' ', std::size_t(nBlock));
        // The Adler-32 is taken over the inflated data, so the spaces count and the block headers
        // do not.
        nAdler = adler32(nAdler, reinterpret_cast<const Bytef*>(baSpaces.constData()), uInt(nBlock));
        nUsed += 5 + nBlock;
        nPadding += nBlock;
        nRemaining -= 5 + nBlock;
    }
    // Unlike the block lengths, the trailer of a zlib stream is big-endian.
    PutBigEndian(pOut + nUsed, nAdler, 4);

    *pbaCompressed = baCompressed;
    *pnInflated = std::uint64_t(baXml.size()) + nPadding;
    return true;
}

bool CXarWriter::WriteAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset)
{
    QString qsError;
    if (!WriteAllAt(nFd, pData, nSize, nOffset, &qsError))
        return Fail(QStringLiteral("The archive: %1").arg(qsError));
    return true;
}

bool CXarWriter::Fail(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    return false;
}
