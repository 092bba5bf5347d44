#include "platform/CommandRunner.h"

#include "platform/LogCategories.h"

#include <QProcess>

namespace {

// Double-quotes an argument for the debug log, so empty arguments and arguments
// with spaces stay visible. The log line is for reading only; the arguments are
// passed to the program as a list.
QString QuotedForLog(const QString& qsArgument)
{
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

    QProcess process;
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

    const bool bFinished = process.waitForFinished(-1);
    if (options.output == CommandOptions::Output::Capture) {
        result.baStdOut = process.readAllStandardOutput();
        result.baStdErr = process.readAllStandardError();
    }

    if (!bFinished && process.state() != QProcess::NotRunning) {
        result.qsError = QStringLiteral("Lost track of %1: %2").arg(qsProgram, process.errorString());
        qCWarning(lcPlatform).noquote() << result.qsError;
        process.kill();
        process.waitForFinished(-1);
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
