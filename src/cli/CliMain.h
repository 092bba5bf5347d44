#pragma once

#include <QStringList>

// Runs orvex-customize with its arguments (the program's name first) and gives the exit
// status: 0 success, 1 the work failed, 2 a usage error or bad input. Needs the
// application object for the tool locations.
int RunOrvexCustomize(const QStringList& qslArguments);
