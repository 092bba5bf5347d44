#pragma once

#include "settings/Edition.h"

#include <QString>
#include <QStringList>

struct EditorXmlProfileInfo;
struct SettingsSource;

// The identity of a profile the command line writes, chosen so that the same inputs give
// the same profile on every run:
//   identifier: --identifier, else that of the profile given as --settings, else the
//     edition's default identifier, with a warning that names it;
//   UUID: --uuid, else that of the profile given as --settings, else the name-based UUID
//     of the identifier and the payload type "Configuration";
//   the settings payload's UUID: the name-based UUID of the identifier and its payload type.
// (The window keeps its own rules: a new payload UUID at every save, a new identifier for
// a new profile.)
class CProfileIdentity
{
public:
    CProfileIdentity() = delete;

    // The identifier a profile of the edition gets when nothing names one.
    static QString DefaultIdentifier(Edition edition);

    // Sets the identifier and UUID of *pInfo and *pqsPayloadUuid from --identifier
    // (qsIdentifier, empty when not given), --uuid (qsUuid, upper case, empty when not
    // given) and the source; gives the warnings.
    static QStringList Choose(const QString& qsIdentifier, const QString& qsUuid, const SettingsSource& source,
                              const QString& qsSourcePath, Edition edition, EditorXmlProfileInfo* pInfo,
                              QString* pqsPayloadUuid);
};
