#pragma once

#include "settings/Edition.h"

#include <QJsonObject>
#include <QStringList>

struct EditorXmlData;

// The settings of a model for a report: every preference with its values as the
// settings file writes them, the plugins to disable, the hidden ribbon items, the Quick
// Access Toolbar commands and, with bInstallOptions, the default-viewer choice (which a
// profile does not carry).
QJsonObject SettingsJson(const EditorXmlData& data, Edition edition, bool bInstallOptions);
// The same as indented lines for a person.
QStringList SettingsLines(const QJsonObject& settings);
