#pragma once

#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>

// Runs the security tool with its output captured.
CommandResult RunSecurity(const QStringList& arguments);

// The reason a run failed: the command's error output, or why it did not run.
QString FailureText(const CommandResult& result);
