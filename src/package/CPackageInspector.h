#pragma once

#include "settings/EditorXmlData.h"

#include <QString>
#include <QStringList>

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

    bool IsCustomized() const { return bHasSettingsFile && bSettingsFileSwitchedOn; }
    // Whether exactly one edition is named; *pbIsEditor tells which.
    bool Edition(bool* pbIsEditor) const;
};

// Reads a package's report from its table of contents and its small entries only
// (Distribution or PackageInfo and the product package's Scripts archive), never its
// payload, so the cost does not grow with the package. Nothing of the package reaches
// the disk but the two small files the settings reader and the version rule need, in a
// private temporary folder that is removed.
class CPackageInspector
{
public:
    CPackageInspector() = delete;

    // False, with the reason in *pqsError, when the file is no flat package that can be
    // read (not a xar archive, cut short, hostile names, no titles).
    static bool Inspect(const QString& qsPackage, PackageReport* pReport, QString* pqsError);
};
