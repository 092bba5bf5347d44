/*
 * Maps the edition flag to one of two fixed folder names.
 */
#include "package/PackageLayout.h"

QString ProductPackageName(bool bIsEditor)
{
    return bIsEditor ? QStringLiteral("Orvex_PDF_Editor.pkg") : QStringLiteral("Orvex_PDF_Reader.pkg");
}
