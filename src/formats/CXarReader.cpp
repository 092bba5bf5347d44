/*
 * Reads a xar archive: Open checks the fixed header, inflates and parses the table of contents,
 * verifies it against its checksum in the heap and indexes the entries by path. The other reading
 * methods work from the entries, heap start and descriptor that Open leaves behind, so it has to
 * succeed first. Entry data flows from ReadAt through DecodeEntry into a sink that collects,
 * writes or drops it, while digests run alongside; large stored entries go through CPipelinedCopy
 * instead. Failures are recorded in shared members, with a separate flag for data that contradicts
 * its checksums.
 */
#include "formats/CXarReader.h"

#include "formats/CInflateBudget.h"
#include "platform/CConfinedDir.h"
#include "platform/CDigest.h"
#include "platform/CInputFile.h"
#include "platform/CPipelinedCopy.h"
#include "platform/LogCategories.h"
#include "platform/PositionalIo.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Besides being the size of one read in ReadToc and DecodeEntry, this is the limit above which
// ExtractEntry hands a stored entry to the threaded copy, so changing it moves both. An entry of
// 600 KiB is read as 256, 256 and 88 KiB.
constexpr std::size_t kChunkSize = 256 << 10;
// Only the first bytes of a header larger than the fixed part are read; a header
// may carry an algorithm name, nothing in the format makes it kilobytes long.
constexpr std::uint64_t kMaxHeaderSize = 4096;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Header numbers are stored most significant byte first, so they are assembled byte by byte,
// whatever the byte order of the machine: the bytes 00 1C give 28.
quint16 BigEndian16(const unsigned char* p)
{
    return quint16((p[0] << 8) | p[1]);
}

// Each byte is widened to quint32 before the shift, because a byte of 0x80 or more shifted left by
// 24 as a plain int would not fit its sign bit.
quint32 BigEndian32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The first four bytes become the high half: 00 00 00 01 00 00 00 02 gives 4294967296 + 2 =
// 4294967298.
std::uint64_t BigEndian64(const unsigned char* p)
{
    return (std::uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4);
}

// Turns the table of contents into entries; the XML nesting of <file> elements gives
// the folders. Unknown elements are skipped whole.
class CTocParser
{
public:
    explicit CTocParser(const QByteArray& baToc)
        : m_xml(baToc)
    {}

    // Fills the output vectors while it reads, so after a false return they may hold part of the
    // table; ParseToc clears them then. The checksum's style, offset and size are only reported
    // here, and Open compares them with the header and the file.
    bool Parse(QVector<XarEntry>* pEntries, QVector<XarSignature>* pSignatures, QString* pqsChecksumStyle,
               std::uint64_t* pnChecksumOffset, std::uint64_t* pnChecksumSize)
    {
        // A document type declaration could define entities; a table of contents has none.
        while (!m_xml.atEnd() && m_xml.readNext() != QXmlStreamReader::StartElement) {
            if (m_xml.tokenType() == QXmlStreamReader::DTD)
                return Fail(QStringLiteral("The table of contents has a document type declaration"));
        }
        // The loop above also stops when the input ends or breaks before a first element, so the
        // error has to be looked at before the name of the element means anything.
        if (m_xml.hasError())
            return XmlFail();
        if (m_xml.name() != QLatin1String("xar"))
            return Fail(QStringLiteral("The table of contents does not start with <xar>"));

        // Only the first <toc> is read; a later one is skipped like an unknown element, so it
        // cannot add entries or move the checksum.
        bool bToc = false;
        bool bChecksum = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("toc") || bToc) {
                m_xml.skipCurrentElement();
                continue;
            }
            bToc = true;
            while (m_xml.readNextStartElement()) {
                // Each branch has to consume its element up to the end tag. Otherwise the next
                // readNextStartElement would descend into that element's children and take them
                // for children of <toc>.
                if (m_xml.name() == QLatin1String("checksum")) {
                    bChecksum = true;
                    *pqsChecksumStyle = m_xml.attributes().value(QLatin1String("style")).toString();
                    if (!ParseChecksumLocation(pnChecksumOffset, pnChecksumSize))
                        return false;
                } else if (m_xml.name() == QLatin1String("file")) {
                    if (!ParseFile(1, pEntries))
                        return false;
                } else if (m_xml.name() == QLatin1String(Xar::kSignatureElement) ||
                           m_xml.name() == QLatin1String(Xar::kExtraSignatureElement)) {
                    if (!ParseSignature(pSignatures))
                        return false;
                } else {
                    m_xml.skipCurrentElement();
                }
            }
        }
        // readNextStartElement returns false both at the end of an element and on malformed XML.
        // Testing for the error first keeps a broken document from being reported as one that
        // merely lacks an element.
        if (m_xml.hasError())
            return XmlFail();
        if (!bToc)
            return Fail(QStringLiteral("The table of contents has no <toc> element"));
        if (!bChecksum)
            return Fail(QStringLiteral("The table of contents does not say where its checksum is"));
        return true;
    }

    QString ErrorString() const { return m_qsError; }

private:
    // A signature element; what it holds is checked by whoever verifies it, so a
    // malformed one is kept as incomplete rather than failing the whole table.
    bool ParseSignature(QVector<XarSignature>* pSignatures)
    {
        // Signatures beyond the limit are dropped without failing the table, but their elements
        // still have to be stepped over, and malformed XML inside them still fails.
        if (pSignatures->size() >= Xar::kMaxSignatures) {
            m_xml.skipCurrentElement();
            return !m_xml.hasError() || XmlFail();
        }
        XarSignature signature;
        // The name and the attributes belong to the start tag the reader is standing on, so they
        // are taken before the loop moves on to the child elements.
        signature.qsElement = m_xml.name().toString();
        signature.qsStyle = m_xml.attributes().value(QLatin1String("style")).toString();
        bool bOffset = false;
        bool bSize = false;
        bool bCertificatesOk = true;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("offset"))
                bOffset = Xar::ParseNumber(m_xml.readElementText(), &signature.nOffset);
            else if (m_xml.name() == QLatin1String("size"))
                bSize = Xar::ParseNumber(m_xml.readElementText(), &signature.nSize);
            else if (m_xml.name() == QLatin1String("KeyInfo"))
                bCertificatesOk = ParseKeyInfo(&signature.certificates) && bCertificatesOk;
            else
                m_xml.skipCurrentElement();
        }
        if (m_xml.hasError())
            return XmlFail();
        // Complete means that offset and size were both valid numbers and that no certificate was
        // refused. Whether the range lies inside the heap is not tested here; ReadHeap tests the
        // range it is given.
        signature.bComplete = bOffset && bSize && bCertificatesOk;
        pSignatures->append(signature);
        return true;
    }

    // <KeyInfo><X509Data><X509Certificate>base64</X509Certificate>...; false when a
    // certificate is not base64 or there are too many. XML errors show in m_xml.
    bool ParseKeyInfo(QVector<QByteArray>* pCertificates)
    {
        // One refused certificate makes the result false, but reading goes on, so that the XML
        // reader ends up behind <KeyInfo> and the certificates that do decode are still collected
        // in their order.
        bool bOk = true;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("X509Data")) {
                m_xml.skipCurrentElement();
                continue;
            }
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("X509Certificate")) {
                    m_xml.skipCurrentElement();
                    continue;
                }
                // Lines are wrapped with CR LF; white space is no part of the base64.
                QByteArray baText = m_xml.readElementText().toLatin1();
                baText.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
                baText.replace('\t', QByteArray());
                const QByteArray::FromBase64Result decoded =
                    QByteArray::fromBase64Encoding(baText, QByteArray::AbortOnBase64DecodingErrors);
                // An empty certificate counts as a refused one, as does each certificate past the
                // limit, so the vector does not grow beyond kMaxCertificates.
                if (!decoded || decoded.decoded.isEmpty() || pCertificates->size() >= Xar::kMaxCertificates)
                    bOk = false;
                else
                    pCertificates->append(decoded.decoded);
            }
        }
        return bOk;
    }

    // Both numbers must be present and valid. An element that occurs twice counts with its last
    // value, since each occurrence overwrites both the number and its flag.
    bool ParseChecksumLocation(std::uint64_t* pnOffset, std::uint64_t* pnSize)
    {
        bool bOffset = false;
        bool bSize = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("offset"))
                bOffset = Xar::ParseNumber(m_xml.readElementText(), pnOffset);
            else if (m_xml.name() == QLatin1String("size"))
                bSize = Xar::ParseNumber(m_xml.readElementText(), pnSize);
            else
                m_xml.skipCurrentElement();
        }
        if (!bOffset || !bSize)
            return Fail(QStringLiteral("The checksum of the table of contents has no valid offset and size"));
        return true;
    }

    bool ParseFile(int nDepth, QVector<XarEntry>* pEntries)
    {
        // The depth is tested before anything is read, which bounds the recursion and so the stack
        // that a deeply nested table can use.
        if (nDepth > CConfinedDir::kMaxDepth)
            return Fail(QStringLiteral("The table of contents nests entries more than %1 levels deep")
                            .arg(CConfinedDir::kMaxDepth));
        XarEntry entry;
        bool bName = false;
        bool bMode = false;
        // An entry without a <type> element is treated as a regular file.
        QString qsType = QStringLiteral("file");
        // Children are collected apart from pEntries because the elements may come in any order:
        // the name that their paths need may follow them, and their parent has to be appended
        // first.
        QVector<XarEntry> children;
        while (m_xml.readNextStartElement()) {
            // This refers to text held by the XML reader, so it is compared only before a branch
            // reads on.
            const QStringRef name = m_xml.name();
            if (name == QLatin1String("name")) {
                // Apple's tools write the name twice in some entries; two different names
                // would make readers disagree on where the entry goes.
                const QString qsName = m_xml.readElementText();
                if (bName && qsName != entry.qsPath)
                    return Fail(QStringLiteral("An entry of the table of contents has the two names \"%1\" and \"%2\"")
                                    .arg(entry.qsPath, qsName));
                entry.qsPath = qsName;
                bName = true;
            } else if (name == QLatin1String("type")) {
                qsType = m_xml.readElementText().trimmed();
            } else if (name == QLatin1String("mode")) {
                bool bOk = false;
                // The mode is octal text: "0755" gives 493. Values above 07777 carry more than
                // permission, set-id and sticky bits and are refused rather than masked.
                entry.nMode = m_xml.readElementText().trimmed().toUInt(&bOk, 8);
                if (!bOk || entry.nMode > 07777)
                    return Fail(QStringLiteral("An entry of the table of contents has an invalid mode"));
                bMode = true;
            } else if (name == QLatin1String("link")) {
                entry.qsLinkTarget = m_xml.readElementText();
            } else if (name == QLatin1String("data")) {
                if (!ParseData(&entry))
                    return false;
            } else if (name == QLatin1String("file")) {
                if (!ParseFile(nDepth + 1, &children))
                    return false;
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // This comes before the checks on name and type, since an element broken off in the middle
        // would otherwise be reported as an entry without a name.
        if (m_xml.hasError())
            return XmlFail();

        if (!bName)
            return Fail(QStringLiteral("An entry of the table of contents has no name"));
        if (qsType == QLatin1String("file"))
            entry.type = XarEntry::Type::File;
        else if (qsType == QLatin1String("directory"))
            entry.type = XarEntry::Type::Directory;
        else if (qsType == QLatin1String("symlink"))
            entry.type = XarEntry::Type::Symlink;
        else if (qsType == QLatin1String("hardlink"))
            return Fail(QStringLiteral("The entry \"%1\" is a hard link, which is not supported").arg(entry.qsPath));
        else
            return Fail(QStringLiteral("The entry \"%1\" has the unsupported type \"%2\"").arg(entry.qsPath, qsType));
        // The fallback depends on the type, which is known only after the whole element was read:
        // 0644 for a file, and 0755 for a folder, which needs the execute bits to be entered.
        if (!bMode)
            entry.nMode = entry.type == XarEntry::Type::File ? 0644 : 0755;
        // A target is a C string for the system, so an embedded NUL would cut it off at that point
        // and create a link to somewhere other than the table says.
        if (entry.type == XarEntry::Type::Symlink &&
            (entry.qsLinkTarget.isEmpty() || entry.qsLinkTarget.contains(QChar(0))))
            return Fail(QStringLiteral("The symbolic link \"%1\" has no valid target").arg(entry.qsPath));
        if (entry.type != XarEntry::Type::Directory && !children.isEmpty())
            return Fail(QStringLiteral("The entry \"%1\" is not a folder but holds other entries").arg(entry.qsPath));
        // A folder or link may carry a <data> element that parsed correctly. Clearing the flag
        // makes the later steps ignore it, including the range checks of CheckEntries.
        if (entry.type != XarEntry::Type::File)
            entry.bHasData = false;

        // The parent goes in ahead of its children. ExtractAll walks the entries in this order and
        // relies on it to create a folder before what lies inside.
        pEntries->append(entry);
        for (XarEntry& child : children) {
            child.qsPath = entry.qsPath + QLatin1Char('/') + child.qsPath;
            pEntries->append(child);
        }
        return true;
    }

    // Here length is the number of bytes in the heap and size the number after decoding. They may
    // differ for a zlib entry, while CheckEntries requires them to be equal for a stored one.
    bool ParseData(XarEntry* pEntry)
    {
        bool bLength = false;
        bool bOffset = false;
        bool bSize = false;
        // Data without an <encoding> element counts as stored.
        QString qsEncoding = QString::fromLatin1(Xar::kStoredStyle);
        while (m_xml.readNextStartElement()) {
            const QStringRef name = m_xml.name();
            if (name == QLatin1String("length"))
                bLength = Xar::ParseNumber(m_xml.readElementText(), &pEntry->nLength);
            else if (name == QLatin1String("offset"))
                bOffset = Xar::ParseNumber(m_xml.readElementText(), &pEntry->nOffset);
            else if (name == QLatin1String("size"))
                bSize = Xar::ParseNumber(m_xml.readElementText(), &pEntry->nSize);
            else if (name == QLatin1String("encoding")) {
                qsEncoding = m_xml.attributes().value(QLatin1String("style")).toString();
                m_xml.skipCurrentElement();
            } else if (name == QLatin1String("archived-checksum")) {
                // The style is fetched before the text, because readElementText moves the reader
                // off the start tag that holds the attributes.
                pEntry->qsArchivedStyle = m_xml.attributes().value(QLatin1String("style")).toString();
                pEntry->baArchivedChecksum = m_xml.readElementText().trimmed().toLower().toLatin1();
            } else if (name == QLatin1String("extracted-checksum")) {
                pEntry->qsExtractedStyle = m_xml.attributes().value(QLatin1String("style")).toString();
                pEntry->baExtractedChecksum = m_xml.readElementText().trimmed().toLower().toLatin1();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (m_xml.hasError())
            return XmlFail();

        if (!bLength || !bOffset || !bSize)
            return Fail(QStringLiteral("The data of an entry lacks a valid length, offset or size"));
        if (qsEncoding == QLatin1String(Xar::kStoredStyle))
            pEntry->encoding = XarEntry::Encoding::Stored;
        else if (qsEncoding == QLatin1String(Xar::kZlibStyle))
            pEntry->encoding = XarEntry::Encoding::Zlib;
        else
            return Fail(QStringLiteral("An entry uses the compression \"%1\", which is not supported").arg(qsEncoding));
        // Accepts a checksum only when its algorithm is known and its text has exactly two
        // hexadecimal digits per byte, 40 of them for the 20 bytes of SHA-1. The text was lowered
        // to lower case before, so upper-case digits need no test, and VerifyChecksums can compare
        // it directly with a computed one.
        const auto validChecksum = [](const QString& qsStyle, const QByteArray& baHex) {
            const int nSize = CDigest::SizeOf(qsStyle);
            if (nSize == 0 || baHex.size() != 2 * nSize)
                return false;
            for (const char c : baHex)
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                    return false;
            return true;
        };
        if (!validChecksum(pEntry->qsArchivedStyle, pEntry->baArchivedChecksum) ||
            !validChecksum(pEntry->qsExtractedStyle, pEntry->baExtractedChecksum))
            return Fail(QStringLiteral("An entry lacks a valid archived or extracted checksum"));
        pEntry->bHasData = true;
        return true;
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool Fail(const QString& qsReason)
    {
        m_qsError = qsReason;
        return false;
    }

    bool XmlFail()
    {
        return Fail(QStringLiteral("The table of contents is not well-formed XML at line %1, column %2: %3")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber())
                        .arg(m_xml.errorString()));
    }

    // The stream only moves forward, so one parser serves one Parse call. The element methods
    // share it: each is entered on a start tag and, when it succeeds, leaves the stream at the
    // matching end tag.
    QXmlStreamReader m_xml;
    QString m_qsError;
};

} // namespace

// The order of the checks matters: each size is bounded before it is used in a subtraction, an
// allocation or a read. The state of an earlier archive is dropped first, so a reader can be
// opened again. The entries are filled before the table is verified, so they are to be used only
// after this returned true.
bool CXarReader::Open(const QString& qsPath)
{
    m_qsPath = qsPath;
    m_bDamaged = false;
    m_entries.clear();
    m_signatures.clear();
    m_baToc.clear();
    m_baTocChecksum.clear();
    m_index.clear();
    m_bXarMagic = false;
    // The open never blocks (a named pipe without a writer would), and only a regular file is read.
    m_file.Reset(::open(QFile::encodeName(qsPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!m_file.IsValid())
        return Fail(QStringLiteral("Cannot open %1: %2").arg(qsPath, ErrnoText(errno)));
    struct stat st;
    if (::fstat(m_file.Get(), &st) != 0) {
        // The value is saved at once because building the message may change errno before the
        // failure kind is derived from it.
        const int nErrno = errno;
        return Fail(QStringLiteral("Cannot examine %1: %2").arg(qsPath, ErrnoText(nErrno)), FailureOfErrno(nErrno));
    }
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("%1 is not a regular file").arg(qsPath));
    m_nFileSize = std::uint64_t(st.st_size);

    // Room for the fixed header and, behind it, the algorithm name that only some headers carry.
    // The name is read later, once the header size shows that it is there.
    unsigned char aHeader[Xar::kHeaderSize + Xar::kChecksumNameSize] = {};
    if (m_nFileSize == 0)
        return Fail(QStringLiteral("%1 is not a flat package: %2").arg(qsPath, EmptyFileReason()));
    const std::size_t nHead = std::size_t(std::min<std::uint64_t>(m_nFileSize, Xar::kHeaderSize));
    if (!ReadAt(0, aHeader, nHead, QStringLiteral("the header")))
        return false;
    // Recorded before the length checks below, so that a file cut off inside its header still
    // counts as one that begins with the xar magic.
    m_bXarMagic = nHead >= std::size_t(Xar::kMagicSize) && std::memcmp(aHeader, Xar::kMagic, Xar::kMagicSize) == 0;
    if (m_nFileSize < std::uint64_t(Xar::kHeaderSize))
        return Fail(QStringLiteral("%1 is not a flat package: it is too short for a xar header").arg(qsPath));
    if (!m_bXarMagic)
        return Fail(QStringLiteral("%1 is not a flat package: it does not start with a xar header").arg(qsPath));
    const quint16 nHeaderSize = BigEndian16(aHeader + 4);
    const quint16 nVersion = BigEndian16(aHeader + 6);
    const std::uint64_t nTocCompressed = BigEndian64(aHeader + 8);
    const std::uint64_t nTocInflated = BigEndian64(aHeader + 16);
    const quint32 nAlgorithm = BigEndian32(aHeader + 24);

    if (nVersion != Xar::kVersion)
        return Fail(QStringLiteral("%1 has the xar version %2; only version 1 is known").arg(qsPath).arg(nVersion));
    // A header no larger than the file is what keeps the subtraction m_nFileSize - nHeaderSize
    // below from wrapping round.
    if (nHeaderSize < Xar::kHeaderSize || nHeaderSize > kMaxHeaderSize || nHeaderSize > m_nFileSize)
        return Fail(QStringLiteral("%1 declares a xar header of %2 bytes").arg(qsPath).arg(nHeaderSize));

    QString qsStyle;
    if (nAlgorithm == Xar::kChecksumSha1)
        qsStyle = QStringLiteral("sha1");
    else if (nAlgorithm == Xar::kChecksumMd5)
        qsStyle = QStringLiteral("md5");
    else if (nAlgorithm == Xar::kChecksumNamed && nHeaderSize >= Xar::kHeaderSize + Xar::kChecksumNameSize) {
        // The header was found to be long enough for the name and to lie within the file, so this
        // read stays inside it. The name may fill its field without a terminating NUL, hence the
        // bounded length below.
        if (!ReadAt(Xar::kHeaderSize, aHeader + Xar::kHeaderSize, Xar::kChecksumNameSize, QStringLiteral("the header")))
            return false;
        qsStyle = QString::fromLatin1(
            reinterpret_cast<const char*>(aHeader + Xar::kHeaderSize),
            int(qstrnlen(reinterpret_cast<const char*>(aHeader + Xar::kHeaderSize), Xar::kChecksumNameSize)));
    } else if (nAlgorithm == Xar::kChecksumNone)
        return Fail(QStringLiteral("%1 has no checksum for its table of contents").arg(qsPath));
    if (CDigest::SizeOf(qsStyle) == 0)
        return Fail(QStringLiteral("%1 uses an unknown checksum algorithm (%2)").arg(qsPath).arg(nAlgorithm));

    if (nTocCompressed == 0 || nTocCompressed > m_nFileSize - nHeaderSize)
        return Fail(
            QStringLiteral("%1 declares a table of contents of %2 bytes, but has only %3 bytes after its header")
                .arg(qsPath)
                .arg(nTocCompressed)
                .arg(m_nFileSize - nHeaderSize));
    // This bounds the buffer that ReadToc allocates from the declared size before a single byte
    // has been inflated.
    if (nTocInflated == 0 || nTocInflated > Xar::kMaxTocSize)
        return Fail(QStringLiteral("%1 declares a table of contents of %2 bytes when inflated; at most %3 are accepted")
                        .arg(qsPath)
                        .arg(nTocInflated)
                        .arg(Xar::kMaxTocSize));
    // The heap begins right behind the compressed table, and the offsets in the table count from
    // here. With a header of 28 bytes and a compressed table of 300, it starts at 328; a file of
    // 1000 bytes then has a heap of 672.
    m_nHeapStart = nHeaderSize + nTocCompressed;

    QByteArray baToc;
    QByteArray baChecksum;
    // A table of contents that does not inflate as declared has had its bytes changed.
    if (!ReadToc(nHeaderSize, nTocCompressed, nTocInflated, qsStyle, &baToc, &baChecksum)) {
        m_bDamaged = true;
        return false;
    }

    QString qsChecksumStyle;
    std::uint64_t nChecksumOffset = 0;
    std::uint64_t nChecksumSize = 0;
    // Parsing has to precede the verification, because only the table itself says where in the
    // heap its checksum lies.
    if (!ParseToc(baToc, &qsChecksumStyle, &nChecksumOffset, &nChecksumSize))
        return false;

    // The checksum in the heap covers the compressed table of contents as stored.
    const std::uint64_t nHeapSize = m_nFileSize - m_nHeapStart;
    // ReadToc hashed the table with the algorithm from the header, so a different style in the
    // table would leave nothing comparable.
    if (qsChecksumStyle.compare(qsStyle, Qt::CaseInsensitive) != 0)
        return Fail(QStringLiteral("%1 names the checksum \"%2\" in its header and \"%3\" in its table of contents")
                        .arg(qsPath, qsStyle, qsChecksumStyle));
    // Comparing the size with what remains behind the offset avoids a sum that could overflow. In
    // a heap of 672 bytes, a checksum of 20 bytes fits at offset 652 but not at 653.
    if (nChecksumSize != std::uint64_t(CDigest::SizeOf(qsStyle)) || nChecksumOffset > nHeapSize ||
        nChecksumSize > nHeapSize - nChecksumOffset)
        return Fail(QStringLiteral("%1 declares the checksum of its table of contents outside the file").arg(qsPath));
    QByteArray baStored(int(nChecksumSize), '\0');
    if (!ReadAt(m_nHeapStart + nChecksumOffset, baStored.data(), std::size_t(nChecksumSize),
                QStringLiteral("the checksum of the table of contents")))
        return false;
    if (baStored.toHex() != baChecksum) {
        m_bDamaged = true;
        return Fail(QStringLiteral("The table of contents of %1 does not match its checksum").arg(qsPath));
    }

    if (!CheckEntries())
        return false;
    // The raw table and its checksum are kept only once the checksum has matched and the entries
    // have passed, so they stay empty after a failed Open.
    m_baToc = baToc;
    m_baTocChecksum = baStored;
    return true;
}

// A file that cannot be opened or is shorter than the magic gives false, as the bytes read then
// differ from it. This looks at the magic alone and leaves the rest of the header to Open.
bool CXarReader::StartsAsXar(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) && file.read(Xar::kMagicSize) == QByteArray(Xar::kMagic, Xar::kMagicSize);
}

// The path must be spelled exactly as in the table, with the folders joined by slashes. The
// pointer leads into m_entries, which Open clears, so it must not be kept across another Open.
const XarEntry* CXarReader::Find(const QString& qsPath) const
{
    const auto it = m_index.constFind(qsPath);
    return it == m_index.constEnd() ? nullptr : &m_entries.at(it.value());
}

bool CXarReader::ReadEntry(const XarEntry& entry, std::uint64_t nMaxBytes, QByteArray* pbaContent)
{
    if (entry.type != XarEntry::Type::File)
        return Fail(QStringLiteral("%1 in %2 is not a file").arg(entry.qsPath, m_qsPath));
    // The limit is applied to the declared size before memory is reserved. DecodeEntry then
    // refuses data that yields more than declared, so the limit also holds for what is really
    // read.
    if (entry.nSize > nMaxBytes)
        return Fail(QStringLiteral("%1 in %2 has %3 bytes; at most %4 are read")
                        .arg(entry.qsPath, m_qsPath)
                        .arg(entry.nSize)
                        .arg(nMaxBytes));
    QByteArray baContent;
    baContent.reserve(int(entry.nSize));
    const bool bOk = DecodeEntry(entry, [&](const char* pData, std::size_t nSize, QString*) {
        baContent.append(pData, int(nSize));
        return true;
    });
    // The content is handed over only after its size and both checksums were confirmed; on failure
    // the caller's array keeps its old value.
    if (bOk)
        *pbaContent = baContent;
    return bOk;
}

// Writes from position 0 of nFd. The checksums are compared after the data has been written, so a
// false return can leave some or all of the content in nFd, and the caller has to discard it. A
// file without data succeeds with nothing written.
bool CXarReader::ExtractEntry(const XarEntry& entry, int nFd)
{
    if (entry.type != XarEntry::Type::File)
        return Fail(QStringLiteral("%1 in %2 is not a file").arg(entry.qsPath, m_qsPath));
    if (!entry.bHasData)
        return true;

    // The pipeline pays for two threads and its ring of buffers on every call; an entry
    // that fits one chunk is copied directly.
    if (entry.encoding == XarEntry::Encoding::Stored && entry.nLength > kChunkSize) {
        // The stored bytes are the extracted bytes: one pass hashes them for both checksums.
        // They are hashed as the extracted file holds them, so what is verified is what stays.
        CDigest archived;
        CDigest extracted;
        if (!archived.Init(entry.qsArchivedStyle) || !extracted.Init(entry.qsExtractedStyle))
            return Fail(QStringLiteral("Cannot start the checksums of %1").arg(entry.qsPath));
        QVector<CDigest*> digests{&archived};
        // The second digest joins the copy only when its style differs; comparing without case
        // makes "SHA1" and "sha1" share one. VerifyChecksums then receives a null pointer and uses
        // the archived result for both.
        if (entry.qsExtractedStyle.compare(entry.qsArchivedStyle, Qt::CaseInsensitive) != 0)
            digests << &extracted;
        CPipelinedCopy copy;
        if (!copy.Copy(m_file.Get(), m_nHeapStart + entry.nOffset, nFd, 0, entry.nLength, digests))
            return Fail(QStringLiteral("Cannot extract %1: %2").arg(entry.qsPath, copy.ErrorString()),
                        WorkResult::Failure::WorkFailed);
        return VerifyChecksums(entry, &archived, digests.size() == 1 ? nullptr : &extracted);
    }

    std::uint64_t nWritten = 0;
    // This stays 0 unless a write fails. DecodeEntry reports a refusing sink and damaged data
    // alike, through Fail and its default failure kind, so this value is what tells them apart
    // afterwards.
    int nWriteErrno = 0;
    const bool bOk = DecodeEntry(entry, [&](const char* pData, std::size_t nSize, QString* pqsError) {
        QString qsError;
        if (!WriteAllAt(nFd, pData, nSize, nWritten, &qsError, &nWriteErrno)) {
            *pqsError = QStringLiteral("%1: %2").arg(entry.qsPath, qsError);
            return false;
        }
        nWritten += nSize;
        return true;
    });
    // A write that failed is the system's failure, not the package's.
    if (!bOk && nWriteErrno != 0)
        m_failure = FailureOfErrno(nWriteErrno);
    return bOk;
}

// Charges the declared sizes without reading entry data, so it can run before extraction or
// copying. What was taken before an entry exceeded the budget is not given back here.
bool CXarReader::TakeInflatedSizes(CInflateBudget& budget)
{
    // Stored entries are bounded by the file; what zlib entries inflate to is their
    // declared size, since inflating beyond it fails.
    for (const XarEntry& entry : m_entries) {
        if (entry.bHasData && entry.encoding == XarEntry::Encoding::Zlib && !budget.Take(entry.nSize))
            return Fail(budget.ExceededReason(QStringLiteral("%1 (at its entry %2)").arg(m_qsPath, entry.qsPath)));
    }
    return true;
}

// The whole archive is charged to the budget before the first entry is created, so an archive that
// exceeds it leaves the target untouched. A later failure stops at that entry, and what was
// created before it remains for the caller to deal with.
bool CXarReader::ExtractAll(CConfinedDir& target, CInflateBudget& budget)
{
    if (!TakeInflatedSizes(budget))
        return false;
    for (const XarEntry& entry : m_entries) {
        switch (entry.type) {
        case XarEntry::Type::Directory:
            if (!target.MakeDirectory(entry.qsPath, entry.nMode))
                return Adopt(target);
            break;
        case XarEntry::Type::Symlink:
            if (!target.MakeSymlink(entry.qsPath, entry.qsLinkTarget))
                return Adopt(target);
            break;
        case XarEntry::Type::File: {
            const CScopedFd file = target.CreateFile(entry.qsPath, entry.nMode);
            if (!file.IsValid())
                return Adopt(target);
            // ExtractEntry has already recorded its own reason and failure kind; Adopt is needed
            // only where the target was the one to fail.
            if (!ExtractEntry(entry, file.Get()))
                return false;
            break;
        }
        }
    }
    return true;
}

// Inflates the table and hashes its compressed bytes in the same pass. The outputs are set only at
// the end, after the stream was found complete and of the declared size; comparing the hash with
// the stored checksum is left to Open.
bool CXarReader::ReadToc(std::uint64_t nStart, std::uint64_t nCompressed, std::uint64_t nInflated,
                         const QString& qsStyle, QByteArray* pbaToc, QByteArray* pbaChecksum)
{
    CDigest digest;
    if (!digest.Init(qsStyle))
        return Fail(QStringLiteral("Cannot start the %1 checksum").arg(qsStyle));

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK)
        return Fail(QStringLiteral("Cannot start zlib to read the table of contents"));

    // One byte more than declared: producing it shows that the table inflates beyond its size.
    QByteArray baToc(int(nInflated + 1), '\0');
    stream.next_out = reinterpret_cast<Bytef*>(baToc.data());
    stream.avail_out = uInt(baToc.size());
    std::vector<unsigned char> chunk(kChunkSize);
    std::uint64_t nRead = 0;
    int nResult = Z_OK;
    QString qsError;
    // One inflate call per chunk is enough: as long as the output has room it uses up its input,
    // and a full output means more than the declared size, which ends the loop.
    while (nRead < nCompressed && nResult != Z_STREAM_END) {
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nCompressed - nRead));
        if (!ReadAt(nStart + nRead, chunk.data(), nWant, QStringLiteral("the table of contents"))) {
            inflateEnd(&stream);
            return false;
        }
        digest.Update(chunk.data(), nWant);
        nRead += nWant;
        stream.next_in = chunk.data();
        stream.avail_in = uInt(nWant);
        nResult = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that this call could make no progress and is no sign of damage, so
        // it does not end the loop. A stream that really stops short is caught below by the
        // missing Z_STREAM_END.
        if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) {
            qsError = QStringLiteral("The table of contents of %1 is damaged: %2")
                          .arg(m_qsPath, QString::fromLatin1(stream.msg ? stream.msg : "zlib error"));
            break;
        }
        // With 1000 bytes declared, the buffer holds 1001: a correct stream stops at 1000, while a
        // longer one reaches 1001 and is refused here without needing more memory.
        if (stream.total_out > nInflated) {
            qsError = QStringLiteral("The table of contents of %1 inflates to more than its declared %2 bytes")
                          .arg(m_qsPath)
                          .arg(nInflated);
            break;
        }
    }
    // The rest of the declared table, if the stream ended early, still counts for the checksum.
    while (qsError.isEmpty() && nRead < nCompressed) {
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nCompressed - nRead));
        if (!ReadAt(nStart + nRead, chunk.data(), nWant, QStringLiteral("the table of contents"))) {
            inflateEnd(&stream);
            return false;
        }
        digest.Update(chunk.data(), nWant);
        nRead += nWant;
    }
    const std::uint64_t nProduced = stream.total_out;
    inflateEnd(&stream);
    if (!qsError.isEmpty())
        return Fail(qsError);
    // The order of these tests picks the most telling message: damage found while inflating, then
    // a stream without an end, then a finished stream that gave fewer bytes than declared, such as
    // 900 of 1000.
    if (nResult != Z_STREAM_END)
        return Fail(QStringLiteral("The table of contents of %1 is cut short").arg(m_qsPath));
    if (nProduced != nInflated)
        return Fail(QStringLiteral("The table of contents of %1 inflates to %2 bytes, not the declared %3")
                        .arg(m_qsPath)
                        .arg(nProduced)
                        .arg(nInflated));
    // Drops the spare byte, which would otherwise follow the XML as a NUL.
    baToc.truncate(int(nInflated));
    *pbaToc = baToc;
    *pbaChecksum = digest.FinalHex();
    if (pbaChecksum->isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of the table of contents"));
    return true;
}

// The parser appends directly to the members, so a failure empties both vectors again and no
// partly read table is left for Find or ExtractAll.
bool CXarReader::ParseToc(const QByteArray& baToc, QString* pqsChecksumStyle, std::uint64_t* pnChecksumOffset,
                          std::uint64_t* pnChecksumSize)
{
    CTocParser parser(baToc);
    if (!parser.Parse(&m_entries, &m_signatures, pqsChecksumStyle, pnChecksumOffset, pnChecksumSize)) {
        m_entries.clear();
        m_signatures.clear();
        return Fail(QStringLiteral("%1: %2").arg(m_qsPath, parser.ErrorString()));
    }
    return true;
}

// Checks each entry against the file and builds the index for Find. The reading methods depend on
// it: DecodeEntry adds offsets and allocates by length without testing the range again.
bool CXarReader::CheckEntries()
{
    const std::uint64_t nHeapSize = m_nFileSize - m_nHeapStart;
    m_index.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        const XarEntry& entry = m_entries.at(i);
        QStringList qslComponents;
        QString qsError;
        // Only the verdict on the path is wanted here; the split components are not used further.
        if (!CConfinedDir::SplitPath(entry.qsPath, &qslComponents, &qsError))
            return Fail(QStringLiteral("%1: %2").arg(m_qsPath, qsError));
        // A repeated path would make it ambiguous which entry Find returns, and an extraction
        // would meet the same target twice.
        if (m_index.contains(entry.qsPath))
            return Fail(QStringLiteral("%1 names the entry \"%2\" twice").arg(m_qsPath, entry.qsPath));
        m_index.insert(entry.qsPath, i);
        if (!entry.bHasData)
            continue;
        // The offset is tested first so that the subtraction cannot wrap, and no sum of two large
        // declared numbers is formed. Data that ends exactly at the end of the heap is accepted.
        if (entry.nOffset > nHeapSize || entry.nLength > nHeapSize - entry.nOffset)
            return Fail(QStringLiteral("%1 declares data of \"%2\" beyond the end of the file (cut short?)")
                            .arg(m_qsPath, entry.qsPath));
        if (entry.encoding == XarEntry::Encoding::Stored && entry.nSize != entry.nLength)
            return Fail(QStringLiteral("%1 declares %2 bytes for the stored entry \"%3\", which has %4")
                            .arg(m_qsPath)
                            .arg(entry.nSize)
                            .arg(entry.qsPath)
                            .arg(entry.nLength));
        // Dividing the size avoids multiplying a declared length, which could overflow. The
        // division rounds down and one is added to the length, so small entries near the limit are
        // not refused.
        if (entry.encoding == XarEntry::Encoding::Zlib && entry.nSize / Xar::kMaxZlibRatio > entry.nLength + 1)
            return Fail(QStringLiteral("%1 declares %2 bytes for \"%3\", more than its %4 compressed bytes can hold")
                            .arg(m_qsPath)
                            .arg(entry.nSize)
                            .arg(entry.qsPath)
                            .arg(entry.nLength));
    }
    return true;
}

// Passes the decoded bytes to the sink piece by piece and verifies size and checksums at the end.
// The sink therefore sees data before it is known to be correct, and its user may rely on it only
// after a true return. Without data it returns true and the sink is not called.
bool CXarReader::DecodeEntry(const XarEntry& entry, const Sink& sink)
{
    if (!entry.bHasData)
        return true;
    CDigest archived;
    CDigest extracted;
    if (!archived.Init(entry.qsArchivedStyle) || !extracted.Init(entry.qsExtractedStyle))
        return Fail(QStringLiteral("Cannot start the checksums of %1").arg(entry.qsPath));

    const bool bZlib = entry.encoding == XarEntry::Encoding::Zlib;
    // Stored bytes are the extracted bytes: with the same style one digest serves both checksums.
    const bool bOneDigest = !bZlib && entry.qsExtractedStyle.compare(entry.qsArchivedStyle, Qt::CaseInsensitive) == 0;
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (bZlib && inflateInit(&stream) != Z_OK)
        return Fail(QStringLiteral("Cannot start zlib to read %1").arg(entry.qsPath));

    // An empty entry gives an empty buffer and skips the loop. If stored, it goes on to the
    // checksum of no bytes; if zlib, it fails as cut short, since even empty content needs a
    // stream with an end.
    std::vector<char> input(std::size_t(std::min<std::uint64_t>(kChunkSize, entry.nLength)));
    std::vector<char> output(bZlib ? kChunkSize : 0);
    std::uint64_t nRead = 0;
    std::uint64_t nProduced = 0;
    int nResult = Z_OK;
    QString qsError;
    while (qsError.isEmpty() && nRead < entry.nLength) {
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, entry.nLength - nRead));
        if (!ReadAt(m_nHeapStart + entry.nOffset + nRead, input.data(), nWant, entry.qsPath)) {
            if (bZlib)
                inflateEnd(&stream);
            return false;
        }
        nRead += nWant;
        archived.Update(input.data(), nWant);
        if (!bZlib) {
            if (!bOneDigest)
                extracted.Update(input.data(), nWant);
            nProduced += nWant;
            // A sink that returns false must also set the error text: the loops and the checks
            // after them go by qsError, so a refusal without a text would not be recognised as
            // one.
            if (!sink(input.data(), nWant, &qsError))
                break;
            continue;
        }
        // The stream ended exactly with an earlier chunk, yet the entry has more bytes. Extra
        // bytes within the same chunk are caught after the inner loop.
        if (nResult == Z_STREAM_END) {
            qsError = QStringLiteral("%1 has data after the end of its compressed stream").arg(entry.qsPath);
            break;
        }
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(nWant);
        // A small input can inflate to much more than one output buffer, so inflating repeats
        // while the buffer comes back full. If the output ended exactly at the buffer's edge, the
        // next round may produce nothing and return Z_BUF_ERROR, so a sink has to accept a piece
        // of 0 bytes.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            nResult = inflate(&stream, Z_NO_FLUSH);
            if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) {
                qsError = QStringLiteral("%1 is damaged: %2")
                              .arg(entry.qsPath, QString::fromLatin1(stream.msg ? stream.msg : "zlib error"));
                break;
            }
            const std::size_t nHave = output.size() - stream.avail_out;
            nProduced += nHave;
            // Tested before the piece is passed on, so the sink does not receive more than the
            // declared size; the piece that crosses it is dropped whole.
            if (nProduced > entry.nSize) {
                qsError =
                    QStringLiteral("%1 inflates to more than its declared %2 bytes").arg(entry.qsPath).arg(entry.nSize);
                break;
            }
            extracted.Update(output.data(), nHave);
            if (!sink(output.data(), nHave, &qsError))
                break;
        } while (stream.avail_out == 0 && nResult != Z_STREAM_END);
        if (qsError.isEmpty() && stream.avail_in > 0 && nResult == Z_STREAM_END)
            qsError = QStringLiteral("%1 has data after the end of its compressed stream").arg(entry.qsPath);
    }
    // The loop leaves by break rather than return so that zlib's memory is released here once for
    // these paths; only the failed read above releases it itself.
    if (bZlib)
        inflateEnd(&stream);
    if (!qsError.isEmpty())
        return Fail(qsError);
    if (bZlib && nResult != Z_STREAM_END)
        return Fail(QStringLiteral("The compressed data of %1 is cut short").arg(entry.qsPath));
    // Too many inflated bytes were refused in the loop, so for a zlib entry this catches a
    // complete stream that gave too few.
    if (nProduced != entry.nSize)
        return Fail(
            QStringLiteral("%1 has %2 bytes, not the declared %3").arg(entry.qsPath).arg(nProduced).arg(entry.nSize));
    return VerifyChecksums(entry, &archived, bOneDigest ? nullptr : &extracted);
}

// Finishes the digests and compares them with the table's values. A mismatch marks the archive as
// damaged, while a digest that cannot be computed is an ordinary failure and says nothing about
// the data.
bool CXarReader::VerifyChecksums(const XarEntry& entry, CDigest* pArchived, CDigest* pExtracted)
{
    const QByteArray baArchived = pArchived->FinalHex();
    if (baArchived.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of %1").arg(entry.qsPath));
    if (baArchived != entry.baArchivedChecksum)
        return DamagedFail(QStringLiteral("%1 does not match its archived checksum").arg(entry.qsPath));
    // Without a second digest the extracted bytes are the archived ones, hashed the same way.
    const QByteArray baExtracted = pExtracted ? pExtracted->FinalHex() : baArchived;
    if (baExtracted.isEmpty())
        return Fail(QStringLiteral("Cannot compute the checksum of %1").arg(entry.qsPath));
    if (baExtracted != entry.baExtractedChecksum)
        return DamagedFail(QStringLiteral("%1 does not match its extracted checksum").arg(entry.qsPath));
    return true;
}

// Fills the whole buffer or fails. The position is passed with each call, so the descriptor's own
// file position plays no part.
bool CXarReader::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nSize, const QString& qsWhat)
{
    char* pData = static_cast<char*>(pBuffer);
    while (nSize > 0) {
        const ssize_t nDone = ::pread(m_file.Get(), pData, nSize, off_t(nOffset));
        // A signal may interrupt the read before it delivered anything; the same range is simply
        // asked for again.
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            const int nErrno = errno;
            return Fail(QStringLiteral("Cannot read %1 of %2: %3").arg(qsWhat, m_qsPath, ErrnoText(nErrno)),
                        FailureOfErrno(nErrno));
        }
        // The end of the file came before the requested range was filled, for example because the
        // file shrank after Open took its size. Without this test the loop would not end.
        if (nDone == 0)
            return Fail(QStringLiteral("%1 of %2 is cut short").arg(qsWhat, m_qsPath));
        // pread may return less than was asked for: if 200 of 300 bytes arrive, the next round
        // asks for 100 at an offset 200 higher.
        pData += nDone;
        nSize -= std::size_t(nDone);
        nOffset += std::uint64_t(nDone);
    }
    return true;
}

// For parts of the heap that are not entries, such as the range a signature declares. That range
// has not passed CheckEntries, so it is tested here. The bytes are returned as stored, with no
// checksum compared, and pbaData is set only on success.
bool CXarReader::ReadHeap(std::uint64_t nOffset, std::uint64_t nSize, std::uint64_t nMaxBytes, QByteArray* pbaData)
{
    if (nOffset > HeapSize() || nSize > HeapSize() - nOffset)
        return Fail(QStringLiteral("%1 declares %2 bytes at %3 of its heap, beyond the end of the file")
                        .arg(m_qsPath)
                        .arg(nSize)
                        .arg(nOffset));
    if (nSize > nMaxBytes)
        return Fail(
            QStringLiteral("%1 declares %2 bytes where at most %3 are read").arg(m_qsPath).arg(nSize).arg(nMaxBytes));
    QByteArray baData(int(nSize), '\0');
    if (!ReadAt(m_nHeapStart + nOffset, baData.data(), std::size_t(nSize), QStringLiteral("the heap")))
        return false;
    *pbaData = baData;
    return true;
}

// Copies the bytes as the archive stores them, still compressed where they are. The digest list is
// empty, so nothing is verified here; a caller that needs the checksums confirmed has to do so
// itself.
bool CXarReader::CopyHeap(std::uint64_t nOffset, std::uint64_t nLength, int nFd, std::uint64_t nTarget)
{
    if (nOffset > HeapSize() || nLength > HeapSize() - nOffset)
        return Fail(QStringLiteral("%1 declares data beyond the end of the file").arg(m_qsPath));
    CPipelinedCopy copy;
    if (!copy.Copy(m_file.Get(), m_nHeapStart + nOffset, nFd, nTarget, nLength, {}))
        return Fail(QStringLiteral("Cannot copy the data of %1: %2").arg(m_qsPath, copy.ErrorString()),
                    WorkResult::Failure::WorkFailed);
    return true;
}

// Runs the full decoding with a sink that discards each piece, so sizes and both checksums are
// checked without keeping the content in memory or writing it.
bool CXarReader::VerifyEntry(const XarEntry& entry)
{
    return DecodeEntry(entry, [](const char*, std::size_t, QString*) { return true; });
}

// Later failures overwrite the reason and kind of earlier ones, so both describe the latest one.
// ExtractEntry uses this when it replaces the kind after a failed write.
bool CXarReader::Fail(const QString& qsReason, WorkResult::Failure failure)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    m_failure = failure;
    return false;
}

// Takes over the target's reason together with its failure kind, so that trouble in the
// destination folder is not reported as a fault of the archive.
bool CXarReader::Adopt(const CConfinedDir& target)
{
    m_qsError = target.ErrorString();
    m_failure = target.FailureKind();
    return false;
}

// For checksum mismatches found by VerifyChecksums. The flag is separate from the failure kind and
// remains set when other failures follow; Open resets it.
bool CXarReader::DamagedFail(const QString& qsReason)
{
    m_bDamaged = true;
    return Fail(qsReason);
}
