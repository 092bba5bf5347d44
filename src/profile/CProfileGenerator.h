#pragma once

#include <QString>

// Facade of static functions for configuration profiles and for the folder
// the file dialogs start in.
class CProfileGenerator
{
public:
    // Signing through the security tool. GetSignIDs: names of the valid
    // code-signing identities, empty when there are none or the tool fails.
    // SignProfile: signs the profile at path with the identity signID; the
    // profile is replaced only after the signature verifies, so on failure it
    // is unchanged. CheckProfileSign: true when the file decodes as a signed
    // message whose signature verifies.
    static QStringList GetSignIDs();
    static bool SignProfile(const QString& path, const QString& signID);
    static bool CheckProfileSign(const QString& path);

    // Last-used folder, kept in the per-user preferences across runs.
    // GetLastOpenDirectory: the folder used last, or the home directory when
    // none is stored. SyncLastOpenDirectory: stores the folder that contains path.
    static QString GetLastOpenDirectory();
    static void SyncLastOpenDirectory(const QString& path);

    // A new profile identifier: the local host name, ".", and a new upper-case
    // UUID, which is also stored in uuid.
    static QString GenPayloadIdentifier(QString& uuid);
};
