#pragma once

#include <QString>

// Why the profile code could not read a property list or a listing of profiles.
struct ProfileError
{
    // Codes in the domain kProfileErrorDomain.
    enum Code
    {
        // The text is no property list; the description gives the reader's reason.
        PropertyListUnreadable = 1000,
        // The listing holds no profile.
        NoProfileInfo = 1001,
        // The profiles tool did not run to a successful end; the description says how it ended.
        CommandFailed = 1002,
        // The listing holds profiles, none of them for the edition.
        NoMatchingProfile = 1003,
    };

    QString m_qsDomain;
    int m_nCode = 0;
    QString m_qsDescription;
};

extern const QString kProfileErrorDomain;
