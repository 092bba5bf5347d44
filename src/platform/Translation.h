#pragma once

#include <QString>

class QCoreApplication;
class QLocale;

// Installs in the application the translation of the tool's texts for the locale:
// "orvex-customization-tool_<language>.qm" from qsFolder, tried in the order of the
// locale's user-interface languages. False, with the reason logged, when the folder
// has none for the locale; the texts then stay as written, in English.
bool InstallTranslation(QCoreApplication& app, const QLocale& locale, const QString& qsFolder);
