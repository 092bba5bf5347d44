#pragma once

#include <QString>

// The machine's host name up to its first dot; "localhost" when there is none.
QString LocalHostName();
// The same rule for a given full host name.
QString LocalHostNameFrom(const QString& qsFullName);
