#pragma once

#include "cli/CCliCommand.h"

// orvex-customize package: what Save does in package mode.
class CPackageCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
