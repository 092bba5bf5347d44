#pragma once

#include "platform/CommandRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The whole file; empty when it cannot be read.
QByteArray ReadAll(const QString& qsPath);
// Writes the file whole, replacing what was there; false when any of it cannot be written.
bool WriteAll(const QString& qsPath, const QByteArray& baContent);

// Absolute path of a test helper program (such as record_args) in the tests' bin/ folder.
QString TestHelperPath(const QString& qsName);

// Decodes the file record_args writes (per argument: byte length, newline, bytes,
// newline). *pbOk is false, with the reason logged, when the file is missing or malformed.
QStringList ReadRecordedArgs(const QString& qsPath, bool* pbOk = nullptr);

// Runs a program with its output kept.
CommandResult RunCaptured(const QString& qsProgram, const QStringList& qslArguments);

// Absolute path of the stand-in qsName ("pkgutil") where the tool finds it.
QString StandInPath(const QString& qsName);

// Looks every 10 ms, processing events meanwhile, until bDone holds or nMilliseconds have
// passed; whether it holds.
bool WaitUntil(const std::function<bool()>& bDone, int nMilliseconds = 30000);

// The processes of the process group nGroup that have not ended (a zombie has), one
// "pid (command)" each, from /proc.
QStringList ProcessesOfGroup(qint64 nGroup);
