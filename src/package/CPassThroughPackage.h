#pragma once

#include "formats/CXarReader.h"
#include "package/PackageBuildResult.h"

#include <QString>

// The pass-through build's two steps on the vendor's package, which is read where it is
// and never expanded. Unpack makes the folder an expansion would make, but with only
// the install scripts of the component packages in it (each "X.pkg/Scripts" folder,
// unpacked and checked as pkgutil --expand unpacks and checks them, within the same
// bound on what a package may inflate to), so the install-script edits work on it as on
// an expanded package. Write then writes the customized package from the vendor's: the
// edited install scripts of one component archived again, every other entry copied as
// it is stored and verified (CXarPassThroughWriter).
class CPassThroughPackage
{
public:
    // Reads the package (the reader of an expansion, with its limits) and unpacks the
    // install scripts of its components into the new folder qsFolder.
    PackageBuildResult Unpack(const QString& qsPackage, const QString& qsFolder);
    // Writes the customized package to the new file qsOutput (in a staging folder of the
    // caller's, who moves it into place) and flushes it to disk, with the install scripts
    // of the component folder qsComponent ("Orvex_PDF_Editor.pkg") packed from the folder
    // of Unpack. The result carries the SHA-256 of the package; a failure removes the file.
    PackageBuildResult Write(const QString& qsComponent, const QString& qsOutput);

private:
    CXarReader m_reader;
    QString m_qsFolder;
};
