#pragma once

#include "settings/Edition.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct EditorXmlData;

// One side of a comparison of settings.
struct SettingsSide
{
    const EditorXmlData* pData = nullptr;
    Edition edition = Edition::Editor;
    // It carries installation options (a settings file, a package; a profile does not).
    bool bInstallOptions = true;
    // It is a profile, with an identity.
    bool bProfile = false;
};

// One setting that differs: its path ("preferences/StartPage/Mode"), the page it belongs
// to, and its value on either side.
struct SettingsDifference
{
    QString qsPage;
    QString qsPath;
    QString qsA;
    QString qsB;
};

// Compares two sets of settings item by item, page by page in the window's order:
//   preferences/TEXT/ATTRIBUTE         the value the settings file writes
//   loginDomains/mode                  allow or deny
//   loginDomains/DOMAIN                listed or absent
//   plugins/LIBRARY                    on, or off when disabled
//   ribbon/TEXT/TEXT/...               shown or hidden (the item's path in the tree)
//   quickAccessBar/ACTION              its place on the toolbar (1, 2, ...), or absent
//   installation/setAsDefaultViewer    yes or no, when both sides carry installation options
//   profile/identifier, uuid, organization, description   when both sides are profiles
// Preferences come in the order of their table, the other items sorted by path, so the
// same two inputs always give the same list.
class CSettingsDiff
{
public:
    CSettingsDiff() = delete;

    static QVector<SettingsDifference> Compare(const SettingsSide& a, const SettingsSide& b);
    // The differences for a person: each page's name, then its items indented, one a line:
    // "  StartPage/Mode: "1" -> "0"".
    static QStringList Lines(const QVector<SettingsDifference>& differences);
};
