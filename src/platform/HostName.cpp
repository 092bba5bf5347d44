/*
 * Cuts the system's host name at its first dot: "mac01.corp.lan" gives "mac01", while an empty
 * name or ".lan" falls back to "localhost".
 */
#include "platform/HostName.h"

#include "platform/LogCategories.h"

#include <QSysInfo>

QString LocalHostName()
{
    return LocalHostNameFrom(QSysInfo::machineHostName());
}

QString LocalHostNameFrom(const QString& qsFullName)
{
    const QString qsName = qsFullName.section(QLatin1Char('.'), 0, 0);
    if (qsName.isEmpty()) {
        qCDebug(lcPlatform).noquote() << "No usable host name in" << qsFullName << "- using localhost";
        return QStringLiteral("localhost");
    }
    return qsName;
}
