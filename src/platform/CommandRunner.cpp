#include "platform/CommandRunner.h"

#include "platform/Interruption.h"
#include "platform/LogCategories.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// How often the wait for a program looks for a request to stop, and how long a stopped
// program has to end before it is killed.
constexpr int kWaitStepMs = 50;
constexpr int kStopGraceMs = 2000;

// Starts the program in a process group of its own, so that it is stopped together with
// whatever it starts; on Linux it is killed when the thread that started it ends, however
// that ends (a SIGKILL included).
class CChildProcess : public QProcess
{
public:
    CChildProcess()
        : m_nParent(::getpid())
    {}

protected:
    // Runs in the child between fork and exec: async-signal-safe calls only.
    void setupChildProcess() override
    {
        ::setpgid(0, 0);
        // A process group of its own is in the background of a terminal: were the terminal
        // set to stop background writers (tostop), a message to it would stop the program.
        ::signal(SIGTTOU, SIG_IGN);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the line above sends no signal any more.
        if (::getppid() != m_nParent)
            ::_exit(127);
#endif
    }

private:
    const pid_t m_nParent;
};

// SIGTERM to the program's process group, then SIGKILL to it when the program has not
// ended within the grace time.
void StopProcessGroup(QProcess& process)
{
    const auto nGroup = pid_t(process.processId());
    for (const int nSignal : {SIGTERM, SIGKILL}) {
        if (::kill(-nGroup, nSignal) != 0)
            ::kill(nGroup, nSignal);
        if (process.waitForFinished(kStopGraceMs))
            return;
    }
}

enum class WaitResult
{
    Finished,
    Interrupted,
    TimedOut,
    Lost,
};

// Waits for the program to end, at most nTimeoutMs (-1: no limit), looking for a request
// to stop in between.
WaitResult WaitForEnd(QProcess& process, int nTimeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.waitForFinished(kWaitStepMs)) {
        if (process.state() == QProcess::NotRunning || process.error() != QProcess::Timedout)
            return WaitResult::Lost;
        if (IsInterrupted())
            return WaitResult::Interrupted;
        if (nTimeoutMs >= 0 && elapsed.hasExpired(nTimeoutMs))
            return WaitResult::TimedOut;
    }
    return WaitResult::Finished;
}

// Double-quotes an argument for the debug log, so empty arguments and arguments
// with spaces stay visible. The log line is for reading only; the arguments are
// passed to the program as a list.
QString QuotedForLog(const QString& qsArgument)
{
    // Backslashes go first; done later, they would double the ones added for quotes and line
    // breaks. The argument a"b is logged as "a\"b".
    QString qsEscaped = qsArgument;
    qsEscaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    qsEscaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    qsEscaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + qsEscaped + QLatin1Char('"');
}

QString CommandLineForLog(const QString& qsProgram, const QStringList& arguments)
{
    QStringList qslParts;
    qslParts.reserve(arguments.size() + 1);
    qslParts << QuotedForLog(qsProgram);
    for (const QString& qsArgument : arguments)
        qslParts << QuotedForLog(qsArgument);
    return qslParts.join(QLatin1Char(' '));
}

} // namespace

CommandResult RunCommand(const QString& qsProgram, const QStringList& arguments, const CommandOptions& options)
{
    CommandResult result;

    qCDebug(lcPlatform).noquote() << "Running" << CommandLineForLog(qsProgram, arguments);
    if (IsInterrupted()) {
        result.qsError = QStringLiteral("%1 was not started: %2").arg(qsProgram, InterruptionReason());
        qCWarning(lcPlatform).noquote() << result.qsError;
        return result;
    }

    CChildProcess process;
    process.setProgram(qsProgram);
    process.setArguments(arguments);
    // The child gets no input: a program that asks a question sees end of input
    // instead of waiting forever for an answer nobody can give.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(options.output == CommandOptions::Output::Capture ? QProcess::SeparateChannels
                                                                                    : QProcess::ForwardedChannels);
    if (!options.environment.isEmpty())
        process.setProcessEnvironment(options.environment);
    if (!options.qsWorkingDirectory.isEmpty())
        process.setWorkingDirectory(options.qsWorkingDirectory);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.qsError = QStringLiteral("%1 could not be started: %2").arg(qsProgram, process.errorString());
        qCWarning(lcPlatform).noquote() << result.qsError;
        return result;
    }
    result.bStarted = true;

    const WaitResult wait = WaitForEnd(process, options.nTimeoutMs);
    if (wait == WaitResult::Interrupted) {
        StopProcessGroup(process);
        result.qsError = QStringLiteral("%1 was stopped: %2").arg(qsProgram, InterruptionReason());
    } else if (wait == WaitResult::TimedOut) {
        StopProcessGroup(process);
        result.qsError = QStringLiteral("%1 did not finish within %2 ms").arg(qsProgram).arg(options.nTimeoutMs);
    } else if (wait == WaitResult::Lost && process.state() != QProcess::NotRunning) {
        result.qsError = QStringLiteral("Lost track of %1: %2").arg(qsProgram, process.errorString());
        StopProcessGroup(process);
    }
    if (options.output == CommandOptions::Output::Capture) {
        result.baStdOut = process.readAllStandardOutput();
        result.baStdErr = process.readAllStandardError();
    }
    if (!result.qsError.isEmpty()) {
        qCWarning(lcPlatform).noquote() << result.qsError;
        return result;
    }

    if (process.exitStatus() == QProcess::CrashExit) {
        result.qsError = QStringLiteral("%1 crashed: %2").arg(qsProgram, process.errorString());
        qCWarning(lcPlatform).noquote() << result.qsError;
        return result;
    }

    result.nExitCode = process.exitCode();
    if (result.nExitCode != 0) {
        result.qsError = QStringLiteral("%1 exited with status %2").arg(qsProgram, QString::number(result.nExitCode));
        qCDebug(lcPlatform).noquote() << result.qsError;
        return result;
    }

    result.bSuccess = true;
    return result;
}

bool StartDetached(const QString& qsProgram, const QStringList& arguments, QString* pqsError)
{
    qCDebug(lcPlatform).noquote() << "Starting" << CommandLineForLog(qsProgram, arguments);
    QProcess process;
    process.setProgram(qsProgram);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    *pqsError = QStringLiteral("%1 could not be started: %2").arg(qsProgram, process.errorString());
    qCWarning(lcPlatform).noquote() << *pqsError;
    return false;
}
