#pragma once

#include "platform/XarFormat.h"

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

// Writes a xar archive (a flat installer package) as Apple's tools do: owner 0 (root)
// and group 80 (admin), distinct ids, folders as entries, archived and extracted SHA-1
// checksums, stored or zlib-compressed data. The content is streamed from the files,
// so memory does not grow with it: the space of the table of contents is reserved
// first (its size is bounded before any data is known), the data is hashed and written
// once behind it (stored data at 4 KiB boundaries of the file), and the finished table
// goes into the reserved space at the end.
// With SOURCE_DATE_EPOCH set, that time is the creation time and no entry is later.
// Every failure returns false with the reason in ErrorString() and the log.
class CXarWriter
{
public:
    // Writes the archive into nFd, an empty file opened for reading and writing.
    bool Write(const QVector<XarWriteItem>& items, int nFd);
    QString ErrorString() const { return m_qsError; }
    // For an archive that is flushed to disk once written: the stored data goes to the
    // disk while it is copied (CPipelinedCopy::SetStartWriteback).
    void SetStartWriteback(bool bStart) { m_bStartWriteback = bStart; }

private:
    struct DataRecord
    {
        std::uint64_t nOffset = 0;
        std::uint64_t nLength = 0;
        std::uint64_t nSize = 0;
        QByteArray baArchived;
        QByteArray baExtracted;
    };

    bool CheckItems(const QVector<XarWriteItem>& items);
    QByteArray TocXml(const QVector<XarWriteItem>& items, const QVector<DataRecord>& records) const;
    bool WriteData(const XarWriteItem& item, int nFd, std::uint64_t nPosition, DataRecord* pRecord);
    bool WriteZlib(const XarWriteItem& item, int nSourceFd, int nFd, std::uint64_t nPosition, DataRecord* pRecord);
    bool CompressToc(const QByteArray& baXml, std::uint64_t nReserved, QByteArray* pbaCompressed,
                     std::uint64_t* pnInflated);
    bool WriteAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset);
    bool Fail(const QString& qsReason);

    QVector<QVector<int>> m_children; // per item, the items it holds; index 0 is the top level
    qint64 m_nEpoch = -1;             // SOURCE_DATE_EPOCH, -1 when unset
    bool m_bStartWriteback = false;
    QString m_qsCreationTime;
    QString m_qsError;
};
