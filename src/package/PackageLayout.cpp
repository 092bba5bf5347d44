#include "package/PackageLayout.h"

#include <QFileInfo>

QString ProductPackageName(bool bIsEditor)
{
    return bIsEditor ? QStringLiteral("Orvex_PDF_Editor.pkg") : QStringLiteral("Orvex_PDF_Reader.pkg");
}

QString InstallScriptsFolder(const QString& qsPkgPath, bool bIsEditor, bool bLookDeeper)
{
    const QString qsScripts = qsPkgPath + QStringLiteral("/Scripts/");
    if (!bLookDeeper || QFileInfo::exists(qsScripts))
        return qsScripts;
    return qsPkgPath + QLatin1Char('/') + ProductPackageName(bIsEditor) + QStringLiteral("/Scripts/");
}
