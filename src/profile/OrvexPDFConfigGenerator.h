#pragma once

#include "profile/ProfileError.h"
#include "profile/ProfileFrame.h"

#include <QList>
#include <QString>
#include <QVariantMap>

struct EditorXmlData;

// Builds configuration profiles from the settings model and reads profiles and the
// listing of installed profiles back into it. Class-level operations only.
class OrvexPDFConfigGenerator
{
public:
    OrvexPDFConfigGenerator() = delete;

    // Bundle identifier of the edition, the payload identifier a profile for it carries.
    static QString TargetBundleIdentifier(bool bIsEditor);
    // Payload type of the edition's settings payload: the bundle identifier and ".settings".
    static QString TargetPayloadType(bool bIsEditor);
    // True when a payload of an installed profile is the edition's settings payload: its
    // identifier and its type are the edition's. Only such payloads are read.
    static bool IsEditionPayload(const QVariantMap& payload, bool bIsEditor);

    // Payload type of the profile itself.
    static QString ProfilePayloadType();

    // A new random UUID in the form every UUID of a profile has: upper case, no braces.
    static QString NewUUID();
    // qsUuid when it is a UUID (hex digits in groups of 8-4-4-4-12), else a new one; a
    // text that is no UUID is logged as replaced, so an import never carries it on.
    static QString UsableUUID(const QString& qsUuid);

    // The profile of data as XML property-list text, in the frame given (by default the
    // window's); empty when it cannot be serialised (for instance a text of the model
    // holds a character XML forbids).
    static QString generateProfile(const EditorXmlData& data, bool bIsEditor,
                                   const ProfileFrame& frame = ProfileFrame());

    // The profile dictionaries of a listing of installed profiles (the arrays and
    // dictionaries under its top-level keys); empty with error set when xml is no
    // property list (ProfileError::PropertyListUnreadable) or lists no profile
    // (ProfileError::NoProfileInfo).
    static QList<QVariantMap> parsePlistXML(const QString& xml, ProfileError* error);

    // The installed profiles as the profiles tool lists them; empty when the tool
    // fails (ProfileError::CommandFailed) or its listing cannot be read or holds none
    // (the errors of parsePlistXML), with the reason in *error when given.
    static QList<QVariantMap> loadSystemProfiles(ProfileError* error = nullptr);

    // Imports the first installed profile that has a payload for the edition: its
    // identity (a new UUID when it has none) and the settings of its payloads for the
    // edition (IsEditionPayload); payloads of other types hold no settings of ours.
    // False, with the model untouched, when data is null, profiles is empty or no
    // profile matches.
    static bool ImportProfiles(EditorXmlData* data, const QList<QVariantMap>& profiles, bool bIsEditor);

    // Imports a profile file's top-level dictionary (a new UUID when it has none)
    // when its first payload is for the edition. False, with the model untouched and
    // the reason in *pqsReason when given, otherwise.
    static bool ImportProfile(EditorXmlData* data, const QVariantMap& profile, bool bIsEditor,
                              QString* pqsReason = nullptr);

    // Overlays the settings of one payload onto data; a ribbon tree the payload does
    // not hold keeps the model's tree.
    static void FillContent(EditorXmlData& data, const QVariantMap& content);
};
