#include "profile/ProfileUuids.h"

const QUuid kProfileUuidNamespace(QStringLiteral("6952B651-0340-438E-A188-BCEF657AB0B8"));

QString NameBasedPayloadUuid(const QString& qsIdentifier, const QString& qsPayloadType)
{
    return QUuid::createUuidV5(kProfileUuidNamespace, qsIdentifier + QLatin1Char('/') + qsPayloadType)
        .toString(QUuid::WithoutBraces)
        .toUpper();
}
