#pragma once

#include "cli/CCliCommand.h"

// orvex-customize settings: converts a profile or settings file into ProfStore.xml.
class CSettingsCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
