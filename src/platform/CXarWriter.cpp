/*
 * Writes a xar archive to an open descriptor, data first and index last. Room for the compressed
 * table of contents is reserved from a trial XML with the widest numbers, each file's data is
 * stored or deflated behind that room, and the real table, its checksum and the header are then
 * written in front. The item check builds the tree of children that the XML step walks, so it has
 * to run before it, as does fixing the epoch and creation time. Data records carry lengths,
 * offsets and checksums from the data steps into the final XML. A failure part way leaves an
 * incomplete archive in the descriptor.
 */
#include "platform/CXarWriter.h"

#include "platform/CDigest.h"
#include "platform/CPipelinedCopy.h"
#include "platform/CScopedFd.h"
#include "platform/LogCategories.h"
#include "platform/SourceDateEpoch.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Size of the read buffer and of the deflate output buffer in WriteZlib; it must fit zlib's 32-bit
// counters.
constexpr std::size_t kChunkSize = 256 << 10;
constexpr char kChecksumStyle[] = "sha1";
// Bytes of a raw SHA-1 digest, as the heap holds it; the hex text in the XML is twice as long.
constexpr int kChecksumSize = 20;
// The block size of the file systems that clone ranges.
constexpr std::uint64_t kStoredAlignment = 4096;
// A stored deflate block holds at most this many bytes.
constexpr std::uint64_t kMaxStoredBlock = 65535;
// Latest time the fixed-width time format can carry (9999-12-31T23:59:59Z).
constexpr qint64 kMaxTime = 253402300799;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Always 20 characters, so the table of contents has the same size whatever the times.
QString XarTime(qint64 nSeconds)
{
    // Times before 1970 become 1970-01-01T00:00:00Z; a year beyond 9999 would need a fifth digit.
    const qint64 nClamped = std::max<qint64>(0, std::min<qint64>(nSeconds, kMaxTime));
    return QDateTime::fromSecsSinceEpoch(nClamped, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// Fills p from its last byte backwards, so 300 in 2 bytes gives 01 2c. Bits that do not fit in
// nBytes are dropped without notice.
void PutBigEndian(unsigned char* p, std::uint64_t nValue, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(nValue & 0xff);
        nValue >>= 8;
    }
}

QString ModeText(quint32 nMode)
{
    // The mask drops the file type bits: 0100644 gives "0644", 04755 gives "04755" and 5 gives
    // "0005".
    return QStringLiteral("0") + QString::number(nMode & 07777, 8).rightJustified(3, QLatin1Char('0'));
}

// XML 1.0 cannot carry control characters, and a name must survive the round trip.
bool IsWritableName(const QString& qsPath)
{
    for (const QChar c : qsPath)
        if (c.unicode() < 0x20 || c.unicode() == 0xfffe || c.unicode() == 0xffff)
            return false;
    // An unpaired surrogate is replaced when encoded, so the text that comes back differs and the
    // name is refused.
    return QString::fromUtf8(qsPath.toUtf8()) == qsPath;
}

} // namespace

// nFd is written at explicit offsets and out of order, so it must be seekable; with stored items
// it must be readable too, because CPipelinedCopy hashes what it reads back from the target.
bool CXarWriter::Write(const QVector<XarWriteItem>& items, int nFd)
{
    if (!CheckItems(items))
        return false;
    // With SOURCE_DATE_EPOCH set, the same tree gives the same archive on every run.
    m_nEpoch = SourceDateEpoch();
    // Taken once, so that both runs of TocXml print the same time; a negative epoch means the
    // current time is used.
    m_qsCreationTime = XarTime(m_nEpoch < 0 ? QDateTime::currentSecsSinceEpoch() : m_nEpoch);

    // The table of contents with the widest numbers it can get bounds its final size.
    QVector<DataRecord> records(items.size());
    // The largest 64-bit number has 20 digits and each checksum 40 hex characters, so no real
    // record prints longer than this one.
    DataRecord widest;
    widest.nOffset = widest.nLength = widest.nSize = std::numeric_limits<std::uint64_t>::max();
    widest.baArchived = widest.baExtracted = QByteArray(2 * kChecksumSize, '0');
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).type == XarEntry::Type::File)
            records[i] = widest;
    const QByteArray baWidestXml = TocXml(items, records);
    // A deflate stream flushed to a byte boundary stays within compressBound plus the
    // 5-byte flush marker; the final stored block and the Adler-32 add 9 more.
    const std::uint64_t nReserved = compressBound(uLong(baWidestXml.size())) + 5 + 9 + 16;
    // Fixed before any data is written, as it depends only on the items' metadata. Offsets in the
    // table of contents count from here.
    const std::uint64_t nHeapStart = Xar::kHeaderSize + nReserved;

    // The heap starts with the checksum of the table of contents, written last.
    std::uint64_t nPosition = nHeapStart + kChecksumSize;
    // Data goes out in list order, each item behind the one before. With nHeapStart at 1000, the
    // checksum takes 1000 to 1019; a stored file next is moved from 1020 up to 4096 and gets the
    // offset 3096, while a zlib file would stay at 1020 with the offset 20.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).type != XarEntry::Type::File)
            continue;
        // Stored data starts at a block boundary of the file, as the extracted file does,
        // so a file system that clones ranges can share the blocks instead of copying
        // them. The gap before it is a hole that no entry refers to.
        if (items.at(i).encoding == XarEntry::Encoding::Stored)
            nPosition = (nPosition + kStoredAlignment - 1) / kStoredAlignment * kStoredAlignment;
        if (!WriteData(items.at(i), nFd, nPosition, &records[i]))
            return false;
        records[i].nOffset = nPosition - nHeapStart;
        // Advances by the archived length, which for zlib data is known only after compression.
        nPosition += records[i].nLength;
    }

    QByteArray baCompressed;
    std::uint64_t nInflated = 0;
    // The records now hold real values, so this XML is no longer than the widest one and its
    // compressed form fits nReserved.
    if (!CompressToc(TocXml(items, records), nReserved, &baCompressed, &nInflated))
        return false;

    CDigest digest;
    if (!digest.Init(QLatin1String(kChecksumStyle)))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    // Covers the whole reserved space with its padding, since the header gives nReserved as the
    // compressed length.
    digest.Update(baCompressed.constData(), std::size_t(baCompressed.size()));
    const QByteArray baChecksum = QByteArray::fromHex(digest.FinalHex());
    if (baChecksum.size() != kChecksumSize)
        return Fail(QStringLiteral("Cannot compute the checksum of the table of contents"));

    // Big-endian fields: magic at 0, header size at 4, version at 6, compressed and uncompressed
    // length of the table of contents at 8 and 16, checksum kind at 24.
    unsigned char aHeader[Xar::kHeaderSize];
    std::memcpy(aHeader, "xar!", 4);
    PutBigEndian(aHeader + 4, Xar::kHeaderSize, 2);
    PutBigEndian(aHeader + 6, Xar::kVersion, 2);
    PutBigEndian(aHeader + 8, nReserved, 8);
    PutBigEndian(aHeader + 16, nInflated, 8);
    PutBigEndian(aHeader + 24, Xar::kChecksumSha1, 4);
    // The compressed table fills the space from the header to nHeapStart exactly, and the checksum
    // takes the 20 bytes kept free behind it, so none of these writes touches file data.
    return WriteAt(nFd, aHeader, sizeof(aHeader), 0) &&
           WriteAt(nFd, baCompressed.constData(), std::size_t(baCompressed.size()), Xar::kHeaderSize) &&
           WriteAt(nFd, baChecksum.constData(), kChecksumSize, nHeapStart);
}

bool CXarWriter::CheckItems(const QVector<XarWriteItem>& items)
{
    // Slot 0 lists the top-level items and slot i + 1 the children of item i. For "a" and "a/b"
    // slot 0 holds 0 and slot 1 holds 1. Assigning a new vector drops the tree of an earlier run.
    m_children = QVector<QVector<int>>(items.size() + 1);
    QHash<QString, int> indexOfPath;
    for (int i = 0; i < items.size(); ++i) {
        const XarWriteItem& item = items.at(i);
        if (item.qsPath.isEmpty() || item.qsPath.startsWith(QLatin1Char('/')) || item.qsPath.endsWith(QLatin1Char('/')))
            return Fail(QStringLiteral("Cannot archive the entry \"%1\": not a relative path").arg(item.qsPath));
        if (!IsWritableName(item.qsPath))
            return Fail(QStringLiteral("Cannot archive \"%1\": its name has control characters or is not valid UTF-8")
                            .arg(item.qsPath));
        if (indexOfPath.contains(item.qsPath))
            return Fail(QStringLiteral("Cannot archive \"%1\" twice").arg(item.qsPath));
        const int nSlash = item.qsPath.lastIndexOf(QLatin1Char('/'));
        int nParent = 0;
        if (nSlash >= 0) {
            const auto it = indexOfPath.constFind(item.qsPath.left(nSlash));
            // A path is recorded only after its own checks, so a parent always has a lower index
            // than its children and the recursion in TocXml must end. "a//b" fails here too, as a
            // folder "a/" can never have been recorded.
            if (it == indexOfPath.constEnd() || items.at(it.value()).type != XarEntry::Type::Directory)
                return Fail(
                    QStringLiteral("Cannot archive \"%1\": its folder is not listed before it").arg(item.qsPath));
            nParent = it.value() + 1;
        }
        m_children[nParent].append(i);
        indexOfPath.insert(item.qsPath, i);
    }
    return true;
}

// Runs twice in Write, with the widest and with the real records. Only the records may differ
// between the runs, or the space reserved after the first could be too small for the second. There
// must be one record for each item.
QByteArray CXarWriter::TocXml(const QVector<XarWriteItem>& items, const QVector<DataRecord>& records) const
{
    QByteArray baXml;
    QXmlStreamWriter xml(&baXml);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("xar"));
    xml.writeStartElement(QStringLiteral("toc"));
    xml.writeStartElement(QStringLiteral("checksum"));
    xml.writeAttribute(QStringLiteral("style"), QLatin1String(kChecksumStyle));
    // Relative to the heap, whose first bytes Write keeps for this checksum.
    xml.writeTextElement(QStringLiteral("offset"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("size"), QString::number(kChecksumSize));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("creation-time"), m_qsCreationTime);

    // A std::function because the lambda calls itself for the children; the recursion is as deep
    // as the folders are nested.
    const std::function<void(int)> writeFile = [&](int nIndex) {
        const XarWriteItem& item = items.at(nIndex);
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(nIndex + 1));
        if (item.type == XarEntry::Type::File) {
            const DataRecord& record = records.at(nIndex);
            xml.writeStartElement(QStringLiteral("data"));
            xml.writeTextElement(QStringLiteral("length"), QString::number(record.nLength));
            xml.writeTextElement(QStringLiteral("offset"), QString::number(record.nOffset));
            xml.writeTextElement(QStringLiteral("size"), QString::number(record.nSize));
            // The attribute written next still belongs to this empty element.
            xml.writeEmptyElement(QStringLiteral("encoding"));
            xml.writeAttribute(
                QStringLiteral("style"),
                QLatin1String(item.encoding == XarEntry::Encoding::Stored ? Xar::kStoredStyle : Xar::kZlibStyle));
            xml.writeStartElement(QStringLiteral("archived-checksum"));
            xml.writeAttribute(QStringLiteral("style"), QLatin1String(kChecksumStyle));
            xml.writeCharacters(QString::fromLatin1(record.baArchived));
            xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("extracted-checksum"));
            xml.writeAttribute(QStringLiteral("style"), QLatin1String(kChecksumStyle));
            xml.writeCharacters(QString::fromLatin1(record.baExtracted));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeTextElement(QStringLiteral("mtime"), XarTime(ClampToEpoch(item.nModified, m_nEpoch)));
        // Owner and group are the same for every entry, whoever owns the source files.
        xml.writeTextElement(QStringLiteral("group"), QStringLiteral("admin"));
        xml.writeTextElement(QStringLiteral("gid"), QStringLiteral("80"));
        xml.writeTextElement(QStringLiteral("user"), QStringLiteral("root"));
        xml.writeTextElement(QStringLiteral("uid"), QStringLiteral("0"));
        xml.writeTextElement(QStringLiteral("mode"), ModeText(item.nMode));
        xml.writeTextElement(QStringLiteral("inode"), QString::number(nIndex + 1));
        switch (item.type) {
        case XarEntry::Type::File:
            xml.writeTextElement(QStringLiteral("type"), QStringLiteral("file"));
            break;
        case XarEntry::Type::Directory:
            xml.writeTextElement(QStringLiteral("type"), QStringLiteral("directory"));
            break;
        case XarEntry::Type::Symlink:
            xml.writeTextElement(QStringLiteral("type"), QStringLiteral("symlink"));
            break;
        }
        // Only the last part of the path, "c" for "a/b/c"; the nesting of the file elements gives
        // the folders.
        xml.writeTextElement(QStringLiteral("name"), item.qsPath.section(QLatin1Char('/'), -1));
        if (item.type == XarEntry::Type::Symlink)
            xml.writeTextElement(QStringLiteral("link"), item.qsLinkTarget);
        // Children go inside their folder's element, so they must be written before it is closed.
        for (const int nChild : m_children.at(nIndex + 1))
            writeFile(nChild);
        xml.writeEndElement();
    };
    for (const int nTop : m_children.at(0))
        writeFile(nTop);

    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return baXml;
}

// Archives one file at nPosition and fills *pRecord except for nOffset, which Write sets. An
// item's open descriptor is preferred to its path and is duplicated, so the caller's own stays
// open.
bool CXarWriter::WriteData(const XarWriteItem& item, int nFd, std::uint64_t nPosition, DataRecord* pRecord)
{
    // Without blocking: a named pipe put in place of the file is refused, not waited on.
    const CScopedFd source(item.nSourceFd >= 0 ? ::fcntl(item.nSourceFd, F_DUPFD_CLOEXEC, 0)
                                               : ::open(QFile::encodeName(item.qsSourceFile).constData(),
                                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // A duplicated descriptor shares its file offset with the caller's, which may stand anywhere;
    // WriteZlib reads from the current offset, so it must go back to 0 first.
    if (!source.IsValid() || ::fstat(source.Get(), &st) != 0 || ::lseek(source.Get(), 0, SEEK_SET) != 0)
        return Fail(QStringLiteral("Cannot open %1: %2").arg(item.qsSourceFile, ErrnoText(errno)));
    // Asked of the open descriptor, not of the path, so the answer holds for the very file that is
    // read.
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(item.qsSourceFile));

    if (item.encoding == XarEntry::Encoding::Zlib)
        return WriteZlib(item, source.Get(), nFd, nPosition, pRecord);

    CDigest digest;
    if (!digest.Init(QLatin1String(kChecksumStyle)))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    CPipelinedCopy copy;
    copy.SetStartWriteback(m_bStartWriteback);
    // The size is settled here: bytes appended later are left out, and a file that shrinks
    // meanwhile makes the copy fail.
    const std::uint64_t nSize = std::uint64_t(st.st_size);
    if (!copy.Copy(source.Get(), 0, nFd, nPosition, nSize, {&digest}))
        return Fail(QStringLiteral("Cannot archive %1: %2").arg(item.qsSourceFile, copy.ErrorString()));
    // Stored bytes are the same in the archive and once extracted, so one length and one digest
    // serve for both.
    pRecord->nLength = pRecord->nSize = nSize;
    pRecord->baArchived = pRecord->baExtracted = digest.FinalHex();
    if (pRecord->baArchived.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of %1").arg(item.qsSourceFile));
    return true;
}

// Deflates the source from its current offset until a read returns 0, hashing the input for the
// extracted checksum and the output for the archived one. The sizes are counted on the way, not
// taken from fstat.
bool CXarWriter::WriteZlib(const XarWriteItem& item, int nSourceFd, int nFd, std::uint64_t nPosition,
                           DataRecord* pRecord)
{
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
    while (!bEnd && qsError.isEmpty()) {
        const ssize_t nDone = ::read(nSourceFd, input.data(), input.size());
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            // Kept in qsError instead of returning at once, so that deflateEnd below still frees
            // zlib's state.
            qsError = QStringLiteral("Cannot read %1: %2").arg(item.qsSourceFile, ErrnoText(errno));
            break;
        }
        // The empty read at the end still goes through deflate once, with Z_FINISH, to write out
        // what zlib holds back and the end of the stream.
        bEnd = nDone == 0;
        extracted.Update(input.data(), std::size_t(nDone));
        nRead += std::uint64_t(nDone);
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(nDone);
        int nResult = Z_OK;
        // A completely filled output buffer may mean that more is waiting, so deflate is called
        // again; space left over means it took all the input. A call that yields nothing is
        // harmless, as WriteAt does nothing for size 0.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            nResult = deflate(&stream, bEnd ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t nHave = output.size() - stream.avail_out;
            archived.Update(output.data(), nHave);
            if (!WriteAt(nFd, output.data(), nHave, nPosition + nWritten)) {
                // WriteAt has already set the error; only zlib's state is left to free.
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

// Builds a zlib stream of exactly nReserved bytes: the deflated XML, stored blocks of spaces as
// filler, and the Adler-32. *pnInflated counts the spaces too, as a reader gets them when
// inflating.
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
    // The count and the running Adler-32 are copied out before deflateEnd, since the padding below
    // carries on from both.
    std::uint64_t nUsed = stream.total_out;
    uLong nAdler = stream.adler;
    const bool bAllIn = stream.avail_in == 0;
    deflateEnd(&stream);
    // The 9 bytes are one block header of 5 and the Adler-32 of 4. This check also keeps
    // nRemaining at 5 or more below, so that nRemaining - 5 cannot wrap around.
    if (nResult != Z_OK || !bAllIn || nUsed + 9 > nReserved)
        return Fail(QStringLiteral("The table of contents does not fit the space reserved for it"));

    // The reserved space is filled exactly with stored blocks of spaces, which extend
    // the XML with trailing white space; the Adler-32 of everything ends the stream.
    const QByteArray baSpaces(int(kMaxStoredBlock), ' ');
    std::uint64_t nPadding = 0;
    std::uint64_t nRemaining = nReserved - nUsed - 4;
    unsigned char* pOut = reinterpret_cast<unsigned char*>(baCompressed.data());
    // Each round uses 5 + nBlock bytes. With 65542 remaining, a full block of 65535 would leave 2,
    // too few for a header, so it shrinks to 65530 and leaves 7: a last block with 2 spaces. With
    // exactly 5 remaining, the last block is empty.
    while (nRemaining > 0) {
        std::uint64_t nBlock = std::min(nRemaining - 5, kMaxStoredBlock);
        // What is left after this block must be empty or have room for a block header.
        if (nRemaining - 5 - nBlock > 0 && nRemaining - 5 - nBlock < 5)
            nBlock -= 5;
        const bool bFinal = nRemaining - 5 - nBlock == 0;
        // Block header: the final flag with type 0 (stored), then the length and its complement,
        // both low byte first. A final block of 2 spaces starts 01 02 00 fd ff.
        pOut[nUsed] = bFinal ? 1 : 0;
        pOut[nUsed + 1] = static_cast<unsigned char>(nBlock & 0xff);
        pOut[nUsed + 2] = static_cast<unsigned char>(nBlock >> 8);
        pOut[nUsed + 3] = static_cast<unsigned char>(~nBlock & 0xff);
        pOut[nUsed + 4] = static_cast<unsigned char>((~nBlock >> 8) & 0xff);
        std::memset(pOut + nUsed + 5, ' ', std::size_t(nBlock));
        // Adler-32 covers the uncompressed data, so the spaces count and the block headers do not.
        nAdler = adler32(nAdler, reinterpret_cast<const Bytef*>(baSpaces.constData()), uInt(nBlock));
        nUsed += 5 + nBlock;
        nPadding += nBlock;
        nRemaining -= 5 + nBlock;
    }
    // The zlib format wants this big-endian, unlike the block lengths; it fills the last 4
    // reserved bytes.
    PutBigEndian(pOut + nUsed, nAdler, 4);

    *pbaCompressed = baCompressed;
    *pnInflated = std::uint64_t(baXml.size()) + nPadding;
    return true;
}

// Repeats pwrite until all bytes are out, as one call may write fewer than asked. The descriptor's
// own offset is neither used nor moved.
bool CXarWriter::WriteAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        const ssize_t nDone = ::pwrite(nFd, p, nSize, off_t(nOffset));
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0)
            return Fail(QStringLiteral("Cannot write the archive: %1").arg(ErrnoText(errno)));
        p += nDone;
        nSize -= std::size_t(nDone);
        nOffset += std::uint64_t(nDone);
    }
    return true;
}

// Logs and keeps the reason, and returns false so that callers can return its result directly.
bool CXarWriter::Fail(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    return false;
}
