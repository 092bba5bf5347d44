#pragma once

#include <QString>
#include <QUuid>

// The namespace of the name-based UUIDs this tool gives profiles:
// 6952B651-0340-438E-A188-BCEF657AB0B8.
extern const QUuid kProfileUuidNamespace;

// The name-based UUID (RFC 4122 version 5: SHA-1 of the namespace and the name) of the
// payload of type qsPayloadType in the profile qsIdentifier. The name is the UTF-8 text
// "IDENTIFIER/PAYLOADTYPE"; the profile's own payload type is "Configuration". Upper case
// without braces, as a profile writes every UUID. The same identifier gives the same
// UUIDs on every run and every machine, so a profile built again has the same bytes.
QString NameBasedPayloadUuid(const QString& qsIdentifier, const QString& qsPayloadType);
