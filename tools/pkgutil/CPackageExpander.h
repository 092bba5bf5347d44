#pragma once

#include "platform/WorkResult.h"

#include <QString>

class CConfinedDir;
class CInflateBudget;
class CXarReader;

// pkgutil --expand: reads a flat package into a new folder and unpacks the install
// scripts of every component package (the folder itself when it holds PackageInfo, and
// each folder "*.pkg" at the top that holds PackageInfo) into a folder "Scripts";
// Payload and Bom stay files. Refuses an existing folder. What the expansion inflates
// (zlib entries and the content of Scripts archives) is bounded by 64 MiB in all; stored
// entries are bounded by the package file. On any failure (an entry that is absolute,
// has "..", passes through a symbolic link, a checksum mismatch, a damaged or truncated
// archive, more to inflate than the bound) what was written is removed again. The reason
// of a failure is logged; its kind is FailureKind(): the package (or the folder named) is
// refused, or the system failed a step (a full or read-only disk, a permission).
class CPackageExpander
{
public:
    bool Expand(const QString& qsPackage, const QString& qsFolder);
    WorkResult::Failure FailureKind() const { return m_failure; }

private:
    bool UnpackScripts(const CXarReader& reader, CConfinedDir& target, CInflateBudget& budget);
    bool Fail(const QString& qsReason, WorkResult::Failure failure);

    WorkResult::Failure m_failure = WorkResult::Failure::None;
};
