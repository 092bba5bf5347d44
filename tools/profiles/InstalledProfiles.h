#pragma once

#include <QString>
#include <QVariantMap>

// The per-user folder of "installed" profiles:
// $XDG_DATA_HOME/orvex-customization-tool/profiles, with ~/.local/share when
// XDG_DATA_HOME is unset or not absolute.
QString InstalledProfilesDirectory();

// The listing of the .mobileconfig files in qsDirectory, in the form of the macOS
// listing: {<user name>: [profile, ...]}, or an empty dictionary when there are no
// profiles (also when the folder does not exist). Signed files are unwrapped after
// their signature verifies with the embedded signer certificate; files that cannot
// be read are left out with the reason on standard error.
QVariantMap ListInstalledProfiles(const QString& qsDirectory);
