#pragma once

#include "support/TestIdentities.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A real RFC 3161 time-stamp authority on the loopback interface for the tests: the
// server support/timestamp_authority.py, which answers with `openssl ts -reply`, and its
// certificates, made with openssl under a root of its own. Its authorities (the paths of
// Url()):
//   good              a certificate for time stamping alone, the usage marked critical
//   sha1-only         the same certificate, refusing every request that is not SHA-1
//   long-chain        the good certificate, its tokens carrying eight more certificates, longer than
//                     the room productsign keeps for a token
//   resigned/non-critical-eku
//                     tokens of the good one signed again with a certificate whose
//                     timeStamping usage is not marked critical
// and the server's own failures: wrong-nonce, http-error, not-a-reply, silent. The server
// is stopped, within a bounded time, when this object goes.
class CTestTimestampAuthority
{
public:
    CTestTimestampAuthority() = default;
    ~CTestTimestampAuthority();
    CTestTimestampAuthority(const CTestTimestampAuthority&) = delete;
    CTestTimestampAuthority& operator=(const CTestTimestampAuthority&) = delete;

    // Makes the certificates with identities into qsFolder, and starts the server there;
    // false, with the reason logged, when a step fails.
    bool Start(CTestIdentities& identities, const QString& qsFolder);

    // http://127.0.0.1:<port>/<qsPath>
    QString Url(const QString& qsPath) const;
    // The root the authorities' certificates chain to.
    const CTestIdentities::Cert& Root() const { return m_root; }
    // The common name of the certificate the tokens are signed with.
    static const QString kAuthorityName;
    // The files of the requests the server was sent (DER), oldest first.
    QStringList RequestFiles() const;

private:
    bool WriteConfig(const CTestIdentities::Cert& good, const CTestIdentities::Cert& nonCritical,
                     const QString& qsLongChain);

    QString m_qsFolder;
    CTestIdentities::Cert m_root;
    QProcess m_server;
    quint16 m_nPort = 0;
};
