#pragma once

#include "support/PackageFixture.h"

#include <QString>
#include <QStringList>

// Readers of flat packages that do not share our xar reader, to hold two packages
// against each other: each expands a package into a new folder, whose tree is then read
// with PackageFixture::ReadTree.
//   "pkgutil"  the pkgutil stand-in (--expand: install scripts unpacked into folders)
//   "bsdtar"   libarchive's xar reader (bsdtar -x, modes kept)
//   "7zz"      7-Zip's xar reader (7zz x, without the table of contents it shows as a file)
//   "python3"  tests/tools/xar_check.py --extract, which checks every checksum on the way
namespace PackageReaders {

QStringList Names();
// Empty when every reader can run, else the programs that are missing.
QString Missing();
// Expands qsPackage with the reader qsName into the new folder qsFolder and reads its
// tree; false with the reader's output in *pqsError.
bool Expand(const QString& qsName, const QString& qsPackage, const QString& qsFolder, PackageFixture::Tree* pTree,
            QString* pqsError);

} // namespace PackageReaders
