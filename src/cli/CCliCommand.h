#pragma once

#include "cli/CCommandLine.h"

#include <QString>
#include <QVector>

class CCliOutput;

// One command of orvex-customize. Every command also takes --help, --json, --quiet,
// --strict and --verbose, which the dispatcher adds to its options.
class CCliCommand
{
public:
    virtual ~CCliCommand() = default;

    virtual QString Name() const = 0;
    // The text of "orvex-customize COMMAND --help".
    virtual QString Help() const = 0;
    virtual QVector<CCommandLine::Option> Options() const = 0;
    // Runs the command; the result is the exit status.
    virtual int Run(const CCommandLine& line, CCliOutput& output) const = 0;
};
