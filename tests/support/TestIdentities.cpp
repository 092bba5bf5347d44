#include "support/TestIdentities.h"

#include "platform/CommandRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

Q_LOGGING_CATEGORY(lcTestIdentities, "orvex.tests.identities")

const QStringList kCaExtensions{
    // Issue puts these lines into the [x] section of its configuration. CA:true and keyCertSign
    // are what let a verifier accept the certificate as an issuer of others.
    QStringLiteral("basicConstraints = critical,CA:true"), QStringLiteral("keyUsage = critical,keyCertSign,cRLSign"),
    QStringLiteral("subjectKeyIdentifier = hash"), QStringLiteral("authorityKeyIdentifier = keyid:always")};

// Replaces existing content and succeeds only if write took every byte and the mode became 0600.
// Empty content is valid, as for index.txt: 0 bytes written equals size 0.
bool WritePrivate(const QString& qsPath, const QByteArray& baContent)
{
    QFile file(qsPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(baContent) == baContent.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Apple's Developer ID Installer certificates: digital signatures only, the package
// signing purpose, the Developer ID certificate policy and a critical extension of
// Apple's own that only macOS knows.
const QStringList CTestIdentities::kInstallerExtensions{
    QStringLiteral("basicConstraints = critical,CA:false"),
    QStringLiteral("keyUsage = critical,digitalSignature"),
    QStringLiteral("extendedKeyUsage = critical,1.2.840.113635.100.4.13"),
    QStringLiteral("certificatePolicies = 1.2.840.113635.100.5.1"),
    QStringLiteral("1.2.840.113635.100.6.1.14 = critical,DER:0500"),
    QStringLiteral("subjectKeyIdentifier = hash"),
    QStringLiteral("authorityKeyIdentifier = keyid")};

// A leaf for the standard code signing purpose, without the policy and the Apple extension that
// the installer list carries.
const QStringList CTestIdentities::kCodeSigningExtensions{
    QStringLiteral("basicConstraints = critical,CA:false"), QStringLiteral("keyUsage = critical,digitalSignature"),
    QStringLiteral("extendedKeyUsage = codeSigning"), QStringLiteral("subjectKeyIdentifier = hash")};

bool CTestIdentities::Init(const QString& qsMaterial, const QString& qsIdentities)
{
    // Empty when openssl is not on the PATH; Init then returns false before it makes either
    // folder.
    m_qsOpenssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    m_qsMaterial = qsMaterial;
    m_qsIdentities = qsIdentities;
    return !m_qsOpenssl.isEmpty() && QDir().mkpath(qsMaterial) && QDir().mkpath(qsIdentities);
}

bool CTestIdentities::Openssl(const QStringList& qslArguments, QByteArray* pbaOut)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result = RunBounded(m_qsOpenssl, qslArguments, options);
    if (!result.bSuccess)
        qCWarning(lcTestIdentities).noquote()
            << "openssl" << qslArguments.join(QLatin1Char(' ')) << "failed:" << result.baStdErr;
    if (pbaOut)
        *pbaOut = result.baStdOut;
    return result.bSuccess;
}

bool CTestIdentities::MakeCa(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer, Cert* pCa,
                             Validity validity)
{
    // A null pIssuer gives a self-signed root, another CA's Cert an intermediate. The key is RSA
    // in both cases.
    return Issue(qsBase, qsSubject, pIssuer, kCaExtensions, QStringLiteral("rsa"), validity, pCa);
}

bool CTestIdentities::MakeLeaf(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer,
                               const QStringList& qslExtensions, Cert* pLeaf, Validity validity,
                               const QString& qsKeyKind)
{
    return Issue(qsBase, qsSubject, pIssuer, qslExtensions, qsKeyKind, validity, pLeaf);
}

// openssl ca issues every certificate: it is the one command of OpenSSL 3.0 that can
// date a certificate in the past.
bool CTestIdentities::Issue(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer,
                            const QStringList& qslExtensions, const QString& qsKeyKind, Validity validity, Cert* pCert)
{
    const QString qsDir = m_qsMaterial + QLatin1Char('/') + qsBase;
    const QString qsConfig = qsDir + QStringLiteral("/ca.cnf");
    const QString qsRequest = qsDir + QStringLiteral("/request.csr");
    Cert cert{qsDir + QStringLiteral("/cert.pem"), qsDir + QStringLiteral("/key.pem"), qsSubject};
    const QByteArray baSerial = QByteArray::number(QRandomGenerator::global()->generate64() | (1ULL << 62), 16);
    const QByteArray baConfig = QStringLiteral("[ca]\ndefault_ca = d\n[d]\ndatabase = %1/index.txt\n"
                                               "new_certs_dir = %1\nserial = %1/serial\ndefault_md = sha256\n"
                                               "policy = p\nunique_subject = no\nemail_in_dn = no\n"
                                               "[p]\ncommonName = supplied\n[x]\n%2\n")
                                    .arg(qsDir, qslExtensions.join(QLatin1Char('\n')))
                                    .toUtf8();
    if (!QDir().mkpath(qsDir) || !WritePrivate(qsDir + QStringLiteral("/index.txt"), QByteArray()) ||
        !WritePrivate(qsDir + QStringLiteral("/serial"), baSerial + '\n') || !WritePrivate(qsConfig, baConfig))
        return false;

    const QStringList qslKey =
        qsKeyKind == QLatin1String("ec")
            ? QStringList{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1")}
            : QStringList{QStringLiteral("-newkey"), QStringLiteral("rsa:2048")};
    if (!Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-nodes")} + qslKey +
                 QStringList{QStringLiteral("-keyout"), cert.qsKey, QStringLiteral("-out"), qsRequest,
                             QStringLiteral("-utf8"), QStringLiteral("-subj"), qsSubject}))
        return false;

    QStringList qslArguments{QStringLiteral("ca"),          QStringLiteral("-batch"),
                             QStringLiteral("-config"),     qsConfig,
                             QStringLiteral("-in"),         qsRequest,
                             QStringLiteral("-out"),        cert.qsCert,
                             QStringLiteral("-extensions"), QStringLiteral("x"),
                             QStringLiteral("-notext"),     QStringLiteral("-utf8"),
                             QStringLiteral("-preserveDN")};
    if (pIssuer)
        qslArguments << QStringLiteral("-cert") << pIssuer->qsCert << QStringLiteral("-keyfile") << pIssuer->qsKey;
    else
        qslArguments << QStringLiteral("-selfsign") << QStringLiteral("-keyfile") << cert.qsKey;
    if (validity == Validity::Expired)
        qslArguments << QStringLiteral("-startdate") << QStringLiteral("20200101000000Z") << QStringLiteral("-enddate")
                     << QStringLiteral("20200601000000Z");
    else
        qslArguments << QStringLiteral("-days")
                     << (validity == Validity::OneDay ? QStringLiteral("1") : QStringLiteral("365"));
    if (!Openssl(qslArguments))
        return false;
    *pCert = cert;
    return true;
}

bool CTestIdentities::Install(const QString& qsFile, const Cert& leaf, const QVector<Cert>& chain)
{
    const QString qsTarget = m_qsIdentities + QLatin1Char('/') + qsFile;
    QByteArray baChain;
    for (const Cert& cert : chain)
        baChain += ReadAll(cert.qsCert);
    // The suffix picks the format, case-sensitively: "a.p12" becomes a PKCS #12 file, any other
    // name a PEM file with the leaf's key, its certificate and then the chain in the given order.
    if (!qsFile.endsWith(QLatin1String(".p12")))
        return WritePrivate(qsTarget, ReadAll(leaf.qsKey) + ReadAll(leaf.qsCert) + baChain);

    QStringList qslArguments{QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                             QStringLiteral("-in"),      leaf.qsCert,
                             QStringLiteral("-inkey"),   leaf.qsKey,
                             QStringLiteral("-out"),     qsTarget,
                             QStringLiteral("-passout"), QStringLiteral("pass:")};
    if (!chain.isEmpty()) {
        // -certfile takes a single file, so the chain is joined in the leaf's own folder,
        // replacing that of an earlier Install.
        const QString qsChainFile = QFileInfo(leaf.qsCert).absolutePath() + QStringLiteral("/chain.pem");
        if (!WritePrivate(qsChainFile, baChain))
            return false;
        qslArguments << QStringLiteral("-certfile") << qsChainFile;
    }
    // openssl creates this file itself, so its mode is narrowed afterwards.
    return Openssl(qslArguments) && QFile::setPermissions(qsTarget, QFile::ReadOwner | QFile::WriteOwner);
}

bool CTestIdentities::Trust(const Cert& ca)
{
    const QString qsTrusted = m_qsIdentities + QStringLiteral("/trusted");
    // Every certificate file is called cert.pem, so the folder name tells them apart:
    // "root/cert.pem" becomes "trusted/root.pem". An existing copy is kept, because QFile::copy
    // does not overwrite; trusting a CA twice therefore succeeds.
    const QString qsTarget = qsTrusted + QLatin1Char('/') + QFileInfo(QFileInfo(ca.qsCert).absolutePath()).fileName() +
                             QStringLiteral(".pem");
    return QDir().mkpath(qsTrusted) && (QFile::exists(qsTarget) || QFile::copy(ca.qsCert, qsTarget));
}

bool CTestIdentities::Clear()
{
    // This takes the trusted subfolder along. The folder itself is made again because Install
    // writes into it without creating it.
    QDir dir(m_qsIdentities);
    return dir.removeRecursively() && QDir().mkpath(m_qsIdentities);
}

QByteArray CTestIdentities::Der(const Cert& cert)
{
    // Stays empty if openssl could not produce output; the only other sign of failure is the
    // logged warning.
    QByteArray baDer;
    Openssl(
        {QStringLiteral("x509"), QStringLiteral("-in"), cert.qsCert, QStringLiteral("-outform"), QStringLiteral("DER")},
        &baDer);
    return baDer;
}
