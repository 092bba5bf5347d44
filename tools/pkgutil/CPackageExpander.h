#pragma once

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
// archive, more to inflate than the bound) what was written is removed again.
class CPackageExpander
{
public:
    bool Expand(const QString& qsPackage, const QString& qsFolder);

private:
    bool UnpackScripts(const CXarReader& reader, CConfinedDir& target, CInflateBudget& budget);
};
