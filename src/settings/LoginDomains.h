#pragma once

#include <QString>
#include <QStringList>

// The form of a login domain the application accepts: "@" followed by a mail domain of
// ASCII letters, digits and hyphens, with at least one dot and a final label of two or
// more letters ("@example.com"). The login domain page takes only such entries.
bool IsLoginDomain(const QString& qsDomain);

// The entries of a stored list (joined by ";") that are no login domain, in order and
// each once: what the login domain page leaves out when it loads the list.
QStringList RefusedLoginDomains(const QString& qsList);
