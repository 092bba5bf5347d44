/*
 * Stores a new UUID in the caller's variable, then joins it to the host name.
 */
#include "profile/CProfileGenerator.h"

#include "platform/HostName.h"
#include "profile/OrvexPDFConfigGenerator.h"

QString CProfileGenerator::GenPayloadIdentifier(QString& uuid)
{
    uuid = OrvexPDFConfigGenerator::NewUUID();
    return QStringLiteral("%1.%2").arg(LocalHostName(), uuid);
}
