#pragma once

#include "platform/CommandRunner.h"

#include <QByteArray>
#include <QProcessEnvironment>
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
// The same for a run that might not end: after nMilliseconds the program is killed and
// the result says so (bSuccess false, qsError "did not finish within ..."). An empty
// environment is the test's own.
CommandResult RunCapturedWithin(const QString& qsProgram, const QStringList& qslArguments, int nMilliseconds,
                                const QProcessEnvironment& environment = QProcessEnvironment());

// What a run on a small file system of its own left behind.
struct SmallDiskRun
{
    // False, with the reason, when the file system could not be set up here (no unshare,
    // user namespaces not allowed); the command did not run then.
    bool bSetUp = false;
    QString qsWhyNot;
    CommandResult result;
    // The names in the file system after the run, and the content of the seed's copy.
    QStringList qslEntries;
    QByteArray baSeed;
};
// Runs qslCommand (the program first) with a tmpfs of nKibibytes mounted on the empty
// folder qsFolder, holding a copy of the file qsSeed (when given) and made read-only
// before the run when bReadOnly. It runs in a user and mount namespace of its own
// (unshare -rm), so no root is needed where user namespaces are allowed, and the file
// system goes with the run.
SmallDiskRun RunOnSmallDisk(const QString& qsFolder, int nKibibytes, bool bReadOnly, const QString& qsSeed,
                            const QStringList& qslCommand,
                            const QProcessEnvironment& environment = QProcessEnvironment());

// Absolute path of the stand-in qsName ("pkgutil") where the tool finds it.
QString StandInPath(const QString& qsName);

// Looks every 10 ms, processing events meanwhile, until bDone holds or nMilliseconds have
// passed; whether it holds.
bool WaitUntil(const std::function<bool()>& bDone, int nMilliseconds = 30000);

// The processes of the process group nGroup that have not ended (a zombie has), one
// "pid (command)" each, from /proc.
QStringList ProcessesOfGroup(qint64 nGroup);
