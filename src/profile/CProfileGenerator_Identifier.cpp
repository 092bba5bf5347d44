#include "profile/CProfileGenerator.h"

#include "platform/HostName.h"

#include <QUuid>

QString CProfileGenerator::GenPayloadIdentifier(QString& uuid)
{
    uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("%1.%2").arg(LocalHostName(), uuid);
}
