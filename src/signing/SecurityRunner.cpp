/*
 * Runs the security tool through the common command runner and words its failures.
 */
#include "signing/SecurityRunner.h"

#include "platform/ToolLocations.h"

CommandResult RunSecurity(const QStringList& arguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunCommand(ToolPath(Tool::Security), arguments, options);
}

QString FailureText(const CommandResult& result)
{
    const QString qsStdErr = QString::fromUtf8(result.baStdErr).trimmed();
    // Error output of nothing but whitespace counts as none.
    return qsStdErr.isEmpty() ? result.qsError : qsStdErr;
}
