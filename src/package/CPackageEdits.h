#pragma once

#include "package/PackageBuildResult.h"
#include "settings/Edition.h"

#include <QString>
#include <QStringList>

struct EditorXmlData;

// Edits of an expanded product package's install scripts: the settings file with its
// flag, preference entries of the plistValue list, and duti with its flag. They work
// inside the package and follow no link: a link where the Scripts folder, a script,
// ProfStore.xml or duti is expected is refused. An edit whose text the postinstall
// lacks fails, since the package would install without what the edit promises; a flag
// that is switched on already counts as found.
class CPackageEdits
{
public:
    CPackageEdits() = delete;

    // Every edit of a customization, in order, on the product package at pkgPath: an
    // earlier customization by this tool taken back, the settings file for data written
    // to qsXmlPath and added, and duti and the iManage login method when data asks.
    static PackageBuildResult Customize(const QString& pkgPath, Edition edition, const EditorXmlData& data,
                                        const QString& qsXmlPath);
    // Writes the settings file for data to qsXmlPath and adds it to the package.
    static PackageBuildResult ConfigfileToPkg(const QString& pkgPath, Edition edition, const EditorXmlData& data,
                                              const QString& qsXmlPath);
    static PackageBuildResult AddfileToPkg(const QString& xmlFile, const QString& pkgPath, Edition edition);
    static PackageBuildResult RegistryToPkg(const QString& path, const QString& key, const QString& value,
                                            const QString& pkgPath, Edition edition);
    static PackageBuildResult SetDefaultPDF(const QString& pkgPath);

    // The plistValue entry RegistryToPkg puts in front of the list: "path/key:value;".
    static QString RegistryEntry(const QString& path, const QString& key, const QString& value);
    // Takes back what an earlier customization by this tool put into the package: its
    // ProfStore.xml with editorXmlFileCopy switched on, duti with setdefaultpdf switched
    // on, and the entries qslEntries in front of the plistValue lists; so customizing the
    // package again gives what customizing the vendor's package gives. A package without
    // both our ProfStore.xml and its flag is left as it is.
    static PackageBuildResult UndoCustomization(const QString& pkgPath, Edition edition, const QStringList& qslEntries);
};
