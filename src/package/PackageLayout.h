#pragma once

#include <QString>

// Names inside an expanded installer package.

// The product package folder of the edition: "Orvex_PDF_Editor.pkg" or "Orvex_PDF_Reader.pkg".
QString ProductPackageName(bool bIsEditor);

// Install-scripts folder of an expanded product package: pkgPath/Scripts/ or,
// with bLookDeeper and when that does not exist, the product package's
// Scripts/ one level below pkgPath (for a caller that passes the whole tree).
QString InstallScriptsFolder(const QString& qsPkgPath, bool bIsEditor, bool bLookDeeper);
