#pragma once

#include <QString>
#include <QStringList>

// Showing a written file in the file manager: on macOS selected in a Finder window
// ("open -R FILE"), elsewhere its folder opened with the desktop's file manager
// ("xdg-open FOLDER"). The program is Tool::Opener.

// The arguments the opener gets for the file at qsPath.
QStringList RevealCommandArguments(const QString& qsPath);
// Starts the opener and does not wait for it (a file manager may stay as long as its
// window); false with the reason in *pqsError when it cannot be started.
bool RevealInFileManager(const QString& qsPath, QString* pqsError);
// The label of the button that does it: "Show in Finder" on macOS, "Show in Folder" elsewhere.
QString RevealInFileManagerLabel();
