#pragma once

#include <QString>

// Installer packages: checking, expanding and flattening them with the platform's
// tools, and the application version their install script names.
class CPackageCommands
{
public:
    CPackageCommands() = delete;

    // True when the package installs the edition (the check script and installer).
    static bool CheckPkg(const QString& pkgPath, bool bIsEditor);
    static bool ExpandPkg(const QString& pkgPath, const QString& destDir);
    static bool FlattenUnPkg(const QString& srcDir, const QString& outPkg);
    // The version in the product package's postinstall, empty when it names none.
    static QString GetAppVersion(const QString& pkgPath, bool bIsEditor);
};
