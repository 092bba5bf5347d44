/*
 * Builds the table of contents of a new xar archive as XML, and the archive header that goes
 * before it. SetItems must succeed first: it checks the paths, turns the flat list into a tree of
 * indices and fixes the creation time; Xml then walks that tree. Xml changes no state, so it can
 * be called with placeholder records to measure the table and again with the real ones. Header and
 * Compress are static and need no items.
 */
#include "formats/CXarTocWriter.h"

#include "platform/LogCategories.h"
#include "platform/SourceDateEpoch.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamWriter>

#include <functional>

#include <zlib.h>

namespace {

// Latest time the fixed-width time format can carry (9999-12-31T23:59:59Z).
constexpr qint64 kMaxTime = 253402300799;

// Always 20 characters, so the table of contents has the same size whatever the times.
QString XarTime(qint64 nSeconds)
{
    // Times before 1970 become 1970-01-01T00:00:00Z, and later ones stop at the limit, since a
    // fifth year digit would break the fixed width.
    const qint64 nClamped = std::max<qint64>(0, std::min<qint64>(nSeconds, kMaxTime));
    return QDateTime::fromSecsSinceEpoch(nClamped, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// A leading zero and at least three octal digits: 0644 gives "0644", 04755 gives "04755" and 7
// gives "0007". File type bits are masked off.
QString ModeText(quint32 nMode)
{
    return QStringLiteral("0") + QString::number(nMode & 07777, 8).rightJustified(3, QLatin1Char('0'));
}

// XML 1.0 cannot carry control characters, and a name must survive the round trip.
bool IsWritableName(const QString& qsPath)
{
    for (const QChar c : qsPath)
        if (c.unicode() < 0x20 || c.unicode() == 0xfffe || c.unicode() == 0xffff)
            return false;
    // A lone surrogate has no UTF-8 form, so the conversion replaces it and the comparison fails.
    return QString::fromUtf8(qsPath.toUtf8()) == qsPath;
}

void WriteChecksum(QXmlStreamWriter& xml, const QString& qsElement, const QString& qsStyle, const QByteArray& baHex)
{
    xml.writeStartElement(qsElement);
    xml.writeAttribute(QStringLiteral("style"), qsStyle.toLower());
    xml.writeCharacters(QString::fromLatin1(baHex));
    xml.writeEndElement();
}

} // namespace

// Goes through the list once, so a parent is found only when it stands earlier. A refused item
// leaves m_children partly filled; call Xml only after this has returned true.
bool CXarTocWriter::SetItems(const QVector<XarWriteItem>& items)
{
    m_items = items;
    m_children = QVector<QVector<int>>(items.size() + 1);
    m_nEpoch = SourceDateEpoch();
    m_qsCreationTime = XarTime(m_nEpoch < 0 ? QDateTime::currentSecsSinceEpoch() : m_nEpoch);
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
        // Slot 0 is the top level and slot i + 1 belongs to item i: for "a", "a/b", "c", slot 0
        // gets 0 and 2, and slot 1 gets 1.
        int nParent = 0;
        if (nSlash >= 0) {
            // The parent must match an earlier item exactly, so "a//b" is refused: its parent
            // would be "a/", and no accepted path ends in a slash.
            const auto it = indexOfPath.constFind(item.qsPath.left(nSlash));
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

// records needs an element at the index of each file item; those of folders and links are not
// read.
QByteArray CXarTocWriter::Xml(const QVector<XarDataRecord>& records) const
{
    QByteArray baXml;
    QXmlStreamWriter xml(&baXml);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("xar"));
    xml.writeStartElement(QStringLiteral("toc"));
    xml.writeStartElement(QStringLiteral("checksum"));
    xml.writeAttribute(QStringLiteral("style"), QStringLiteral("sha1"));
    xml.writeTextElement(QStringLiteral("offset"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("size"), QString::number(kChecksumSize));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("creation-time"), m_qsCreationTime);

    // A std::function and not auto, because the lambda calls itself for the children; the
    // recursion goes as deep as the folders nest.
    const std::function<void(int)> writeFile = [&](int nIndex) {
        const XarWriteItem& item = m_items.at(nIndex);
        xml.writeStartElement(QStringLiteral("file"));
        // Ids start at 1 and follow the position in the list, not the order of writing, so they
        // stay distinct; the inode repeats the same number.
        xml.writeAttribute(QStringLiteral("id"), QString::number(nIndex + 1));
        if (item.type == XarEntry::Type::File) {
            const XarDataRecord& record = records.at(nIndex);
            xml.writeStartElement(QStringLiteral("data"));
            xml.writeTextElement(QStringLiteral("length"), QString::number(record.nLength));
            xml.writeTextElement(QStringLiteral("offset"), QString::number(record.nOffset));
            xml.writeTextElement(QStringLiteral("size"), QString::number(record.nSize));
            // The attribute written next still belongs to this empty element, so the style lands
            // on encoding and not on data.
            xml.writeEmptyElement(QStringLiteral("encoding"));
            xml.writeAttribute(
                QStringLiteral("style"),
                QLatin1String(record.encoding == XarEntry::Encoding::Stored ? Xar::kStoredStyle : Xar::kZlibStyle));
            WriteChecksum(xml, QStringLiteral("archived-checksum"), record.qsArchivedStyle, record.baArchived);
            WriteChecksum(xml, QStringLiteral("extracted-checksum"), record.qsExtractedStyle, record.baExtracted);
            xml.writeEndElement();
        }
        xml.writeTextElement(QStringLiteral("mtime"), XarTime(ClampToEpoch(item.nModified, m_nEpoch)));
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
        // Only the last part of the path is stored, as the nesting gives the rest: "a/b/c" is
        // written as "c" inside "b" inside "a".
        xml.writeTextElement(QStringLiteral("name"), item.qsPath.section(QLatin1Char('/'), -1));
        if (item.type == XarEntry::Type::Symlink)
            xml.writeTextElement(QStringLiteral("link"), item.qsLinkTarget);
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

// Numbers are big-endian whatever the machine: 28 in 2 bytes becomes 00 1c. The fields add up to
// kHeaderSize: 4 + 2 + 2 + 8 + 8 + 4 = 28.
QByteArray CXarTocWriter::Header(std::uint64_t nCompressed, std::uint64_t nInflated)
{
    QByteArray baHeader(Xar::kMagic, Xar::kMagicSize);
    const auto append = [&baHeader](std::uint64_t nValue, int nBytes) {
        for (int nShift = 8 * (nBytes - 1); nShift >= 0; nShift -= 8)
            baHeader += char((nValue >> nShift) & 0xff);
    };
    append(Xar::kHeaderSize, 2);
    append(Xar::kVersion, 2);
    append(nCompressed, 8);
    append(nInflated, 8);
    append(Xar::kChecksumSha1, 4);
    return baHeader;
}

bool CXarTocWriter::Compress(const QByteArray& baXml, QByteArray* pbaCompressed)
{
    // The worst-case size, so one call has room for everything. nCompressed goes in as the
    // capacity and comes back as the length used; *pbaCompressed is untouched on failure.
    uLongf nCompressed = compressBound(uLong(baXml.size()));
    QByteArray baCompressed(int(nCompressed), '\0');
    if (compress2(reinterpret_cast<Bytef*>(baCompressed.data()), &nCompressed,
                  reinterpret_cast<const Bytef*>(baXml.constData()), uLong(baXml.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    baCompressed.truncate(int(nCompressed));
    *pbaCompressed = baCompressed;
    return true;
}

// Returns false so that callers can report and leave in one statement.
bool CXarTocWriter::Fail(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    return false;
}
