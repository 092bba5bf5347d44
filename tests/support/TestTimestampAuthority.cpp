/*
 * Runs a time-stamp server for the tests as a child process. Start() makes a root, two signing
 * certificates and a set of extra ones, has WriteConfig() describe them in tsa.cnf, then launches
 * the Python script on the same folder and reads the port from the first line it prints. Url()
 * builds on that port, so it is of use only once Start() has returned true. RequestFiles() looks
 * in the same folder, and the destructor ends the child even when Start() failed after launching
 * it.
 */
#include "support/TestTimestampAuthority.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcTestAuthority, "orvex.tests.timestamps")

constexpr int kStartMs = 15000;
// Spent at most twice by the destructor: 5 s for the server to leave by itself, then 5 s more
// after kill().
constexpr int kStopMs = 5000;
constexpr int kExtraChainCertificates = 8;

QStringList AuthorityExtensions(bool bCritical)
{
    // RFC 3161 wants the extended key usage marked critical; bCritical decides whether the
    // certificate keeps that rule. The other extensions are the same either way.
    return {QStringLiteral("basicConstraints = critical,CA:false"),
            QStringLiteral("keyUsage = critical,digitalSignature,nonRepudiation"),
            bCritical ? QStringLiteral("extendedKeyUsage = critical,timeStamping")
                      : QStringLiteral("extendedKeyUsage = timeStamping"),
            QStringLiteral("subjectKeyIdentifier = hash"), QStringLiteral("authorityKeyIdentifier = keyid")};
}

} // namespace

const QString CTestTimestampAuthority::kAuthorityName = QStringLiteral("Example Time Stamping Authority");

CTestTimestampAuthority::~CTestTimestampAuthority()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The server stops when its standard input ends.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(kStopMs)) {
        m_server.kill();
        m_server.waitForFinished(kStopMs);
    }
}

bool CTestTimestampAuthority::Start(CTestIdentities& identities, const QString& qsFolder)
{
    m_qsFolder = qsFolder;
    CTestIdentities::Cert good;
    CTestIdentities::Cert nonCritical;
    if (!QDir().mkpath(qsFolder) ||
        !identities.MakeCa(QStringLiteral("tsa-root"), QStringLiteral("/CN=Example Time Stamping Root/O=Example Org"),
                           nullptr, &m_root) ||
        !identities.MakeLeaf(QStringLiteral("tsa-good"), QStringLiteral("/CN=") + kAuthorityName, &m_root,
                             AuthorityExtensions(true), &good) ||
        !identities.MakeLeaf(QStringLiteral("tsa-non-critical"),
                             QStringLiteral("/CN=Example Time Stamping Authority, usage not critical"), &m_root,
                             AuthorityExtensions(false), &nonCritical))
        return false;
    QByteArray baLongChain;
    for (int i = 1; i <= kExtraChainCertificates; ++i) {
        CTestIdentities::Cert extra;
        if (!identities.MakeCa(QStringLiteral("tsa-chain-%1").arg(i),
                               QStringLiteral("/CN=Example Chain Certificate %1/O=Example Org").arg(i), nullptr,
                               &extra))
            return false;
        // PEM certificates can be joined end to end, so appending the files gives one valid
        // bundle.
        baLongChain += ReadAll(extra.qsCert);
    }
    const QString qsLongChain = qsFolder + QStringLiteral("/long-chain.pem");
    if (!WriteAll(qsLongChain, baLongChain) || !WriteConfig(good, nonCritical, qsLongChain))
        return false;

    const QString qsPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (qsPython.isEmpty()) {
        qCWarning(lcTestAuthority) << "python3 is missing";
        return false;
    }
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(qsPython, {QStringLiteral(ORVEX_TIMESTAMP_AUTHORITY_SCRIPT), qsFolder});
    QElapsedTimer elapsed;
    // Started before the wait for the process, so launching it and naming the port share the 15 s.
    elapsed.start();
    if (!m_server.waitForStarted(kStartMs)) {
        qCWarning(lcTestAuthority).noquote() << "the time-stamp server does not start:" << m_server.errorString();
        return false;
    }
    // A read may bring only part of the line, hence the loop until a newline is there. The time
    // left is kept at 1 or more because the clock runs on between the two checks, and
    // waitForReadyRead() takes -1 as no limit.
    while (!m_server.canReadLine() && elapsed.elapsed() < kStartMs &&
           m_server.waitForReadyRead(int(std::max<qint64>(1, kStartMs - elapsed.elapsed())))) {
    }
    bool bOk = false;
    // Other text, or a number above 65535, leaves bOk false, as does a server that printed no
    // line; 0 parses, but is no port to connect to.
    m_nPort = m_server.canReadLine() ? m_server.readLine().trimmed().toUShort(&bOk) : 0;
    if (!bOk || m_nPort == 0) {
        qCWarning(lcTestAuthority) << "the time-stamp server names no port";
        return false;
    }
    return true;
}

bool CTestTimestampAuthority::WriteConfig(const CTestIdentities::Cert& good, const CTestIdentities::Cert& nonCritical,
                                          const QString& qsLongChain)
{
    struct Section
    {
        QString qsName;
        // Points at the caller's certificates, so the table is good only during this call.
        const CTestIdentities::Cert* pCert;
        QString qsDigests;
        QString qsCerts;
    };
    const QVector<Section> sections{
        {QStringLiteral("good"), &good, QStringLiteral("sha256, sha384, sha512"), QString()},
        {QStringLiteral("sha1-only"), &good, QStringLiteral("sha1"), QString()},
        {QStringLiteral("non-critical-eku"), &nonCritical, QStringLiteral("sha256"), QString()},
        {QStringLiteral("long-chain"), &good, QStringLiteral("sha256"), qsLongChain}};
    QByteArray baConfig;
    for (const Section& section : sections) {
        // openssl takes the next serial number from this file and advances it; a file per section
        // keeps the counts apart.
        const QString qsSerial = m_qsFolder + QStringLiteral("/serial-") + section.qsName;
        if (!WriteAll(qsSerial, "01\n"))
            return false;
        // One arg() call fills all places in a single pass, so a path that itself holds %5 is left
        // alone. Without extra certificates %6 becomes a blank line.
        baConfig += QStringLiteral("[%1]\nserial = %2\ncrypto_device = builtin\nsigner_cert = %3\nsigner_key = %4\n"
                                   "signer_digest = sha256\ndefault_policy = 1.3.6.1.4.1.99999.1\ndigests = %5\n"
                                   "accuracy = secs:1\nordering = no\ntsa_name = yes\ness_cert_id_chain = no\n"
                                   "ess_cert_id_alg = sha256\n%6\n")
                        .arg(section.qsName, qsSerial, section.pCert->qsCert, section.pCert->qsKey, section.qsDigests,
                             section.qsCerts.isEmpty() ? QString() : QStringLiteral("certs = ") + section.qsCerts)
                        .toUtf8();
    }
    return WriteAll(m_qsFolder + QStringLiteral("/tsa.cnf"), baConfig);
}

QString CTestTimestampAuthority::Url(const QString& qsPath) const
{
    // The path goes in last, so a percent escape in it is not taken for a place to fill.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_nPort).arg(qsPath);
}

QStringList CTestTimestampAuthority::RequestFiles() const
{
    const QDir requests(m_qsFolder + QStringLiteral("/requests"));
    QStringList qslFiles;
    // Counting up keeps 10.tsq after 9.tsq, where sorting by name would not. The first missing
    // number ends the list, so a missing folder gives an empty one.
    for (int i = 1; requests.exists(QStringLiteral("%1.tsq").arg(i)); ++i)
        qslFiles << requests.filePath(QStringLiteral("%1.tsq").arg(i));
    return qslFiles;
}
