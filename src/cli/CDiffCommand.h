#pragma once

#include "cli/CCliCommand.h"

// orvex-customize diff: the settings that differ between two packages, profiles or
// settings files of one edition; exit 0 when none does, 1 when some do, 2 on bad input.
class CDiffCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
