#pragma once

#include "signing/CSignIdentities.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Every signing identity of one use that the keychain holds, valid or not, with the
// expiry of its certificate. The identities are those `security find-identity -p POLICY`
// lists without -v, which keeps untrusted ones (marked CSSMERR_TP_NOT_TRUSTED); each is
// judged as the signing dialogs judge the -v listing (CSignIdentities: an identity
// without a status is valid). The expiry comes from the certificate itself, through
// `security find-certificate`.
class CIdentityInventory
{
public:
    CIdentityInventory() = delete;

    enum class Use
    {
        Packages, // installer identities, -p basic
        Profiles, // code-signing identities, -p codesigning
    };

    struct Entry
    {
        CSignIdentities::Identity identity;
        QDateTime expires; // null when the certificate could not be read
    };

    // False, with the reason, when the identities cannot be listed. An expiry that cannot
    // be read, and the identity files the tool left out, are warnings.
    static bool List(Use use, QList<Entry>* pEntries, QStringList* pqslWarnings, QString* pqsError);
};
