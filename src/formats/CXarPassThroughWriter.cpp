/*
 * Writes a new xar archive with the entries of an open one, putting new content in place of chosen
 * files. The table of contents precedes the data, so Describe first settles each entry's length,
 * offset and checksums in lists that run parallel to the reader's entries. Write then compresses
 * and writes that table, and WriteData copies the data to the offsets laid down, leaving
 * compressed data compressed and checking it on the way. m_sha256 takes in the output as it is
 * written, so writes must follow file order without gaps or repeats.
 */
#include "formats/CXarPassThroughWriter.h"

#include "formats/CXarReader.h"
#include "platform/CPipelinedCopy.h"
#include "platform/LogCategories.h"
#include "platform/PositionalIo.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Data up to this size is read and written here; larger data goes through the kernel
// copy, whose threads and buffers would cost more than they save on small entries.
constexpr std::uint64_t kDirectCopyLimit = 1 << 20;
// What an expansion gives a file or folder: its permission bits, no set-id or sticky bit.
constexpr quint32 kPermissionBits = 0777;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

} // namespace

// Returns true only once the whole archive is written and m_baSha256 is set; after a failure that
// checksum stays empty and the output may hold part of an archive.
bool CXarPassThroughWriter::Write(CXarReader& reader, const QVector<Replacement>& replacements, int nFd)
{
    m_bInputIsBad = false;
    m_baSha256.clear();
    m_qsError.clear();
    if (!m_sha256.Init(QStringLiteral("sha256")))
        return Fail(QStringLiteral("Cannot start the SHA-256 checksum"));
    // Comes before the first write, so a missing entry or unreadable replacement leaves the output
    // untouched.
    if (!Describe(reader, replacements))
        return false;

    CXarTocWriter toc;
    if (!toc.SetItems(m_items))
        return Fail(toc.ErrorString(), true);
    const QByteArray baXml = toc.Xml(m_records);
    if (std::uint64_t(baXml.size()) > Xar::kMaxTocSize)
        return Fail(QStringLiteral("The table of contents would be larger than %1 bytes").arg(Xar::kMaxTocSize), true);
    QByteArray baCompressed;
    if (!CXarTocWriter::Compress(baXml, &baCompressed))
        return Fail(QStringLiteral("Cannot compress the table of contents"));
    CDigest tocDigest;
    if (!tocDigest.Init(QStringLiteral("sha1")))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    // The checksum covers the compressed table as it stands in the file, not the XML.
    tocDigest.Update(baCompressed.constData(), std::size_t(baCompressed.size()));
    // The heap holds the raw digest, half as long as its hex text: 40 digits become 20 bytes. A
    // digest that failed gives no text and is caught by the size check.
    const QByteArray baTocChecksum = QByteArray::fromHex(tocDigest.FinalHex());
    if (baTocChecksum.size() != CXarTocWriter::kChecksumSize)
        return Fail(QStringLiteral("Cannot compute the checksum of the table of contents"));

    const QByteArray baHeader = CXarTocWriter::Header(std::uint64_t(baCompressed.size()), std::uint64_t(baXml.size()));
    // Record offsets count from here. The table's checksum takes the first kChecksumSize bytes,
    // and the first data follows it directly.
    const std::uint64_t nHeapStart = Xar::kHeaderSize + std::uint64_t(baCompressed.size());
    if (!WriteAt(nFd, baHeader + baCompressed + baTocChecksum, 0) || !WriteData(reader, nFd, nHeapStart))
        return false;
    m_baSha256 = m_sha256.FinalHex();
    if (m_baSha256.isEmpty())
        return Fail(QStringLiteral("Cannot compute the SHA-256 of the archive"));
    return true;
}

bool CXarPassThroughWriter::Describe(const CXarReader& reader, const QVector<Replacement>& replacements)
{
    // Maps a path to its index in replacements. If a path is given twice, the later replacement
    // wins.
    QHash<QString, int> replacementOfPath;
    for (int i = 0; i < replacements.size(); ++i) {
        const XarEntry* pEntry = reader.Find(replacements.at(i).qsPath);
        // Replacements exchange the content of existing files; they cannot add an entry or turn a
        // folder or link into a file.
        if (!pEntry || pEntry->type != XarEntry::Type::File)
            return Fail(QStringLiteral("The archive has no file %1 to replace").arg(replacements.at(i).qsPath));
        replacementOfPath.insert(replacements.at(i).qsPath, i);
    }

    // Every entry gets the time of this write; SOURCE_DATE_EPOCH holds it back.
    const qint64 nNow = QDateTime::currentSecsSinceEpoch();
    const QVector<XarEntry>& entries = reader.Entries();
    m_items = QVector<XarWriteItem>(entries.size());
    m_records = QVector<XarDataRecord>(entries.size());
    // -1 marks an entry that keeps its own content; other values index m_replacementFiles.
    m_replacementOf = QVector<int>(entries.size(), -1);
    m_replacementFiles.clear();
    m_replacementFiles.resize(std::size_t(replacements.size()));
    // The data follows the checksum of the table of contents, entry after entry.
    std::uint64_t nOffset = CXarTocWriter::kChecksumSize;
    for (int i = 0; i < entries.size(); ++i) {
        const XarEntry& entry = entries.at(i);
        XarWriteItem& item = m_items[i];
        item.qsPath = entry.qsPath;
        item.type = entry.type;
        // A mode of 04755 becomes 0755.
        item.nMode = entry.nMode & kPermissionBits;
        item.nModified = nNow;
        item.qsLinkTarget = entry.qsLinkTarget;
        if (entry.type != XarEntry::Type::File)
            continue;

        XarDataRecord& record = m_records[i];
        const int nReplacement = replacementOfPath.value(entry.qsPath, -1);
        m_replacementOf[i] = nReplacement;
        if (nReplacement >= 0) {
            if (!DescribeReplacement(replacements.at(nReplacement).qsSourceFile, &record,
                                     &m_replacementFiles[std::size_t(nReplacement)]))
                return false;
        } else if (entry.bHasData) {
            // Data is carried over in its archived form, so the lengths, encoding and checksums
            // stay valid; just the offset is new.
            record.nLength = entry.nLength;
            record.nSize = entry.nSize;
            record.encoding = entry.encoding;
            record.qsArchivedStyle = entry.qsArchivedStyle;
            record.baArchived = entry.baArchivedChecksum;
            record.qsExtractedStyle = entry.qsExtractedStyle;
            record.baExtracted = entry.baExtractedChecksum;
        } else {
            // A file without data is empty; written as an empty stored file.
            CDigest empty;
            if (!empty.Init(record.qsArchivedStyle))
                return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
            record.baArchived = record.baExtracted = empty.FinalHex();
        }
        // Offsets run on without gaps: after a 20-byte checksum, files of 100, 0 and 50 bytes get
        // offsets 20, 120 and 120.
        record.nOffset = nOffset;
        nOffset += record.nLength;
    }
    return true;
}

// Reads the file once for the checksum the table of contents needs, then hands the open descriptor
// to *pSource. WriteData copies from that descriptor, so a different file put at the path
// meanwhile is not picked up.
bool CXarPassThroughWriter::DescribeReplacement(const QString& qsSourceFile, XarDataRecord* pRecord, CScopedFd* pSource)
{
    CScopedFd source(::open(QFile::encodeName(qsSourceFile).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!source.IsValid() || ::fstat(source.Get(), &st) != 0)
        return Fail(QStringLiteral("Cannot open %1: %2").arg(qsSourceFile, ErrnoText(errno)));
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(qsSourceFile));
    CDigest digest;
    if (!digest.Init(pRecord->qsArchivedStyle))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    // An empty file gives an empty buffer and skips the loop, leaving the checksum of no bytes.
    std::vector<char> buffer(std::size_t(std::min<std::uint64_t>(kDirectCopyLimit, std::uint64_t(st.st_size))));
    for (std::uint64_t nRead = 0; nRead < std::uint64_t(st.st_size);) {
        const std::size_t nWant =
            std::size_t(std::min<std::uint64_t>(buffer.size(), std::uint64_t(st.st_size) - nRead));
        QString qsError;
        if (!ReadAllAt(source.Get(), buffer.data(), nWant, nRead, &qsError))
            return Fail(QStringLiteral("%1: %2").arg(qsSourceFile, qsError));
        digest.Update(buffer.data(), nWant);
        nRead += nWant;
    }
    // Replacements are stored uncompressed, so archived and extracted lengths and checksums are
    // the same.
    pRecord->nLength = pRecord->nSize = std::uint64_t(st.st_size);
    pRecord->encoding = XarEntry::Encoding::Stored;
    pRecord->baArchived = pRecord->baExtracted = digest.FinalHex();
    if (pRecord->baArchived.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of %1").arg(qsSourceFile));
    *pSource = std::move(source);
    return true;
}

// Goes through the entries in the order Describe gave out offsets, so each copy starts where the
// last ended, as the running SHA-256 requires.
bool CXarPassThroughWriter::WriteData(CXarReader& reader, int nFd, std::uint64_t nHeapStart)
{
    const QVector<XarEntry>& entries = reader.Entries();
    for (int i = 0; i < entries.size(); ++i) {
        const XarEntry& entry = entries.at(i);
        const XarDataRecord& record = m_records.at(i);
        const int nReplacement = m_replacementOf.at(i);
        if (entry.type != XarEntry::Type::File || (nReplacement < 0 && !entry.bHasData))
            continue;
        const std::uint64_t nPosition = nHeapStart + record.nOffset;
        CDigest archived;
        CDigest extracted;
        if (!archived.Init(record.qsArchivedStyle) || !extracted.Init(record.qsExtractedStyle))
            return Fail(QStringLiteral("Cannot start the checksums of %1").arg(entry.qsPath));

        if (nReplacement >= 0) {
            const Source source{m_replacementFiles[std::size_t(nReplacement)].Get(), 0};
            if (!CopyData(source, record.nLength, nFd, nPosition, {&archived}, entry.qsPath))
                return false;
            // The table already written holds the checksum from the first read, so content altered
            // since then would not match it. The input archive is not to blame, hence no
            // bInputIsBad.
            if (archived.FinalHex() != record.baArchived)
                return Fail(QStringLiteral("The new content of %1 changed while it was archived").arg(entry.qsPath));
            continue;
        }

        // A compressed entry is small (its inflated size is bounded); inflating it is the
        // only way to its extracted checksum.
        if (entry.encoding == XarEntry::Encoding::Zlib && !reader.VerifyEntry(entry))
            return Fail(reader.ErrorString(), true);
        // Stored bytes are the extracted bytes: with another style of checksum a second
        // digest takes them from the same read.
        const bool bSecondDigest = entry.encoding == XarEntry::Encoding::Stored &&
                                   entry.qsExtractedStyle.compare(entry.qsArchivedStyle, Qt::CaseInsensitive) != 0;
        QVector<CDigest*> checks{&archived};
        if (bSecondDigest)
            checks << &extracted;
        // Reads at the entry's old offset in the reader's heap; nPosition comes from its new one.
        const Source source{reader.FileDescriptor(), reader.HeapStart() + entry.nOffset};
        if (!CopyData(source, record.nLength, nFd, nPosition, checks, entry.qsPath))
            return false;
        const QByteArray baArchived = archived.FinalHex();
        // For a compressed entry this is just a filler: its extracted checksum was left to
        // VerifyEntry, and the comparison below applies to stored data.
        const QByteArray baExtracted = bSecondDigest ? extracted.FinalHex() : baArchived;
        if (baArchived.isEmpty() || baExtracted.isEmpty())
            return Fail(QStringLiteral("Cannot compute the checksums of %1").arg(entry.qsPath));
        // A mismatch shows up after the bytes have been written, so the output is of use only if
        // Write returns true.
        if (baArchived != entry.baArchivedChecksum)
            return Fail(QStringLiteral("%1 does not match its archived checksum").arg(entry.qsPath), true);
        if (entry.encoding == XarEntry::Encoding::Stored && baExtracted != entry.baExtractedChecksum)
            return Fail(QStringLiteral("%1 does not match its extracted checksum").arg(entry.qsPath), true);
    }
    return true;
}

// Copies nLength bytes and feeds them to m_sha256 and to each digest in checks, by one of two
// routes chosen by size.
bool CXarPassThroughWriter::CopyData(const Source& source, std::uint64_t nLength, int nFd, std::uint64_t nPosition,
                                     const QVector<CDigest*>& checks, const QString& qsWhat)
{
    QVector<CDigest*> digests{&m_sha256};
    digests << checks;
    // Exactly 1048576 bytes still take the direct route. This bound also keeps the int conversion
    // below in range.
    if (nLength > kDirectCopyLimit) {
        CPipelinedCopy copy;
        copy.SetStartWriteback(m_bStartWriteback);
        if (!copy.Copy(source.nFd, source.nOffset, nFd, nPosition, nLength, digests))
            return Fail(QStringLiteral("Cannot copy %1: %2").arg(qsWhat, copy.ErrorString()));
        return true;
    }
    QByteArray baData(int(nLength), '\0');
    QString qsError;
    if (!ReadAllAt(source.nFd, baData.data(), std::size_t(nLength), source.nOffset, &qsError))
        return Fail(QStringLiteral("%1: %2").arg(qsWhat, qsError));
    // Runs over checks, not digests: WriteAt feeds m_sha256 itself, and a second update would
    // spoil the archive's checksum.
    for (CDigest* pDigest : qAsConst(checks))
        pDigest->Update(baData.constData(), std::size_t(nLength));
    return WriteAt(nFd, baData, nPosition);
}

// Adds the bytes to m_sha256 whatever nPosition says, so calls have to come in file order.
bool CXarPassThroughWriter::WriteAt(int nFd, const QByteArray& baData, std::uint64_t nPosition)
{
    m_sha256.Update(baData.constData(), std::size_t(baData.size()));
    QString qsError;
    if (!WriteAllAt(nFd, baData.constData(), std::size_t(baData.size()), nPosition, &qsError))
        return Fail(QStringLiteral("The archive: %1").arg(qsError));
    return true;
}

// bInputIsBad tells a fault in the archive being read from other failures, such as a failed write
// or a bad replacement. It is set on each call, so the last failure decides.
bool CXarPassThroughWriter::Fail(const QString& qsReason, bool bInputIsBad)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_bInputIsBad = bInputIsBad;
    m_qsError = qsReason;
    return false;
}
