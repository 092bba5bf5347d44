#pragma once

#include <QString>

struct EditorXmlData;

// Edits of an expanded product package's install scripts: the settings file with its
// flag, preference entries of the plistValue list, and duti with its flag.
class CPackageEdits
{
public:
    CPackageEdits() = delete;

    // Writes the settings file for data to qsXmlPath and adds it to the package.
    static bool ConfigfileToPkg(const QString& pkgPath, bool bIsEditor, const EditorXmlData& data,
                                const QString& qsXmlPath);
    static bool AddfileToPkg(const QString& xmlFile, const QString& pkgPath, bool bIsEditor);
    static bool RegistryToPkg(const QString& path, const QString& key, const QString& value, const QString& pkgPath,
                              bool bIsEditor);
    static bool SetDefaultPDF(const QString& pkgPath);
};
