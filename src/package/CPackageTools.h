#pragma once

#include "settings/Edition.h"

#include <QString>

// What the package check found, and why a file was refused.
struct PackageCheck
{
    enum class Verdict
    {
        // A package of the edition.
        Accepted,
        // A readable installer package, but of the other edition or of another product.
        OtherProduct,
        // Not an installer package the installer can read; qsReason says why.
        Unreadable,
        // The check itself could not run; qsReason says why.
        NotChecked,
    };

    Verdict verdict = Verdict::NotChecked;
    QString qsReason;
};

// Installer packages: checking, expanding and flattening them with the platform's
// tools, and the application version their install script names.
class CPackageTools
{
public:
    CPackageTools() = delete;

    // True when the package installs the edition (the check script and installer).
    static bool CheckPkg(const QString& pkgPath, Edition edition);
    // CheckPkg that tells a package of another edition or product from a file that is
    // no readable installer package, with the installer's reason for the latter.
    static PackageCheck CheckPackage(const QString& pkgPath, Edition edition);
    static bool ExpandPkg(const QString& pkgPath, const QString& destDir);
    static bool FlattenUnPkg(const QString& srcDir, const QString& outPkg);
    // The version in the product package's postinstall, empty when it names none.
    static QString GetAppVersion(const QString& pkgPath, Edition edition);
};
