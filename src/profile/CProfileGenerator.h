#pragma once

#include "profile/ProfileError.h"
#include "signing/CSignIdentities.h"

#include <QString>
#include <QStringList>

struct EditorXmlData;

// Facade of static functions for configuration profiles and for the folder
// the file dialogs start in.
class CProfileGenerator
{
public:
    // Signing through the security tool. ListSignIdentities: the code-signing
    // identities the tool lists, empty when it fails. GetSignIDs: the names of
    // those offered for signing. SignProfile: signs the profile at path with the
    // identity named signID, refused when several identities carry that name
    // (the security tool picks the signer by name); the profile is replaced only
    // after the signature verifies, so on failure it is unchanged; given the listing
    // the identity was just chosen from, it does not list the identities again.
    // CheckProfileSign: true when the file decodes as a signed message whose
    // signature verifies.
    static CSignIdentities ListSignIdentities();
    static QStringList GetSignIDs();
    static bool SignProfile(const QString& path, const QString& signID);
    static bool SignProfile(const QString& path, const QString& signID, const CSignIdentities& identities);
    static bool CheckProfileSign(const QString& path);

    // Last-used folder, kept in the per-user preferences across runs.
    // GetLastOpenDirectory: the folder used last, or the home directory when
    // none is stored. SyncLastOpenDirectory: stores the folder that contains path.
    static QString GetLastOpenDirectory();
    static void SyncLastOpenDirectory(const QString& path);

    // A new profile identifier: the local host name, ".", and a new upper-case
    // UUID, which is also stored in uuid.
    static QString GenPayloadIdentifier(QString& uuid);

    // Writes the profile of data to path (through a temporary file renamed into
    // place). False when path is empty, the profile cannot be built, or the file
    // cannot be written completely; an earlier file at path is then unchanged.
    static bool CreateProfile(const EditorXmlData& data, const QString& path, bool bIsEditor);

    // Import into data, which keeps its values when the import fails.
    // ImportProfile(path, ...): a profile file whose first payload is for the
    // edition; on failure *pqsReason, when given, says why in words for the
    // administrator ("it is a profile of Orvex PDF Reader"), and *pbSignatureInvalid,
    // when given, whether the file is signed and its signature does not verify.
    // ImportProfile(data, ...): the first installed profile for the edition; on
    // failure *pError, when given, says why (the errors of loadSystemProfiles, or
    // ProfileError::NoMatchingProfile). GetSysProfileIdentifier: the identifier of that installed profile,
    // with its UUID in uuid; empty when none is installed or the listing fails.
    static bool ImportProfile(const QString& path, EditorXmlData* data, bool bIsEditor, QString* pqsReason = nullptr,
                              bool* pbSignatureInvalid = nullptr);
    static bool ImportProfile(EditorXmlData* data, bool bIsEditor, ProfileError* pError = nullptr);
    static QString GetSysProfileIdentifier(QString& uuid, bool bIsEditor);
};
