#pragma once

#include "profile/ProfileFrame.h"
#include "profile/ProfileResult.h"
#include "settings/Edition.h"

#include <QByteArray>
#include <QString>

class CSignIdentities;
struct EditorXmlData;

// What one profile write needs: where it goes, the settings and the edition, and
// optionally the code-signing identity to sign it with.
struct ProfileWriteRequest
{
    QString qsOutput;
    const EditorXmlData* pData = nullptr;
    Edition edition = Edition::Editor;
    // A code-signing identity as the security tool lists it, by its name or its SHA-1;
    // empty: unsigned.
    QString qsSignIdentity;
    ProfileFrame frame;
    // The listing that identity was chosen from, so that signing does not list the
    // identities again; null: signing lists them itself.
    const CSignIdentities* pSignIdentities = nullptr;
};

// Writes the configuration profile of a settings model: builds the property list,
// signs it when asked to (in the private temporary folder, through the security tool),
// and writes it over the output through a temporary file renamed into place, so an
// earlier output is replaced only by a whole, finished profile, and left alone when it
// already holds exactly these bytes. Only a regular file is replaced: anything else at
// the output's path is refused as bad input. The result's qsSha256 is the profile's.
class CProfileWriter
{
public:
    CProfileWriter() = delete;

    static ProfileResult Write(const ProfileWriteRequest& request);
    // The bytes Write would put at the output (qsOutput is not used), into *pbaProfile.
    static ProfileResult Build(const ProfileWriteRequest& request, QByteArray* pbaProfile);
};
