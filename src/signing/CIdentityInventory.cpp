/*
 * Joins two listings of the security tool: the identities of one policy, and the certificates that
 * carry their expiry dates. List fetches the identities first, then looks up certificates once per
 * name and matches them by SHA-1. Only a failed identity listing makes it fail; an identity whose
 * certificate is not found stays in the result with a null expiry.
 */
#include "signing/CIdentityInventory.h"

#include "signing/CIdentityCertificates.h"
#include "signing/SecurityRunner.h"

#include <QHash>

bool CIdentityInventory::List(Use use, QList<Entry>* pEntries, QStringList* pqslWarnings, QString* pqsError)
{
    const QString qsPolicy = use == Use::Packages ? QStringLiteral("basic") : QStringLiteral("codesigning");
    const CommandResult result = RunSecurity({QStringLiteral("find-identity"), QStringLiteral("-p"), qsPolicy});
    if (!result.bSuccess) {
        *pqsError = QStringLiteral("security find-identity -p %1 failed: %2").arg(qsPolicy, FailureText(result));
        return false;
    }
    const CSignIdentities identities = CSignIdentities::Parse(result.baStdOut, result.baStdErr);
    *pqslWarnings << identities.Notes();

    // One look-up of the certificates per name, which renewed identities share.
    QHash<QString, QList<IdentityCertificate>> certificatesOf;
    QList<Entry> entries;
    for (const CSignIdentities::Identity& identity : identities.Listed()) {
        const bool bLookedUp = certificatesOf.contains(identity.m_qsName);
        QString qsError;
        if (!bLookedUp) {
            QList<IdentityCertificate> certificates;
            if (!CIdentityCertificates::Find(identity.m_qsName, &certificates, &qsError))
                *pqslWarnings
                    << QStringLiteral("the expiry of \"%1\" is not known: %2").arg(identity.m_qsName, qsError);
            // A failed look-up is stored too, as an empty list, so the tool is not run again for
            // the next identity of that name.
            certificatesOf.insert(identity.m_qsName, certificates);
        }
        IdentityCertificate certificate;
        Entry entry{identity, QDateTime()};
        // A look-up by name can return several certificates, so the hash decides which one belongs
        // to this identity.
        if (CIdentityCertificates::FindBySha1(certificatesOf.value(identity.m_qsName), identity.m_qsHash, &certificate))
            entry.expires = certificate.m_expires;
        else if (qsError.isEmpty() && !bLookedUp)
            *pqslWarnings << QStringLiteral("the expiry of \"%1\" (SHA-1 %2) is not known: security find-certificate "
                                            "does not list its certificate")
                                 .arg(identity.m_qsName, identity.m_qsHash);
        entries << entry;
    }
    *pEntries = entries;
    return true;
}
