#pragma once

#include "profile/ProfileResult.h"

#include <QString>

class CSignIdentities;
struct EditorXmlData;

// What one profile write needs: where it goes, the settings and the edition, and
// optionally the code-signing identity to sign it with.
struct ProfileWriteRequest
{
    QString qsOutput;
    const EditorXmlData* pData = nullptr;
    bool bIsEditor = true;
    // The name of a code-signing identity as the security tool lists it; empty: unsigned.
    QString qsSignIdentity;
    // The listing that identity was chosen from, so that signing does not list the
    // identities again; null: signing lists them itself.
    const CSignIdentities* pSignIdentities = nullptr;
};

// Writes the configuration profile of a settings model: builds the property list,
// signs it when asked to (in the private temporary folder, through the security tool),
// and writes it over the output through a temporary file renamed into place, so an
// earlier output is replaced only by a whole, finished profile, and left alone when it
// already holds exactly these bytes.
class CProfileWriter
{
public:
    CProfileWriter() = delete;

    static ProfileResult Write(const ProfileWriteRequest& request);
};
