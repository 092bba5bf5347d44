#pragma once

#include "cli/CCliCommand.h"

// orvex-customize identities: the installer and code-signing identities, with the SHA-1
// by which --sign can name them, their status and their expiry.
class CIdentitiesCommand : public CCliCommand
{
public:
    QString Name() const override;
    QString Help() const override;
    QVector<CCommandLine::Option> Options() const override;
    int Run(const CCommandLine& line, CCliOutput& output) const override;
};
