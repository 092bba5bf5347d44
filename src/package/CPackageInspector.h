#pragma once

#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a flat installer package is and whether the tool customized it.
struct PackageReport
{
    // The titles installer -pkginfo prints, and which editions they name the way the
    // package check reads them.
    QStringList qslTitles;
    bool bNamesEditor = false;
    bool bNamesReader = false;
    // The table of contents carries a signature (not checked).
    bool bSigned = false;

    // Of the product package of the one edition the titles name:
    bool bHasProduct = false; // its install scripts were found
    QString qsVersion;        // the application version its postinstall names
    bool bHasSettingsFile = false;
    bool bSettingsFileSwitchedOn = false; // the install script copies ProfStore.xml into place
    bool bDefaultViewer = false;          // duti is there and the install script runs it
    bool bIManageLogin = false;           // the iManage login entry is in the preference list
    // The settings the package carries, when its ProfStore.xml could be read.
    bool bSettingsRead = false;
    QString qsSettingsError;
    EditorXmlData settings;
    // Why a build refuses the package, as far as the inspection checked; empty when it
    // found nothing a build refuses.
    QString qsRefusal;

    bool IsCustomized() const { return bHasSettingsFile && bSettingsFileSwitchedOn; }
    // The edition the titles name, when they name exactly one.
    std::optional<Edition> NamedEdition() const;
};

// Reads a package's report from its table of contents and its small entries only
// (Distribution or PackageInfo and the component packages' Scripts archives), so the
// cost does not grow with the payload. The Scripts archives are unpacked as the
// expansion of a build unpacks them, with its checks and within its bound, into a
// private temporary folder that is removed; nothing in them is followed or run.
// With bCheckAsBuild the inspection runs the rest of a build's checks as well: the
// checksums of every entry's data, and the build's edits of the install scripts, tried
// on that unpacked copy with a new settings model; qsRefusal then says what a build
// refuses and why.
class CPackageInspector
{
public:
    CPackageInspector() = delete;

    // False, with the reason in *pqsError, when the file is no flat package that can be
    // read (not a xar archive, cut short, hostile names, no titles) or the inspection
    // itself fails; what a build refuses in a package that can be read is its
    // qsRefusal.
    static bool Inspect(const QString& qsPackage, PackageReport* pReport, QString* pqsError,
                        bool bCheckAsBuild = false);
};
