#include "profile/ProfileLog.h"

#include <QVariantList>

QString ProfileForLog(const QVariantMap& profile, const QString& qsIdentifierKey, const QString& qsPayloadsKey)
{
    const QVariant identifier = profile.value(qsIdentifierKey);
    const QString qsIdentifier =
        identifier.userType() == QMetaType::QString ? identifier.toString() : QStringLiteral("(no identifier)");
    return QStringLiteral("%1 with %2 payloads").arg(qsIdentifier).arg(profile.value(qsPayloadsKey).toList().size());
}
