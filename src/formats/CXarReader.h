#pragma once

#include "formats/XarFormat.h"
#include "platform/CScopedFd.h"
#include "platform/WorkResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class CConfinedDir;
class CDigest;
class CInflateBudget;

// The xar archive: a flat installer package is one.
//
// Header, 28 bytes, big-endian (XarFormat.h):
//    0  4  "xar!"
//    4  2  size of the header (28; larger when an algorithm name follows)
//    6  2  version, 1
//    8  8  size of the table of contents, compressed
//   16  8  size of the table of contents, inflated
//   24  4  checksum algorithm of the table: 0 none, 1 SHA-1, 2 MD5, 3 named in the 36
//          bytes that follow the fixed header (a NUL-padded name such as "sha256")
// Then the table of contents, zlib-compressed XML, and then the heap to the end of the
// file; every offset below counts from the start of the heap.
//
// The table of contents: <xar><toc>, with <checksum style="sha1"> giving <offset> and
// <size> of the checksum of the compressed table as stored (the first bytes of the heap,
// as writers put it), and the entries as nested <file> elements, a folder's entries
// inside it: <name>, <type> (file, directory or symlink), <mode> (octal), <link> for a
// symbolic link, and for a file with data <data> holding <offset> and <length> (the
// archived bytes in the heap), <size> (the extracted bytes), <encoding style=...>
// ("application/octet-stream" stored, "application/x-gzip" zlib) and
// <archived-checksum> and <extracted-checksum> with their style, in hexadecimal. A
// signed package has <signature style="RSA"> and <x-signature style="CMS"> in the <toc>:
// the <offset> and <size> in the heap of a signature over the checksum of the table, and
// in <KeyInfo><X509Data> the signer's certificates (base64 DER, the signer first).
//
// What is checked, and why: a package comes from outside and may be hostile, so the
// header must say version 1, a header size between 28 bytes and 4 KiB, an algorithm
// that is known (the table needs one: it is what a signature covers) and sizes that fit
// the file; the inflated table may have at most 16 MiB and must inflate to exactly its
// declared size, and its checksum in the heap must match, so a changed table is told
// apart as damage (IsDamaged) from one that is merely refused; the XML may hold no
// document type declaration (no entities) and no nesting deeper than 128 folders. Every
// entry's name must be relative, without "." or ".." parts, and unique; a hard link or an
// unknown type is refused; its data must lie inside the heap, a stored entry's sizes must
// agree and a compressed one may not claim more than deflate can give (1032 to 1). Data
// is checked against both checksums as it is read; nothing in the table is followed.
//
// Reads a xar archive (a flat installer package) from disk. Open reads only the
// header and the table of contents, verifies the table's checksum and checks every
// declared size against the file, so its cost does not grow with the data. Entry data
// is streamed, its archived and extracted checksums verified. Elements of the table
// that are not needed (signatures, extended attributes, Finder times) are ignored, so
// a signed package reads like an unsigned one; data after the heap is ignored.
// Every failure returns false with the reason in ErrorString() and the log, and its kind
// in FailureKind(): the archive is refused (malformed, damaged, hostile, over a bound, not
// a regular file), or the system failed a read or a write.
class CXarReader
{
public:
    // True when the file starts as a xar archive does; nothing else of it is read.
    static bool StartsAsXar(const QString& qsPath);

    // Opens the file without blocking (a named pipe or a device in its place is refused at once).
    bool Open(const QString& qsPath);
    // True when Open read the xar mark at the file's start, also when a later check failed.
    bool HasXarMagic() const { return m_bXarMagic; }

    // In the order of the table of contents; a folder comes before what it holds.
    const QVector<XarEntry>& Entries() const { return m_entries; }
    // The entry with the path, or null; a lookup in an index of the paths.
    const XarEntry* Find(const QString& qsPath) const;
    // True when the table of contents carries a signature (which is not checked here).
    bool IsSigned() const { return !m_signatures.isEmpty(); }
    // The signature elements of the table of contents, in its order.
    const QVector<XarSignature>& Signatures() const { return m_signatures; }
    // The table of contents as XML, and the checksum of its compressed form as stored in
    // the heap (which Open verified); what a signature covers.
    const QByteArray& TocXml() const { return m_baToc; }
    const QByteArray& TocChecksum() const { return m_baTocChecksum; }
    std::uint64_t HeapSize() const { return m_nFileSize - m_nHeapStart; }
    // The archive file, open for reading, and where its heap starts in it: for a writer
    // that copies entries' data (whose places Open checked) from there.
    int FileDescriptor() const { return m_file.Get(); }
    std::uint64_t HeapStart() const { return m_nHeapStart; }
    // Reads nSize bytes of the heap from nOffset; refused beyond the heap or above nMaxBytes.
    bool ReadHeap(std::uint64_t nOffset, std::uint64_t nSize, std::uint64_t nMaxBytes, QByteArray* pbaData);
    // Copies nLength bytes of the heap from nOffset into nFd at nTarget.
    bool CopyHeap(std::uint64_t nOffset, std::uint64_t nLength, int nFd, std::uint64_t nTarget);
    // Reads a file entry's data and checks its archived and extracted checksums.
    bool VerifyEntry(const XarEntry& entry);

    // Reads a file entry into memory; refused when it is larger than nMaxBytes.
    bool ReadEntry(const XarEntry& entry, std::uint64_t nMaxBytes, QByteArray* pbaContent);
    // Writes a file entry to nFd from its start. On failure the file holds
    // unverified data and must be thrown away.
    bool ExtractEntry(const XarEntry& entry, int nFd);
    // Takes the declared inflated sizes of all zlib entries from budget, so an archive
    // that would inflate beyond it is refused before anything is inflated.
    bool TakeInflatedSizes(CInflateBudget& budget);
    // Creates every entry in target, in table order. Folder modes are set by the
    // caller with target.ApplyDirectoryModes() once it has added what it needs. It
    // takes the inflated sizes from budget first (TakeInflatedSizes).
    bool ExtractAll(CConfinedDir& target, CInflateBudget& budget);

    QString ErrorString() const { return m_qsError; }
    // True when the last failure was bytes that were changed or cut: a table of contents
    // that does not inflate as declared or does not match its checksum, or entry data
    // that does not match its checksums; false for one that is well-formed but refused,
    // or malformed in itself.
    bool IsDamaged() const { return m_bDamaged; }
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    using Sink = std::function<bool(const char* pData, std::size_t nSize, QString* pqsError)>;

    bool ReadToc(std::uint64_t nStart, std::uint64_t nCompressed, std::uint64_t nInflated, const QString& qsStyle,
                 QByteArray* pbaToc, QByteArray* pbaChecksum);
    bool ParseToc(const QByteArray& baToc, QString* pqsChecksumStyle, std::uint64_t* pnChecksumOffset,
                  std::uint64_t* pnChecksumSize);
    bool CheckEntries();
    bool DecodeEntry(const XarEntry& entry, const Sink& sink);
    bool VerifyChecksums(const XarEntry& entry, CDigest* pArchived, CDigest* pExtracted);
    bool ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nSize, const QString& qsWhat);
    bool Fail(const QString& qsReason, WorkResult::Failure failure = WorkResult::Failure::BadInput);
    bool DamagedFail(const QString& qsReason);
    // Takes on the failure of the target, which has logged it.
    bool Adopt(const CConfinedDir& target);

    QString m_qsPath;
    CScopedFd m_file;
    std::uint64_t m_nFileSize = 0;
    std::uint64_t m_nHeapStart = 0;
    QVector<XarEntry> m_entries;
    QVector<XarSignature> m_signatures;
    QByteArray m_baToc;
    QByteArray m_baTocChecksum;
    // Position of each path in m_entries.
    QHash<QString, int> m_index;
    QString m_qsError;
    bool m_bDamaged = false;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
    bool m_bXarMagic = false;
};
