#pragma once

#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

#include <QString>

// A file of settings given to a command: a settings file ProfStore.xml or a
// configuration profile (signed or not), read with the readers and bounds of the
// tool's own import.
struct SettingsSource
{
    enum class Kind
    {
        SettingsFile,
        Profile,
    };

    Kind kind = Kind::SettingsFile;
    // The edition the file is for: the root element of a settings file, the payload of a profile.
    Edition edition = Edition::Editor;
    // A settings file's application version (its root's version attribute).
    QString qsVersion;
    // A profile wrapped as signed data.
    bool bSigned = false;
    EditorXmlData data;

    // "the settings file X" or "the profile X", for messages.
    QString Description(const QString& qsPath) const;
};

class CSettingsSource
{
public:
    CSettingsSource() = delete;

    // False, with the reason in *pqsError, when the file is missing or unreadable,
    // malformed, or neither a settings file nor a profile of either edition.
    static bool Read(const QString& qsPath, SettingsSource* pSource, QString* pqsError);
};
