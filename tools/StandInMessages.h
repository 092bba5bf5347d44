#pragma once

#include <QString>

// Messages of a stand-in go to standard error as "<program>: <message>", one a line.
// Debug lines are off unless QT_LOGGING_RULES turns them on.
void SetUpStandInMessages(const char* pszProgram);

// Prints one message line to standard error.
void PrintStandInMessage(const QString& qsMessage);
