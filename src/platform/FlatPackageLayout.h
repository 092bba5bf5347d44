#pragma once

#include <QStringList>

class CXarReader;

// Where a flat installer package keeps its component packages: the archive itself when
// it holds PackageInfo, and each folder "*.pkg" at its top that holds PackageInfo. The
// install scripts of a component are its file "Scripts", a gzip-compressed cpio archive
// (CScriptsArchive), which an expansion unpacks into a folder of that name.

// The paths of the Scripts archives of the package's components, in table order.
QStringList ComponentScriptsArchives(const CXarReader& reader);
