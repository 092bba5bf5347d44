#pragma once

#include "settings/Edition.h"

#include <QString>
#include <QVariantMap>

// A pkginfo for a flat package: the property list a Munki repository describes an
// installer item with, as Munki's makepkginfo makes it of a package, made here on any
// system. Keys and types as Munki documents them:
//   name, display_name           string: the edition without spaces, and its product name
//   version                      string: the version of the edition's component package
//   description                  string
//   installer_item_location      string: the package's file name, relative to the repository's pkgs folder
//   installer_item_size          integer: the package's size in KiB, rounded down
//   installer_item_hash          string: the package's SHA-256 in lower-case hexadecimal
//   receipts                     array of dictionaries, one per component package in the order of the
//                                table of contents: packageid and version from its PackageInfo
//   minimum_os_version           string, only when the Distribution allows OS versions from one on
//   unattended_install           boolean false
// No installs array: Munki then judges by the receipts whether the item is installed.
class CMunkiPkginfo
{
public:
    CMunkiPkginfo() = delete;

    // The pkginfo of the package at qsPackage, whose SHA-256 the caller has (as it reports
    // it); false, with the reason, when its table of contents, Distribution or a PackageInfo
    // cannot be read or names no component of the edition.
    static bool Build(const QString& qsPackage, const QString& qsSha256, Edition edition, QVariantMap* pPkginfo,
                      QString* pqsError);
};
