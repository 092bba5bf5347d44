#pragma once

#include <QString>

// Messages of a stand-in go to standard error as "<program>: <message>", one a line.
// Debug lines are off unless QT_LOGGING_RULES turns them on.
void SetUpStandInMessages(const char* pszProgram);

// Prints one message line to standard error.
void PrintStandInMessage(const QString& qsMessage);

// The answer to --version: "<program> <version of the tool>" on standard output. Returns
// the exit status, 0 unless the line cannot be written.
int PrintStandInVersion();

// The stand-ins' per-user folder qsName: $XDG_DATA_HOME/orvex-customization-tool/qsName,
// or ~/.local/share/... when XDG_DATA_HOME is unset or relative.
QString StandInDataDirectory(const QString& qsName);
