#pragma once

#include "platform/WorkResult.h"

#include <QString>

#include <cstdint>

class CConfinedDir;
class CInflateBudget;

// The install-scripts archive ("Scripts") of a component package: a gzip-compressed
// cpio archive in the "odc" format (POSIX.1 portable), read and written through
// libarchive. Each entry is a 76-byte header of octal ASCII fields (the magic "070707",
// device, inode, mode with the file type, owner, group, link count, device number,
// modification time, length of the name with its NUL, length of the data), the name,
// and the data; a symbolic link's data is its target; the entry "TRAILER!!!" ends the
// archive. Unpacking takes folders, files and symbolic links only (a hard link, a
// device, a fifo or a socket is refused, so nothing outside the unpacked tree is named
// or made), puts every name through CConfinedDir (relative, no "..", never through a
// link) and counts what the archive inflates to against the budget, so a small archive
// cannot fill the disk. Packing writes the entries
// "." and "./name" (as installer packages carry them) with their modes, so scripts stay
// executable, owner 0 and group 80, with no time in the gzip header and, with
// SOURCE_DATE_EPOCH set, no entry later than it, so the same folder packs to the same
// bytes. Unpacking puts every entry through the checks of CConfinedDir and takes what
// the archive inflates to from a budget.
// Every failure returns false with the reason in ErrorString() and the log, and its kind
// in FailureKind(): the archive is refused (damaged, hostile, over a bound), or the
// system failed a read or a write (packing our own folder fails only so).
class CScriptsArchive
{
public:
    // Packs the content of the folder qsFolder into nArchiveFd, an empty file open for
    // writing. Folders, files and symbolic links; nothing is followed.
    bool Pack(const QString& qsFolder, int nArchiveFd);
    // Unpacks the archive in nArchiveFd into the folder qsFolder of target, which the
    // call makes; the "." entry gives that folder's mode. Refused as soon as what the
    // archive inflates to (headers, names and data) exceeds what is left of budget.
    bool Unpack(int nArchiveFd, CConfinedDir& target, const QString& qsFolder, CInflateBudget& budget);

    QString ErrorString() const { return m_qsError; }
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool Fail(const QString& qsReason, WorkResult::Failure failure = WorkResult::Failure::BadInput);
    // Takes on the failure of the target, which has logged it.
    bool Adopt(const CConfinedDir& target);

    QString m_qsError;
    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
