#pragma once

#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

#include <QString>

// A file of settings given to a command: a settings file ProfStore.xml, a configuration
// profile (signed or not), or an installer package, read with the readers and bounds of
// the tool's own import and inspection.
struct SettingsSource
{
    enum class Kind
    {
        SettingsFile,
        Profile,
        Package,
    };

    Kind kind = Kind::SettingsFile;
    // The edition the file is for: the root element of a settings file, the payload of a
    // profile, the titles of a package.
    Edition edition = Edition::Editor;
    // A settings file's application version (its root's version attribute); the version a
    // package installs.
    QString qsVersion;
    // A profile wrapped as signed data.
    bool bSigned = false;
    // A package this tool did not customize, whose settings are the defaults.
    bool bVendorPackage = false;
    EditorXmlData data;

    // "the settings file X", "the profile X" or "the package X", for messages.
    QString Description(const QString& qsPath) const;
};

class CSettingsSource
{
public:
    CSettingsSource() = delete;

    // What a package that this tool did not customize gives as settings.
    enum class VendorPackage
    {
        Refused,  // none: it is refused with the reason
        Defaults, // the settings a new customization starts from
    };

    // False, with the reason in *pqsError, when the file is missing or unreadable,
    // malformed, or neither a settings file, a profile nor a package of either edition.
    // A package customized by this tool gives the settings its ProfStore.xml carries, with
    // the default viewer and the iManage login method as its install script sets them.
    static bool Read(const QString& qsPath, SettingsSource* pSource, QString* pqsError,
                     VendorPackage vendor = VendorPackage::Refused);

    // True when the file starts as a flat installer package (a xar archive) does.
    static bool IsPackage(const QString& qsPath);
};
