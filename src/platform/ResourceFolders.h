#pragma once

#include <QString>

// The tool's read-only resources (help pages, translations), found from the folder of
// its executable. Two layouts hold them:
//   "<folder>/../Resources"                      an application bundle (Contents/MacOS
//                                                beside Contents/Resources) and the build tree;
//   "<folder>/../share/orvex-customization-tool" an installation under a prefix (/usr/bin).
// Each function takes the first layout that has the folder asked for; when neither has
// it, the first, so a missing help page shows up as missing in the bundle's place.

// The help folder "<resources>/zrk/en-US/", with its trailing slash.
QString HelpFolderPath(const QString& qsExecutableFolder);
// The folder of the compiled translations, "<resources>/translations".
QString TranslationsFolderPath(const QString& qsExecutableFolder);

// The web view library the tool loads when it first shows help:
// "<folder>/../lib/orvex-customization-tool/plugins/liborvex-webview.so" in the build tree and an
// installation, "<folder>/../PlugIns/liborvex-webview.dylib" in the application bundle.
QString WebViewLibraryPath(const QString& qsExecutableFolder);
