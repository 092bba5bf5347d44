#pragma once

#include "cli/CCliCommand.h"

// orvex-customize inspect: what a file is, a package, a profile or a settings file, and
// the settings it carries.
class CInspectCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
