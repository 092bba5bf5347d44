#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// Shared set-up and checks of the fuzz targets. A failed check prints its reason and
// aborts, so libFuzzer keeps the input as a crash.

// Once per process: messages of the code under test are dropped (the log would cost
// more than the work), and a private work folder is made. Messages come back with
// ORVEX_FUZZ_LOG=1, for looking at one input.
void SetUpFuzzing();

// The process's work folder, empty and private, removed when the process ends.
QString FuzzWorkDir();

[[noreturn]] void FuzzCheckFailed(const QString& qsReason);

QByteArray InputBytes(const std::uint8_t* pData, std::size_t nSize);

// Writes the bytes to qsPath (mode 0600), replacing what was there; aborts on failure.
void WriteInputFile(const QString& qsPath, const QByteArray& baContent);

// The place an archive is expanded into: a folder beside files and folders of its
// own that nothing may change, so an entry that reaches out of the expansion folder
// ("../victim") shows.
class CExpansionArea
{
public:
    CExpansionArea();

    // The folder to expand into; it does not exist before the expansion.
    QString Folder() const { return m_qsFolder; }

    // After an expansion that returned bExpanded: a failed one left no folder; a
    // successful one holds no hard link, device, fifo, socket or set-id file, and is
    // removed again; and nothing beside the folder changed.
    void Check(bool bExpanded) const;

private:
    QString m_qsArea;
    QString m_qsFolder;
    QStringList m_qslUntouched;
};

// Sets the settings model (g_editorXmlData) to values that differ from the defaults
// in every field, for an import to overwrite.
void StartImport();
// After an import that failed: the model is as StartImport left it.
void CheckModelUnchanged();

// The ProfStore.xml of the settings model (g_editorXmlData), written as the package
// workflow writes it; the model's ribbon trees move into its document.
QByteArray SettingsFileOfModel(bool bIsEditor);

// Writes the settings model (g_editorXmlData) in both forms, as the package and the
// profile workflows do, and checks that the tool reads both back: the ProfStore.xml
// through the reader of outside XML, the profile (when it can be written) through the
// property-list codec and the profile import. Once after an import: like a save, it
// moves the model's ribbon trees into the written document.
void WriteAndReadBothForms(bool bIsEditor);
