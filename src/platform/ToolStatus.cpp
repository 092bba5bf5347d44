/*
 * Turns the outcome of a finished command into a one-line reason and a WorkResult. ToolFailure()
 * picks the kind of failure from the exit status and takes its wording from ToolReason(), which
 * prefers the tool's own output to the runner's error text.
 */
#include "platform/ToolStatus.h"

#include "platform/CommandRunner.h"

namespace {

// Lines of nothing but white space are passed over, so the result is empty only when the text has
// no visible content.
QString FirstLine(const QByteArray& baText)
{
    const QStringList qslLines = QString::fromLocal8Bit(baText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& qsLine : qslLines) {
        if (!qsLine.trimmed().isEmpty())
            return qsLine.trimmed();
    }
    return QString();
}

} // namespace

QString ToolReason(const CommandResult& result, Tool tool)
{
    // A tool that crashed or was killed may have said something first; that it ended so
    // is the reason.
    const bool bExited = result.bStarted && result.nExitCode >= 0;
    QString qsReason = bExited ? FirstLine(result.baStdErr) : QString();
    if (bExited && qsReason.isEmpty())
        qsReason = FirstLine(result.baStdOut);
    if (qsReason.isEmpty())
        return result.qsError;
    const QString qsPrefix = ToolName(tool) + QStringLiteral(": ");
    // "pkgutil: no such file" becomes "no such file"; a line without that exact prefix is kept
    // whole.
    return qsReason.startsWith(qsPrefix) ? qsReason.mid(qsPrefix.size()) : qsReason;
}

WorkResult ToolFailure(const CommandResult& result, Tool tool, const QString& qsStep)
{
    // The exit code counts only for a program that started.
    const bool bRefused = result.bStarted && result.nExitCode == kToolInputRefused;
    const QString qsReason = QStringLiteral("%1: %2").arg(qsStep, ToolReason(result, tool));
    return bRefused ? WorkResult::BadInput(qsReason) : WorkResult::WorkFailed(qsReason);
}
