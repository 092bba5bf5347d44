#pragma once

#include "formats/XarFormat.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

// One entry to archive; a folder is listed before what it holds.
struct XarWriteItem
{
    QString qsPath; // relative, '/'-separated
    XarEntry::Type type = XarEntry::Type::File;
    quint32 nMode = 0644;
    qint64 nModified = 0; // seconds since 1970
    QString qsSourceFile; // files: where the content is read from
    int nSourceFd = -1;   // files: an open file to read instead (from its start), such as an unnamed temporary
    QString qsLinkTarget; // symbolic links
    XarEntry::Encoding encoding = XarEntry::Encoding::Zlib;
};

// Where a file's data is in the heap and what it is: its encoding, its sizes and its
// checksums in lower-case hexadecimal, each with its style ("sha1", "md5", ...).
struct XarDataRecord
{
    std::uint64_t nOffset = 0; // from the start of the heap
    std::uint64_t nLength = 0; // archived bytes
    std::uint64_t nSize = 0;   // extracted bytes
    XarEntry::Encoding encoding = XarEntry::Encoding::Stored;
    QString qsArchivedStyle = QStringLiteral("sha1");
    QByteArray baArchived;
    QString qsExtractedStyle = QStringLiteral("sha1");
    QByteArray baExtracted;
};

// The table of contents of the archives this tool writes, laid out as Apple's tools lay
// it out: the SHA-1 checksum of the compressed table at the start of the heap, the
// creation time, and the entries nested in their folders, each with a distinct id,
// owner 0 (root) and group 80 (admin), its mode, time and type, and a file's data. With
// SOURCE_DATE_EPOCH set, that time is the creation time and no entry is later.
class CXarTocWriter
{
public:
    static constexpr int kChecksumSize = 20;

    // Takes the items the table will list, checked: relative paths that XML can carry,
    // each once, each folder listed before what it holds. False with the reason.
    bool SetItems(const QVector<XarWriteItem>& items);
    // The XML of the table; records[i] is the data of item i when it is a file.
    QByteArray Xml(const QVector<XarDataRecord>& records) const;
    // The fixed 28-byte header of an archive whose table of contents is nCompressed
    // bytes long, nInflated bytes when inflated, with a SHA-1 checksum.
    static QByteArray Header(std::uint64_t nCompressed, std::uint64_t nInflated);
    // The table of contents compressed as the header expects it (zlib, best compression).
    static bool Compress(const QByteArray& baXml, QByteArray* pbaCompressed);

    QString ErrorString() const { return m_qsError; }

private:
    bool Fail(const QString& qsReason);

    QVector<XarWriteItem> m_items;
    QVector<QVector<int>> m_children; // per item, the items it holds; index 0 is the top level
    qint64 m_nEpoch = -1;             // SOURCE_DATE_EPOCH, -1 when unset
    QString m_qsCreationTime;
    QString m_qsError;
};
