#pragma once

#include <QString>

// Names inside an expanded installer package.

// The product package folder of the edition: "Orvex_PDF_Editor.pkg" or "Orvex_PDF_Reader.pkg".
QString ProductPackageName(bool bIsEditor);
