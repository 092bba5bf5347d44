#pragma once

#include <QByteArray>
#include <QString>

// Names inside an expanded installer package, and the texts of its install script that a
// customization switches.

// The entries of a product package's install scripts that a customization reads or adds.
extern const QString kPostinstall;
extern const QString kSettingsFile; // "ProfStore.xml", copied into place by the postinstall
extern const QString kDuti;         // run by the postinstall to make the edition the default viewer

// A flag of the postinstall, as its text reads off and on; a customization switches it on
// by replacing its off text everywhere.
struct ScriptFlag
{
    QByteArray baOff;
    QByteArray baOn;
};
// The postinstall copies ProfStore.xml into place.
extern const ScriptFlag kSettingsCopyFlag;
// The postinstall runs duti.
extern const ScriptFlag kDefaultViewerFlag;

// The assignment of the postinstall whose quoted list of preference entries a
// customization puts its entries in front of.
extern const QByteArray kPlistValue;
// The one preference entry a customization puts into that list: the iManage login method.
extern const QString kLoginPath;
extern const QString kLoginKey;
extern const QString kLoginValue;
