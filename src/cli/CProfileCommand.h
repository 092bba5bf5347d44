#pragma once

#include "cli/CCliCommand.h"

// orvex-customize profile: what Save does in profile mode.
class CProfileCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
