/*
 * Mutates XAR packages so that the changes get past the compression and the checksum and reach the
 * code that reads the entries. SplitXar takes a package apart into header, inflated table of
 * contents and heap; one of these last two is changed, and JoinXar compresses the table again and
 * corrects its sizes and checksum. An optional finishing step may then rework the whole package.
 * Input that is no readable package, or a result that is empty or too large, goes to libFuzzer's
 * plain byte mutation instead.
 */
#include "XarMutator.h"

#include "formats/XarFormat.h"
#include "platform/CDigest.h"

#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* pData, size_t nSize, size_t nMaxSize);

namespace {

// A table of contents larger than this is not inflated here; the seeds' have a few kilobytes.
constexpr std::uint64_t kMaxToc = 1 << 20;
// Room the byte mutations of the table of contents may grow it by.
constexpr int kTocGrowth = 4096;

// Does no bounds check: the caller must make sure that eight bytes follow nOffset. SplitXar does
// so by testing the header size first.
std::uint64_t Read64(const QByteArray& baData, int nOffset)
{
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(baData.constData() + nOffset));
}

void Write64(QByteArray& baData, int nOffset, std::uint64_t nValue)
{
    qToBigEndian<quint64>(nValue, reinterpret_cast<uchar*>(baData.data() + nOffset));
}

// Succeeds only when the stream inflates to exactly nSize bytes: a header announcing 100 for a
// table of 90 is refused. The limit is tested before the buffer is allocated, so a huge announced
// size costs no memory. On failure *pbaInflated keeps its value.
bool Inflate(const QByteArray& baCompressed, std::uint64_t nSize, QByteArray* pbaInflated)
{
    if (nSize == 0 || nSize > kMaxToc)
        return false;
    QByteArray baOut(int(nSize), '\0');
    uLongf nOut = uLongf(nSize);
    if (uncompress(reinterpret_cast<Bytef*>(baOut.data()), &nOut, reinterpret_cast<const Bytef*>(baCompressed.data()),
                   uLong(baCompressed.size())) != Z_OK ||
        nOut != nSize)
        return false;
    *pbaInflated = baOut;
    return true;
}

// An empty result always means failure, because even empty input compresses to a non-empty zlib
// stream. JoinXar relies on this.
QByteArray Deflate(const QByteArray& baData)
{
    uLongf nOut = compressBound(uLong(baData.size()));
    QByteArray baOut(int(nOut), '\0');
    if (compress2(reinterpret_cast<Bytef*>(baOut.data()), &nOut, reinterpret_cast<const Bytef*>(baData.constData()),
                  uLong(baData.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    baOut.truncate(int(nOut));
    return baOut;
}

// The digest style the header names: "sha1", "md5", or the name of its extension.
QString HeaderStyle(const QByteArray& baHeader)
{
    // The algorithm is a 32-bit big-endian number at byte 24. For a named one, the name follows
    // the fixed header; going through constData cuts it at the first zero byte and so drops the
    // padding.
    switch (qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(baHeader.constData() + 24))) {
    case Xar::kChecksumSha1:
        return QStringLiteral("sha1");
    case Xar::kChecksumMd5:
        return QStringLiteral("md5");
    case Xar::kChecksumNamed:
        return QString::fromLatin1(baHeader.mid(Xar::kHeaderSize).constData());
    default:
        return QString();
    }
}

// One of the choices, at random.
template <typename T>
const T& Pick(const std::vector<T>& choices, std::minstd_rand& random)
{
    // choices must not be empty, since size() - 1 would wrap around. The result refers into
    // choices and is valid only as long as that vector.
    return choices.at(std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random));
}

// The spans (start, length) of every match of the pattern's first group.
std::vector<std::pair<int, int>> Spans(const QByteArray& baToc, const QRegularExpression& pattern)
{
    std::vector<std::pair<int, int>> spans;
    // Latin-1 turns each byte into one character, so match positions are byte offsets into baToc.
    // Decoding as UTF-8 would shift them after the first multi-byte character.
    const QString qsToc = QString::fromLatin1(baToc);
    auto it = pattern.globalMatch(qsToc);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        spans.emplace_back(match.capturedStart(1), match.capturedLength(1));
    }
    return spans;
}

// Replaces the text of one element of the kind (its first group) with one of the values.
bool ReplaceText(QByteArray& baToc, const QRegularExpression& pattern, const std::vector<QByteArray>& values,
                 std::minstd_rand& random)
{
    // False tells the caller that nothing matched and the table is unchanged. The replacement may
    // differ in length, which makes the remaining spans stale, so only one is replaced per call.
    const std::vector<std::pair<int, int>> spans = Spans(baToc, pattern);
    if (spans.empty())
        return false;
    const std::pair<int, int>& span = Pick(spans, random);
    baToc.replace(span.first, span.second, Pick(values, random));
    return true;
}

// The end (after "</file>") of the <file> element that starts at nStart; -1 when it has none.
int FileEnd(const QByteArray& baToc, int nStart)
{
    int nDepth = 0;
    int nAt = nStart;
    while (true) {
        const int nOpen = baToc.indexOf("<file", nAt + 1);
        const int nClose = baToc.indexOf("</file>", nAt + 1);
        if (nClose < 0)
            return -1;
        if (nOpen >= 0 && nOpen < nClose) {
            ++nDepth;
            nAt = nOpen;
        } else if (nDepth == 0) {
            return nClose + int(qstrlen("</file>"));
        } else {
            --nDepth;
            nAt = nClose;
        }
    }
}

// The spans of the <file> elements.
std::vector<std::pair<int, int>> FileElements(const QByteArray& baToc)
{
    std::vector<std::pair<int, int>> spans;
    // The search resumes one byte after each start, so nested elements get spans of their own and
    // spans can overlap. Elements that are never closed are left out.
    for (int nStart = baToc.indexOf("<file"); nStart >= 0; nStart = baToc.indexOf("<file", nStart + 1)) {
        const int nEnd = FileEnd(baToc, nStart);
        if (nEnd > nStart)
            spans.emplace_back(nStart, nEnd - nStart);
    }
    return spans;
}

// One edit aimed at what the readers refuse or must get right.
bool EditToc(QByteArray& baToc, std::minstd_rand& random)
{
    static const QRegularExpression kName(QStringLiteral("<name>([^<]*)</name>"));
    static const QRegularExpression kType(QStringLiteral("<type[^>]*>([^<]*)</type>"));
    static const QRegularExpression kTypeTag(QStringLiteral("<type([^>]*)>"));
    static const QRegularExpression kMode(QStringLiteral("<mode>([^<]*)</mode>"));
    static const QRegularExpression kNumber(QStringLiteral("<(?:offset|length|size|inode|uid|gid)>([^<]*)</"));
    static const QRegularExpression kEncoding(QStringLiteral("<encoding style=\"([^\"]*)\""));
    static const QRegularExpression kLink(QStringLiteral("<link[^>]*>([^<]*)</link>"));
    static const QRegularExpression kChecksum(QStringLiteral("<(?:archived|extracted)-checksum style=\"([^\"]*)\""));

    // Eleven equally likely edits, the default branch being number 10. False means the table
    // offers nothing for the chosen edit; Mutate then falls back to byte mutations.
    switch (std::uniform_int_distribution<int>(0, 10)(random)) {
    case 0:
        // Aims at path handling: parent references, absolute paths, empty components, and a name
        // of 300 bytes, longer than the 255 common file systems allow. "&amp;lt;" shows whether
        // entities are decoded twice, as one pass must give "&lt;".
        return ReplaceText(baToc, kName,
                           {"..", "../escape", "/absolute", "a/../../b", "dir/./x", "", "x/", "Scripts", "Payload",
                            "Orvex_PDF_Editor.pkg", QByteArray(300, 'n'), "a//b", "&amp;lt;", "&#0;"},
                           random);
    case 1:
        return ReplaceText(baToc, kType,
                           {"file", "directory", "symlink", "hardlink", "fifo", "character special", "block special",
                            "socket", "whiteout", ""},
                           random);
    case 2:
        return ReplaceText(baToc, kTypeTag, {" link=\"original\"", " link=\"1\"", " link=\"2\"", ""}, random);
    case 3:
        // 04755 and 02755 carry the set-user-ID and set-group-ID bits, and 0100644 includes file
        // type bits. The others are out of range, negative, empty or not octal at all.
        return ReplaceText(baToc, kMode,
                           {"0", "0777", "04755", "02755", "01777", "0100644", "07777", "99999999999", "abc", "-1", ""},
                           random);
    case 4:
        // Covers the edges of integer types: 2147483648 is one more than a signed 32-bit value
        // holds, 4294967296 is 2^32, 9223372036854775808 is 2^63, and 18446744073709551615 is the
        // largest unsigned 64-bit value. The 23-digit number fits none of them.
        return ReplaceText(baToc, kNumber,
                           {"0", "1", "19", "20", "21", "4096", "2147483648", "4294967296", "9223372036854775808",
                            "18446744073709551615", "99999999999999999999999", "-1", ""},
                           random);
    case 5:
        return ReplaceText(
            baToc, kEncoding,
            {"application/octet-stream", "application/x-gzip", "application/x-bzip2", "application/x-lzma", "bogus"},
            random);
    case 6:
        return ReplaceText(baToc, kLink, {"/etc/passwd", "../../outside", "..", "", "loop", QByteArray(300, 'l')},
                           random);
    case 7:
        return ReplaceText(baToc, kChecksum, {"sha1", "md5", "sha256", "sha512", "none", ""}, random);
    case 8: {
        // A second copy of an entry: the same name twice, and its data shared.
        const std::vector<std::pair<int, int>> files = FileElements(baToc);
        if (files.empty())
            return false;
        const std::pair<int, int>& file = Pick(files, random);
        baToc.insert(file.first + file.second, baToc.mid(file.first, file.second));
        return true;
    }
    case 9: {
        // An entry goes, or moves inside another (into a file, or deeper).
        const std::vector<std::pair<int, int>> files = FileElements(baToc);
        // With two or more elements there is something to move into. The chosen one may still
        // enclose all the others.
        if (files.size() < 2)
            return false;
        const std::pair<int, int>& moved = Pick(files, random);
        const QByteArray baMoved = baToc.mid(moved.first, moved.second);
        baToc.remove(moved.first, moved.second);
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
            return true;
        // Searched again because the removal shifted the offsets. If the removed element held all
        // the others, no target is left and the edit stays a plain deletion.
        const std::vector<std::pair<int, int>> targets = FileElements(baToc);
        if (targets.empty())
            return true;
        const std::pair<int, int>& target = Pick(targets, random);
        // Inserts just before the target's closing tag, which makes the moved entry its last
        // child.
        baToc.insert(target.first + target.second - int(qstrlen("</file>")), baMoved);
        return true;
    }
    default: {
        // A document type declaration, which the reader refuses before it expands anything.
        const int nRoot = baToc.indexOf("<xar");
        if (nRoot < 0)
            return false;
        baToc.insert(nRoot, "<!DOCTYPE xar [<!ENTITY e \"eeeeeeeeee\">]>\n");
        return true;
    }
    }
}

// Byte mutations of the table of contents, with the dictionary.
void MutateTocBytes(QByteArray& baToc)
{
    const int nSize = baToc.size();
    // LLVMFuzzerMutate works in place and may use the whole buffer, so room is added first: a
    // table of 3000 bytes gets a buffer of 7096. The return value is the new length, and truncate
    // drops the unused rest.
    baToc.resize(nSize + kTocGrowth);
    const std::size_t nNew =
        LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(baToc.data()), std::size_t(nSize), std::size_t(baToc.size()));
    baToc.truncate(int(nNew));
}

// Byte mutations of the heap; the table of contents and its checksum stay.
void MutateHeapBytes(QByteArray& baHeap)
{
    if (baHeap.isEmpty())
        return;
    const int nSize = baHeap.size();
    // Allows the heap to grow by up to 64 bytes in one mutation.
    baHeap.resize(nSize + 64);
    const std::size_t nNew = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(baHeap.data()), std::size_t(nSize),
                                              std::size_t(baHeap.size()));
    baHeap.truncate(int(nNew));
}

} // namespace

bool SplitXar(const QByteArray& baPackage, XarParts* pParts)
{
    if (baPackage.size() < Xar::kHeaderSize || !baPackage.startsWith("xar!"))
        return false;
    const int nHeaderSize = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(baPackage.constData() + 4));
    const std::uint64_t nCompressed = Read64(baPackage, 8);
    const std::uint64_t nInflated = Read64(baPackage, 16);
    // The order matters: the header size is compared with the package before the subtraction
    // below, which would otherwise go negative and turn into a huge unsigned number. A package of
    // 1000 bytes with a 28-byte header may announce at most 972 compressed bytes.
    if (nHeaderSize < Xar::kHeaderSize || nHeaderSize > baPackage.size() || nCompressed > kMaxToc ||
        std::uint64_t(baPackage.size() - nHeaderSize) < nCompressed)
        return false;
    // Filled locally and assigned only at the end, so a failed split leaves *pParts as it was.
    XarParts parts;
    parts.baHeader = baPackage.left(nHeaderSize);
    if (!Inflate(baPackage.mid(nHeaderSize, int(nCompressed)), nInflated, &parts.baToc))
        return false;
    parts.baHeap = baPackage.mid(nHeaderSize + int(nCompressed));
    *pParts = parts;
    return true;
}

QByteArray JoinXar(const XarParts& parts)
{
    const QByteArray baCompressed = Deflate(parts.baToc);
    if (baCompressed.isEmpty())
        return QByteArray();
    // A copy, since only the two sizes change. The rest of the header, including a checksum name
    // behind the fixed part, is carried over.
    QByteArray baHeader = parts.baHeader;
    Write64(baHeader, 8, std::uint64_t(baCompressed.size()));
    Write64(baHeader, 16, std::uint64_t(parts.baToc.size()));

    // The checksum where the table of contents says, when it says so plainly.
    QByteArray baHeap = parts.baHeap;
    // The table's own checksum is its only <checksum> element (entries have archived- and
    // extracted-checksum).
    static const QRegularExpression kChecksum(
        QStringLiteral("<checksum style=\"[^\"]*\">\\s*<offset>(\\d+)</offset>\\s*<size>(\\d+)</size>"));
    const QRegularExpressionMatch match = kChecksum.match(QString::fromLatin1(parts.baToc));
    CDigest digest;
    if (match.hasMatch() && digest.Init(HeaderStyle(baHeader))) {
        // The digest covers the compressed table, so it can be computed only after Deflate.
        digest.Update(baCompressed.constData(), std::size_t(baCompressed.size()));
        const QByteArray baChecksum = QByteArray::fromHex(digest.FinalHex());
        const qint64 nOffset = match.captured(1).toLongLong();
        const qint64 nSize = match.captured(2).toLongLong();
        // The checksum is written only where it fits: for SHA-1 at offset 0 and size 20, the first
        // 20 heap bytes are replaced. If a mutation changed the size, or moved the offset out of
        // range, the heap stays as it is and the mismatch reaches the reader.
        if (nSize == baChecksum.size() && nOffset >= 0 && nOffset + nSize <= baHeap.size())
            baHeap.replace(int(nOffset), int(nSize), baChecksum);
    }
    return baHeader + baCompressed + baHeap;
}

// finish may be empty; Mutate tests it before the call.
CXarMutator::CXarMutator(Finish finish)
    : m_finish(std::move(finish))
{}

std::size_t CXarMutator::Mutate(std::uint8_t* pData, std::size_t nSize, std::size_t nMaxSize, unsigned int nSeed)
{
    // Seeded from the argument, so the same seed gives the same choices here. The finishing step
    // draws from this generator too.
    std::minstd_rand random(nSeed);
    XarParts parts;
    // Out of 16 values, 0 and 1 give a plain byte mutation, 2 and 3 change the heap, 4 to 9 change
    // bytes of the table, and 10 to 15 make one aimed edit.
    const int nChoice = std::uniform_int_distribution<int>(0, 15)(random);
    if (nChoice < 2 || !SplitXar(QByteArray(reinterpret_cast<const char*>(pData), int(nSize)), &parts))
        return LLVMFuzzerMutate(pData, nSize, nMaxSize);

    if (nChoice < 4)
        MutateHeapBytes(parts.baHeap);
    else if (nChoice < 10)
        MutateTocBytes(parts.baToc);
    else if (!EditToc(parts.baToc, random))
        MutateTocBytes(parts.baToc);
    QByteArray baPackage = JoinXar(parts);
    // Runs after JoinXar, so it receives a package whose sizes are already up to date. Returning
    // an empty array rejects the package.
    if (!baPackage.isEmpty() && m_finish)
        baPackage = m_finish(baPackage, random);
    // pData has not been written to up to this point, so the fallback still mutates the original
    // input.
    if (baPackage.isEmpty() || std::size_t(baPackage.size()) > nMaxSize)
        return LLVMFuzzerMutate(pData, nSize, nMaxSize);
    std::memcpy(pData, baPackage.constData(), std::size_t(baPackage.size()));
    return std::size_t(baPackage.size());
}
