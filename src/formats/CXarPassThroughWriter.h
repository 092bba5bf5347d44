#pragma once

#include "formats/CXarTocWriter.h"
#include "platform/CDigest.h"
#include "platform/CScopedFd.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

class CXarReader;

// Writes a xar archive anew from one that a CXarReader has open, without unpacking it:
// the same entries in the same folders, with their modes (set-id and sticky bits
// dropped, as an expansion drops them), and the data of each file as that archive
// stores it (its encoding, sizes and checksums), except for the files replaced by the
// content of a file of ours, which is stored. The table of contents is CXarTocWriter's;
// what the reader does not read (signatures, extended attributes, times) is not carried.
//
// The archive is written strictly in file order (header, table of contents, its
// checksum, then each entry's data right behind the one before, in table order), so
// the SHA-256 of the whole file is computed as it is written. A copied entry moves
// inside the kernel (CPipelinedCopy) and its bytes are read back from the new archive
// once, on threads beside the copy, for its archived checksum and the SHA-256 (and its
// extracted checksum when stored); a zlib-compressed entry is also inflated to verify
// its extracted checksum. The caller bounds what zlib entries inflate to first
// (CXarReader::TakeInflatedSizes). A checksum that does not match fails the write as
// bad input. Memory stays at the table of contents and a few buffers of 1 MiB.
// Every failure returns false with the reason in ErrorString() and the log.
class CXarPassThroughWriter
{
public:
    struct Replacement
    {
        QString qsPath;       // an entry of the archive that is a file
        QString qsSourceFile; // its new content
    };

    // Writes into nFd, an empty file opened for reading and writing.
    bool Write(CXarReader& reader, const QVector<Replacement>& replacements, int nFd);
    // For an archive that is flushed to disk once written: the copied data goes to the
    // disk while it is copied (CPipelinedCopy::SetStartWriteback).
    void SetStartWriteback(bool bStart) { m_bStartWriteback = bStart; }

    // The SHA-256 of the written archive, in lower-case hexadecimal; empty before Write
    // succeeded.
    QByteArray Sha256() const { return m_baSha256; }
    // After a failure: true when the input archive is at fault (a checksum that does not
    // match, a name that cannot be written), false when reading, writing or a
    // replacement failed.
    bool InputIsBad() const { return m_bInputIsBad; }
    QString ErrorString() const { return m_qsError; }

private:
    struct Source
    {
        int nFd = -1;
        std::uint64_t nOffset = 0; // where the data starts in nFd
    };

    bool Describe(const CXarReader& reader, const QVector<Replacement>& replacements);
    // Hashes the replacement's file; *pSource keeps it open for the copy.
    bool DescribeReplacement(const QString& qsSourceFile, XarDataRecord* pRecord, CScopedFd* pSource);
    bool WriteData(CXarReader& reader, int nFd, std::uint64_t nHeapStart);
    // Copies nLength bytes from source to nFd at nPosition, feeding the output's SHA-256
    // and the digests of the checksums to verify.
    bool CopyData(const Source& source, std::uint64_t nLength, int nFd, std::uint64_t nPosition,
                  const QVector<CDigest*>& checks, const QString& qsWhat);
    bool WriteAt(int nFd, const QByteArray& baData, std::uint64_t nPosition);
    bool Fail(const QString& qsReason, bool bInputIsBad = false);

    QVector<XarWriteItem> m_items;
    QVector<XarDataRecord> m_records;
    // Per item: the replacement's index, or -1 for an entry copied as it is.
    QVector<int> m_replacementOf;
    // The replacements' files, open from the moment they are hashed until they are
    // copied; the copy checks that they still hold what was hashed.
    std::vector<CScopedFd> m_replacementFiles;
    CDigest m_sha256;
    bool m_bStartWriteback = false;
    bool m_bInputIsBad = false;
    QByteArray m_baSha256;
    QString m_qsError;
};
