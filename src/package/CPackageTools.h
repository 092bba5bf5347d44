#pragma once

#include "package/PackageBuildResult.h"
#include "settings/Edition.h"

#include <QString>

// What the package check found, and why a file was refused.
struct PackageCheck
{
    enum class Verdict
    {
        // A package of the edition.
        Accepted,
        // A package of the other edition.
        OtherEdition,
        // A readable installer package of another product; qsProduct names what it installs.
        OtherProduct,
        // Not an installer package the installer can read; qsReason says why.
        Unreadable,
        // The check itself could not run; qsReason says why.
        NotChecked,
    };

    Verdict verdict = Verdict::NotChecked;
    QString qsReason;
    // What a package of another product installs as the installer names it (its titles,
    // the first few joined by ", ", cut: they come from the package).
    QString qsProduct;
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
    // pkgutil --expand and --flatten. A failure carries pkgutil's own reason, and is bad
    // input when pkgutil refused the package (or the output), else failed work.
    static PackageBuildResult ExpandPkg(const QString& pkgPath, const QString& destDir);
    static PackageBuildResult FlattenUnPkg(const QString& srcDir, const QString& outPkg);
    // The version in the product package's postinstall, empty when it names none.
    static QString GetAppVersion(const QString& pkgPath, Edition edition);
};
