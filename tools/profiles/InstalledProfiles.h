#pragma once

#include <QByteArray>
#include <QString>

// The per-user folder of "installed" profiles:
// $XDG_DATA_HOME/orvex-customization-tool/profiles, with ~/.local/share when
// XDG_DATA_HOME is unset or not absolute.
QString InstalledProfilesDirectory();

// The listing of the .mobileconfig files in qsDirectory as the macOS profiles
// command prints it: an XML property list {"_computerlevel": [profile, ...]},
// or an empty dictionary followed by the line "There are no configuration
// profiles installed" when there is none (also when the folder does not exist).
// Signed files are unwrapped after their signature verifies with the embedded
// signer certificate. Each file is judged alone: one that cannot be read, or
// that would make the listing deeper or larger than the tool reads, is left
// out with the reason on standard error. Empty only when the listing cannot be
// written (the reason in *pqsError).
QByteArray InstalledProfilesListing(const QString& qsDirectory, QString* pqsError);
