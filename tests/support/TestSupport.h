#pragma once

#include "platform/CommandRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole file; empty when it cannot be read.
QByteArray ReadAll(const QString& qsPath);
// Writes the file whole, replacing what was there; false when any of it cannot be written.
bool WriteAll(const QString& qsPath, const QByteArray& baContent);

// Absolute path of a test helper program (such as record_args) in the tests' bin/ folder.
QString TestHelperPath(const QString& qsName);

// Decodes the file record_args writes (per argument: byte length, newline, bytes,
// newline). *pbOk is false, with the reason logged, when the file is missing or malformed.
QStringList ReadRecordedArgs(const QString& qsPath, bool* pbOk = nullptr);

// How long a program a test runs may take before it is killed and its run fails: many
// times what the slowest of them needs under the sanitizers on a loaded machine, and
// well inside the time limit of a whole test (ORVEX_TEST_TIMEOUT).
constexpr int kCommandTimeoutMs = 120 * 1000;

// RunCommand with the tests' time limit: a program that hangs fails the test that
// runs it, with its name, instead of holding the suite.
CommandResult RunBounded(const QString& qsProgram, const QStringList& qslArguments,
                         CommandOptions options = CommandOptions());
// Runs a program with its output kept, within the tests' time limit.
CommandResult RunCaptured(const QString& qsProgram, const QStringList& qslArguments);

// Absolute path of the stand-in qsName ("pkgutil") where the tool finds it.
QString StandInPath(const QString& qsName);
