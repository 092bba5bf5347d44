#pragma once

#include "formats/CXarTocWriter.h"

#include <QString>
#include <QVector>

#include <cstdint>

// Writes a xar archive (a flat installer package) of files on disk, with the table of
// contents of CXarTocWriter, archived and extracted SHA-1 checksums, stored or
// zlib-compressed data. The content is streamed from the files,
// so memory does not grow with it: the space of the table of contents is reserved
// first (its size is bounded before any data is known), the data is hashed and written
// once behind it (stored data at 4 KiB boundaries of the file), and the finished table
// goes into the reserved space at the end.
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
    bool WriteData(const XarWriteItem& item, int nFd, std::uint64_t nPosition, XarDataRecord* pRecord);
    bool WriteZlib(const XarWriteItem& item, int nSourceFd, int nFd, std::uint64_t nPosition, XarDataRecord* pRecord);
    bool CompressToc(const QByteArray& baXml, std::uint64_t nReserved, QByteArray* pbaCompressed,
                     std::uint64_t* pnInflated);
    bool WriteAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset);
    bool Fail(const QString& qsReason);

    bool m_bStartWriteback = false;
    QString m_qsError;
};
