#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The one way the tool runs an external program: a program with separate
// arguments (never a shell line), synchronously and, unless asked, without a time
// limit. Success is a normal exit with status 0; a program that cannot start,
// crashes or outlives its time limit is a failure. The program runs in a process
// group of its own and, on Linux, ends when the thread that started it ends; on a
// request to stop (platform/Interruption.h) its group is stopped and the run fails,
// and after one no program starts.
struct CommandOptions
{
    enum class Output
    {
        PassThrough,
        Capture
    };

    Output output = Output::PassThrough;
    // Empty: the child inherits the tool's environment.
    QProcessEnvironment environment;
    QString qsWorkingDirectory;
    // Milliseconds after which the program is killed and the run fails; -1: no limit.
    int nTimeoutMs = -1;
};

struct CommandResult
{
    bool bSuccess = false;
    bool bStarted = false;
    int nExitCode = -1;
    QByteArray baStdOut;
    QByteArray baStdErr;
    QString qsError;
};

CommandResult RunCommand(const QString& qsProgram, const QStringList& arguments,
                         const CommandOptions& options = CommandOptions());

// Starts a program that runs on its own (a file manager showing a folder): no input, its
// output discarded, not waited for. False with the reason in *pqsError when it cannot
// be started.
bool StartDetached(const QString& qsProgram, const QStringList& arguments, QString* pqsError);
