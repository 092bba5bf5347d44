/*
 * Settles the identifier of a profile first and its UUIDs second, because a derived UUID is
 * computed from the identifier. Nothing here is random, so equal arguments lead to equal results,
 * and the one fallback worth telling the user is returned as a warning.
 */
#include "cli/CProfileIdentity.h"

#include "cli/CSettingsSource.h"
#include "cli/CliSupport.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/ProfileUuids.h"
#include "settings/EditorXmlData.h"

QString CProfileIdentity::DefaultIdentifier(Edition edition)
{
    return edition.BundleIdentifier() + QStringLiteral(".customization");
}

QStringList CProfileIdentity::Choose(const QString& qsIdentifier, const QString& qsUuid, const SettingsSource& source,
                                     const QString& qsSourcePath, Edition edition, EditorXmlProfileInfo* pInfo,
                                     QString* pqsPayloadUuid)
{
    QStringList qslWarnings;
    // Only a profile can lend its identity; for the other kinds the record is passed over even if
    // it is filled.
    const bool bFromProfile = source.kind == SettingsSource::Kind::Profile;
    // A copy: *pInfo may be the source's own record.
    const EditorXmlProfileInfo sourceInfo = source.data.m_profileInfo;
    if (!qsIdentifier.isEmpty()) {
        pInfo->m_qsIdentifier = qsIdentifier;
    } else if (bFromProfile && !sourceInfo.m_qsIdentifier.isEmpty()) {
        pInfo->m_qsIdentifier = sourceInfo.m_qsIdentifier;
    } else {
        pInfo->m_qsIdentifier = DefaultIdentifier(edition);
        qslWarnings << QStringLiteral("no --identifier is given and %1 names no profile identifier: the profile's "
                                      "identifier is %2, the default for %3")
                           .arg(source.Description(qsSourcePath), pInfo->m_qsIdentifier, edition.DisplayName());
    }

    // Chosen independently of the identifier: with a new --identifier and no --uuid, a source
    // profile still lends its own UUID, while the payload UUID follows the new identifier.
    if (!qsUuid.isEmpty())
        pInfo->m_qsUUID = qsUuid;
    else if (bFromProfile && !sourceInfo.m_qsUUID.isEmpty())
        pInfo->m_qsUUID = sourceInfo.m_qsUUID;
    else
        pInfo->m_qsUUID = NameBasedPayloadUuid(pInfo->m_qsIdentifier, OrvexPDFConfigGenerator::ProfilePayloadType());
    *pqsPayloadUuid = NameBasedPayloadUuid(pInfo->m_qsIdentifier, edition.PayloadType());
    return qslWarnings;
}
