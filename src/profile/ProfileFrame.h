#pragma once

#include <QString>

// What a profile carries around its settings besides its identity. Empty values give the
// profile the window writes: a new inner payload UUID at every write, the vendor as the
// organization with its description, no scope, removable.
struct ProfileFrame
{
    // The UUID of the settings payload.
    QString qsPayloadUUID;
    // PayloadOrganization and PayloadDescription of the profile.
    QString qsOrganization;
    QString qsDescription;
    // PayloadScope: "System" or "User".
    QString qsScope;
    // PayloadRemovalDisallowed true.
    bool bRemovalDisallowed = false;
};
