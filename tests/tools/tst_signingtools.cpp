#include "formats/CXarReader.h"
#include "package/PackageSignature.h"
#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "platform/ToolStatus.h"
#include "profile/CProfileGenerator.h"
#include "signing/CSignIdentities.h"
#include "support/PackageFixture.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"
#include "support/TestTimestampAuthority.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PackageFixture;

namespace {

// Returns the whole CommandResult and judges nothing itself, because callers expect a non-zero
// exit for some packages and still read the status from standard output.
CommandResult CheckSignature(const QString& qsPackage)
{
    return RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--check-signature"), qsPackage});
}

// Signs qsIn into qsOut, which may be the same path. An empty qsTimestamp leaves the option out
// altogether, which is not the same command line as passing --timestamp=none.
CommandResult ProductSign(const QString& qsIdentity, const QString& qsIn, const QString& qsOut,
                          const QString& qsTimestamp = QString())
{
    QStringList qslArguments{QStringLiteral("--sign"), qsIdentity, qsIn, qsOut};
    // Options have to come before the two paths, so the time-stamp option goes in at index 2. The
    // result is --sign, identity, --timestamp=..., input, output.
    if (!qsTimestamp.isEmpty())
        qslArguments.insert(2, qsTimestamp);
    // Failure is left to the caller, since the tests of refusals need the exit code and the error
    // text.
    return RunCaptured(StandInPath(QStringLiteral("productsign")), qslArguments);
}

// A loopback port nothing listens on: the system gave it and it is closed again.
quint16 ClosedPort()
{
    // Binding with sin_port still zero lets the kernel choose a free port, and getsockname() then
    // tells which one it was. Any step that fails leaves nPort at 0, which the caller has to check
    // for.
    const int nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An in-out argument for getsockname(): it must hold the size of the buffer before the call.
    socklen_t nLength = sizeof address;
    quint16 nPort = 0;
    if (nSocket >= 0 && ::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        nPort = ntohs(address.sin_port);
    // Closed on the failure paths too, as long as the socket was created. The socket never
    // listens, so a later connection to this port is refused unless another program takes the port
    // in the meantime.
    if (nSocket >= 0)
        ::close(nSocket);
    return nPort;
}

// Lower-case hex, the form in which the check script prints its certificate lines, so the two can
// be compared as text.
QString Sha256(const QByteArray& baData)
{
    return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
}

// Keeps the order of the chain: the signer first, then its issuers, with the root last.
QStringList ChainNames(const PackageSignature& signature)
{
    QStringList qslNames;
    for (const PackageSignature::Certificate& certificate : signature.chain)
        qslNames << certificate.qsName;
    return qslNames;
}

// The byte at nOffset flipped.
QByteArray Flipped(QByteArray baData, qint64 nOffset)
{
    // XOR with a non-zero value changes the byte whatever it was, so the damage cannot turn out to
    // be no change. baData is passed by value, which leaves the caller's copy intact. nOffset must
    // lie inside the data.
    baData[int(nOffset)] = char(baData.at(int(nOffset)) ^ 0x5a);
    return baData;
}

// Where the heap of a flat package starts: after the header and the table of contents.
qint64 HeapStart(const QByteArray& baPackage)
{
    // Bytes 8 to 15 of the header hold the compressed length of the table of contents, most
    // significant byte first. With the last two bytes 0x04 0x00 and the others zero, the length is
    // 1024 and the heap starts at 28 + 1024 = 1052. baPackage must hold at least 16 bytes.
    qint64 nToc = 0;
    for (int i = 8; i < 16; ++i)
        nToc = (nToc << 8) | quint8(baPackage.at(i));
    return 28 + nToc;
}

// Used both as the common name of the main leaf and as the identity given to productsign, so the
// two cannot drift apart.
const QString kInstaller = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");
// The status text expected when the chain ends at a certificate in the trusted/ folder. The tests
// compare it exactly.
const QString kTrusted = QStringLiteral("signed by a certificate trusted by the system");

} // namespace

// Qt Test calls the private slots by name: initTestCase() once, then the tests in the order
// declared. A slot ending in _data fills the table for the test of the same name, which runs once
// for each row with init() before it. Renaming only one slot of such a pair would leave the test
// without its rows.
class tst_signingtools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void genuinePackages_data();
    void genuinePackages();
    void signedPackageIsReadEverywhere_data();
    void signedPackageIsReadEverywhere();
    void statuses_data();
    void statuses();
    void resigningReplacesSignatures();
    void installerIdentities();
    void productsignRefuses_data();
    void productsignRefuses();
    void profileSignatureCarriesChain();
    void longChainGrowsCmsRoom();
    void timestampedSignature_data();
    void timestampedSignature();
    void timestampOutlivesCertificate_data();
    void timestampOutlivesCertificate();
    void timestampFailureLeavesOutput_data();
    void timestampFailureLeavesOutput();

private:
    // ORVEX_REAL_PACKAGES_DIR must be defined by the build as a string literal, since it is joined
    // to the slash at compile time.
    QString RealPackage(const QString& qsName) const;
    // Not const, because each call advances m_nExpanded.
    QStringList Expanded(const QString& qsPackage);

    // Declared first, so it is destroyed last: the folder outlives the identities and the
    // authority, which keep their files inside it.
    QTemporaryDir m_sandbox;
    CTestIdentities m_identities;
    // The anchor of the test hierarchy. Its certificate file is also what the check script and
    // openssl are given to verify against.
    CTestIdentities::Cert m_root;
    // Issues the installer leaves that are meant to be good. It is installed along with them, so
    // signatures can carry it.
    CTestIdentities::Cert m_intermediate;
    CTestIdentities::Cert m_leaf;
    CTestIdentities::Cert m_pkcs12Leaf;
    CTestIdentities::Cert m_profileSigner;
    // Made in initTestCase() but installed only by timestampOutlivesCertificate(), and taken out
    // again by init(). Left in place, it would be one more identity in the exact list that
    // installerIdentities() compares.
    CTestIdentities::Cert m_oneDayLeaf;
    // One server for the whole run. The path of the URL selects how it answers, for example good,
    // silent or wrong-nonce.
    CTestTimestampAuthority m_authority;
    // The unsigned input shared by the tests. They pass it to productsign only as input, never as
    // output, so one copy serves the whole run.
    QString m_qsFixture;
    // Numbers the folders made by Expanded().
    int m_nExpanded = 0;
};

QString tst_signingtools::RealPackage(const QString& qsName) const
{
    return QStringLiteral(ORVEX_REAL_PACKAGES_DIR "/") + qsName;
}

// The tree our pkgutil --expand makes of the package.
QStringList tst_signingtools::Expanded(const QString& qsPackage)
{
    // The counter gives every call a folder of its own, so two trees can be expanded in one
    // comparison without meeting: the first call uses expanded-1, the second expanded-2.
    const QString qsFolder = m_sandbox.filePath(QStringLiteral("expanded-%1").arg(++m_nExpanded));
    const CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsFolder});
    // A failure comes back as a list holding only the error text. Compared with a real tree it
    // does not match, and Qt Test prints the reason.
    if (!result.bSuccess)
        return {QStringLiteral("expand failed: ") + QString::fromUtf8(result.baStdErr)};
    return Describe(ReadTree(qsFolder));
}

void tst_signingtools::initTestCase()
{
    QVERIFY(m_sandbox.isValid());
    QVERIFY(QFileInfo::exists(RealPackage(QStringLiteral("goxar-valid.pkg"))));
    // Checked up front, so a missing program is reported by name instead of as a puzzling failure
    // in the middle of a test.
    for (const char* pszProgram : {"python3", "bsdtar", "7zz"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(pszProgram)).isEmpty(), pszProgram);

    // The stand-ins read their identities from XDG_DATA_HOME.
    const QString qsData = m_sandbox.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(qsData));
    QVERIFY(m_identities.Init(m_sandbox.filePath(QStringLiteral("material")),
                              qsData + QStringLiteral("/orvex-customization-tool/identities")));

    // A root CA in trusted/, an intermediate, and leaves the way real ones look.
    QVERIFY(m_identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA/O=Example Org/C=US"),
                                nullptr, &m_root));
    QVERIFY(m_identities.MakeCa(QStringLiteral("intermediate"),
                                QStringLiteral("/CN=Example Installer CA/OU=G2/O=Example Org/C=US"), &m_root,
                                &m_intermediate));
    // The subject carries the same ten characters in UID, in OU and in the common name's
    // parentheses. The common name is the part the tests select the identity by.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("installer"),
                                  QStringLiteral("/UID=ABCDE12345/CN=") + kInstaller +
                                      QStringLiteral("/OU=ABCDE12345/O=Example Org/C=US"),
                                  &m_intermediate, CTestIdentities::kInstallerExtensions, &m_leaf));
    // Issued like the main leaf but installed below as a .p12 file, which covers the other
    // container format and gives resigningReplacesSignatures() a second valid signer.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("pkcs12"), QStringLiteral("/CN=PKCS12 Installer/O=Example Org"),
                                  &m_intermediate, CTestIdentities::kInstallerExtensions, &m_pkcs12Leaf));
    CTestIdentities::Cert selfSigned;
    // Without an issuer the leaf is its own chain. It is never trusted, so it can sign but is
    // reported as untrusted.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("self"), QStringLiteral("/CN=Self-Signed Installer"), nullptr,
                                  CTestIdentities::kInstallerExtensions, &selfSigned));
    CTestIdentities::Cert expiredCa;
    CTestIdentities::Cert underExpiredCa;
    // The CA is out of date while the leaf issued from it below is not. This separates an expired
    // issuer from an expired signer: productsign still signs with that leaf, yet the status says
    // expired.
    QVERIFY(m_identities.MakeCa(QStringLiteral("expired-ca"), QStringLiteral("/CN=Expired Installer CA"), &m_root,
                                &expiredCa, CTestIdentities::Validity::Expired));
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("under-expired"), QStringLiteral("/CN=Installer Under Expired CA"),
                                  &expiredCa, CTestIdentities::kInstallerExtensions, &underExpiredCa));
    CTestIdentities::Cert expiredLeaf;
    // Here the leaf itself is out of date, and productsign must then act as if the identity did
    // not exist.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("expired-leaf"), QStringLiteral("/CN=Expired Installer"),
                                  &m_intermediate, CTestIdentities::kInstallerExtensions, &expiredLeaf,
                                  CTestIdentities::Validity::Expired));
    // Has the code-signing extensions in place of the installer ones, so security must list it
    // under codesigning and not under basic.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("profile"), QStringLiteral("/CN=Profile Signer"), &m_intermediate,
                                  CTestIdentities::kCodeSigningExtensions, &m_profileSigner));
    CTestIdentities::Cert ecLeaf;
    // The validity has to be spelled out to reach the key type behind it. This certificate differs
    // from the main leaf in its key, so that is what gets it skipped.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("ec"), QStringLiteral("/CN=EC Installer"), &m_intermediate,
                                  CTestIdentities::kInstallerExtensions, &ecLeaf, CTestIdentities::Validity::Current,
                                  QStringLiteral("ec")));

    QVERIFY(m_identities.Install(QStringLiteral("a-installer.pem"), m_leaf, {m_intermediate}));
    QVERIFY(m_identities.Install(QStringLiteral("b-installer.p12"), m_pkcs12Leaf, {m_intermediate}));
    // No chain is passed, because a self-signed leaf has no issuers to carry.
    QVERIFY(m_identities.Install(QStringLiteral("c-self.pem"), selfSigned));
    QVERIFY(m_identities.Install(QStringLiteral("d-under-expired.pem"), underExpiredCa, {expiredCa}));
    QVERIFY(m_identities.Install(QStringLiteral("e-expired.pem"), expiredLeaf, {m_intermediate}));
    QVERIFY(m_identities.Install(QStringLiteral("f-profile.pem"), m_profileSigner, {m_intermediate}));
    QVERIFY(m_identities.Install(QStringLiteral("g-ec.pem"), ecLeaf, {m_intermediate}));
    // This anchor stays for the whole run; init() spares it by its file name, root.pem.
    QVERIFY(m_identities.Trust(m_root));
    // Installed only by the test that signs with it.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("one-day"), QStringLiteral("/CN=One-Day Installer"), &m_intermediate,
                                  CTestIdentities::kInstallerExtensions, &m_oneDayLeaf,
                                  CTestIdentities::Validity::OneDay));

    // A time-stamp authority on the loopback interface; nothing else is reached.
    for (const char* pszProxy : {"http_proxy", "HTTP_PROXY"})
        qunsetenv(pszProxy);
    // Started after the proxy variables are gone, since a proxy set in the environment could
    // divert requests meant for the loopback interface.
    QVERIFY(m_authority.Start(m_identities, m_sandbox.filePath(QStringLiteral("authority"))));

    // A vendor-like package, unsigned.
    m_qsFixture = m_sandbox.filePath(QStringLiteral("Orvex Editor.pkg"));
    // The file name contains a space on purpose of the fixture path alone: it is handed over as
    // one argument and never passes through a shell.
    QVERIFY(BuildFlatPackage(m_qsFixture, Edition::Editor));
}

void tst_signingtools::init()
{
    // Every test starts with the root CA as the only anchor.
    const QDir trusted(m_identities.IdentitiesFolder() + QStringLiteral("/trusted"));
    // genuinePackages() and the time-stamp tests add anchors and leave them behind. Without this
    // loop a row that expects an untrusted certificate would depend on which rows ran before it.
    for (const QString& qsName : trusted.entryList(QDir::Files))
        if (qsName != QLatin1String("root.pem"))
            QVERIFY(QFile::remove(trusted.filePath(qsName)));
    // The result is ignored because the file is normally not there.
    QFile::remove(m_identities.IdentitiesFolder() + QStringLiteral("/h-one-day.pem"));
}

// pkgutil --check-signature reads what Apple's productsign wrote.
void tst_signingtools::genuinePackages_data()
{
    QTest::addColumn<QString>("qsPackage");
    QTest::addColumn<bool>("bTrustAppleRoot");
    QTest::addColumn<QString>("qsStatus");
    QTest::addColumn<int>("nExitCode");
    QTest::addColumn<QString>("qsTimestamp");
    QTest::addColumn<int>("nChain");

    // An untrusted signature that verifies still exits with 0 and lists its chain, but its time
    // stamp is not reported: the authority's chain has no anchor either.
    QTest::newRow("valid, untrusted") << "goxar-valid.pkg" << false << "signed by untrusted certificate" << 0 << ""
                                      << 3;
    QTest::newRow("valid, its root trusted")
        << "goxar-valid.pkg" << true << kTrusted << 0 << "2024-01-03 15:48:26 +0000" << 3;
    // The root is trusted in this row and the next, so only the changed signature can explain the
    // result. Exit code 1 goes with an empty chain.
    QTest::newRow("RSA signature changed") << "goxar-bad_signature.pkg" << true << "invalid signature" << 1 << "" << 0;
    QTest::newRow("CMS signature changed")
        << "goxar-bad_x_signature.pkg" << true << "invalid signature" << 1 << "" << 0;
    QTest::newRow("unsigned") << "relic-dummy.pkg" << false << "no signature" << 1 << "" << 0;
}

void tst_signingtools::genuinePackages()
{
    QFETCH(QString, qsPackage);
    QFETCH(bool, bTrustAppleRoot);
    QFETCH(QString, qsStatus);
    QFETCH(int, nExitCode);
    QFETCH(QString, qsTimestamp);
    QFETCH(int, nChain);

    // The package's own root certificate, the last of its chain, made an anchor.
    if (bTrustAppleRoot) {
        // The root is read from goxar-valid.pkg whichever package the row names. Chains are stored
        // signer first, so the last certificate is the root. init() removes the file before the
        // next row.
        CXarReader reader;
        QVERIFY(reader.Open(RealPackage(QStringLiteral("goxar-valid.pkg"))));
        const QByteArray baRoot = reader.Signatures().first().certificates.last();
        QVERIFY(WriteFile(m_identities.IdentitiesFolder() + QStringLiteral("/trusted/apple-root.cer"), baRoot));
    }

    // Trust is read from the folder by the new process, so the anchor must have been written
    // before this call.
    const CommandResult result = CheckSignature(RealPackage(qsPackage));
    QCOMPARE(result.nExitCode, nExitCode);
    // The first line names the package and the second gives the status. Splitting by line lets
    // both be compared exactly, leading spaces included.
    const QStringList qslLines = QString::fromUtf8(result.baStdOut).split(QLatin1Char('\n'));
    QCOMPARE(qslLines.first(), QStringLiteral("Package \"%1\":").arg(qsPackage));
    QCOMPARE(qslLines.at(1), QStringLiteral("   Status: ") + qsStatus);
    const PackageSignature signature = PackageSignature::Parse(result.baStdOut);
    QCOMPARE(signature.qsTimestamp, qsTimestamp);
    QCOMPARE(signature.chain.size(), nChain);
    // Rows without a chain end here, because first() and last() must not be called on an empty
    // list.
    if (nChain == 0)
        return;
    QCOMPARE(ChainNames(signature), QStringList({"Developer ID Installer: Mac Admins Open Source (T4SK8ZXCXG)",
                                                 "Developer ID Certification Authority", "Apple Root CA"}));
    // Apple Root CA, as Apple publishes it; printed as macOS does, 22 pairs and 10.
    QCOMPARE(signature.chain.last().qsFingerprint,
             QStringLiteral("B0B1730ECBC7FF4505142C49F1295E6EDA6BCAED7E2C68C5BE91B5A11001F024"));
    QCOMPARE(signature.chain.last().qsExpires, QStringLiteral("2035-02-09 21:40:36 +0000"));
    QVERIFY(qslLines.contains(
        QStringLiteral("           B0 B1 73 0E CB C7 FF 45 05 14 2C 49 F1 29 5E 6E DA 6B CA ED 7E 2C")));
    QVERIFY(qslLines.contains(QStringLiteral("           68 C5 BE 91 B5 A1 10 01 F0 24")));
    // A separator stands between certificates and not after the last, so a chain of three has two
    // of them.
    QCOMPARE(qslLines.count(QStringLiteral("       ") + QString(72, QLatin1Char('-'))), 2);
}

// A package productsign signed is read by bsdtar, 7zz and our pkgutil --expand as its
// input was, and an independent check (python3 and the openssl command line) accepts
// both signatures with the identity's chain in them.
void tst_signingtools::signedPackageIsReadEverywhere_data()
{
    // An empty qsInput stands for the generated package. Its path is chosen in the test itself,
    // which keeps the table free of sandbox paths.
    QTest::addColumn<QString>("qsInput");
    QTest::addColumn<QString>("qsIdentity");
    QTest::addColumn<bool>("bPkcs12");

    QTest::newRow("vendor-like package, PEM with the chain") << QString() << kInstaller << false;
    QTest::newRow("vendor-like package, PKCS#12 with CA certificates")
        << QString() << QStringLiteral("PKCS12 Installer") << true;
    QTest::newRow("genuine unsigned package") << "relic-dummy.pkg" << kInstaller << false;
    QTest::newRow("genuine signed package: Apple's signature replaced") << "goxar-valid.pkg" << kInstaller << false;
}

void tst_signingtools::signedPackageIsReadEverywhere()
{
    QFETCH(QString, qsInput);
    QFETCH(QString, qsIdentity);
    QFETCH(bool, bPkcs12);
    const QString qsIn = qsInput.isEmpty() ? m_qsFixture : RealPackage(qsInput);
    const QString qsOut = m_sandbox.filePath(QStringLiteral("signed.pkg"));
    // All rows write to the same path, so what the previous row left must not be taken for this
    // row's output.
    QFile::remove(qsOut);

    const CommandResult sign = ProductSign(qsIdentity, qsIn, qsOut);
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());

    // The script gets only the root as a trusted certificate. The intermediate therefore has to
    // come from the package, or the signatures could not be verified.
    const CommandResult check = RunCaptured(QStringLiteral("python3"),
                                            {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOut, m_root.qsCert});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    const CTestIdentities::Cert& leaf = bPkcs12 ? m_pkcs12Leaf : m_leaf;
    // The exact list fixes the order, signer before issuer, and shows that the root is not
    // embedded: two certificate lines and then OK. Each signature's chain is the same for the PEM
    // and the PKCS#12 identity apart from the leaf.
    QCOMPARE(
        QString::fromUtf8(check.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({QStringLiteral("certificate ") + Sha256(m_identities.Der(leaf)),
                     QStringLiteral("certificate ") + Sha256(m_identities.Der(m_intermediate)), QStringLiteral("OK")}));

    const CommandResult bsdtarIn = RunCaptured(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), qsIn});
    const CommandResult bsdtarOut = RunCaptured(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), qsOut});
    QVERIFY2(bsdtarOut.bSuccess, bsdtarOut.baStdErr.constData());
    // The listing must match that of the input byte for byte, so signing may not add, drop or
    // reorder entries.
    QCOMPARE(bsdtarOut.baStdOut, bsdtarIn.baStdOut);
    // The t command makes 7zz read and test the contents, which goes further than a listing.
    const CommandResult sevenZip = RunCaptured(QStringLiteral("7zz"), {QStringLiteral("t"), qsOut});
    QVERIFY2(sevenZip.bSuccess && sevenZip.baStdOut.contains("Everything is Ok"), sevenZip.baStdOut.constData());
    QCOMPARE(Expanded(qsOut), Expanded(qsIn));

    const CommandResult status = CheckSignature(qsOut);
    QCOMPARE(status.nExitCode, 0);
    const PackageSignature signature = PackageSignature::Parse(status.baStdOut);
    QCOMPARE(signature.qsStatusText, kTrusted);
    // Three names, although the package carries two certificates: pkgutil completes the chain with
    // the root it finds in trusted/.
    QCOMPARE(ChainNames(signature),
             QStringList({qsIdentity, QStringLiteral("Example Installer CA"), QStringLiteral("Example Root CA")}));
    // No time-stamp option was given, so none may be reported, not even for the package that had
    // Apple's time stamp before.
    QCOMPARE(signature.qsTimestamp, QString());
}

void tst_signingtools::statuses_data()
{
    // qsIdentity also selects how the package is made: empty for an unsigned one, "broken" and
    // "malformed toc" for archives built by the fixture, and anything else as an identity to sign
    // with.
    QTest::addColumn<QString>("qsIdentity");
    // Names the part of a signed package in which a byte is changed. Empty leaves the package as
    // it was made.
    QTest::addColumn<QString>("qsDamage");
    QTest::addColumn<QString>("qsStatus");
    QTest::addColumn<int>("nExitCode");

    QTest::newRow("unsigned") << QString() << QString() << "no signature" << 1;
    QTest::newRow("malformed signature") << "broken" << QString() << "invalid signature" << 1;
    // The status says what is wrong, not that a checksum failed.
    QTest::newRow("table of contents that is not well-formed XML")
        << "malformed toc" << QString()
        << "package is invalid (the table of contents is not well-formed XML at line 1, column 17: Opening and "
           "ending tag mismatch)"
        << 1;
    QTest::newRow("self-signed, untrusted")
        << "Self-Signed Installer" << QString() << "signed by untrusted certificate" << 0;
    QTest::newRow("chain anchored in trusted/") << kInstaller << QString() << kTrusted << 0;
    // Expired, like untrusted, is a verdict on the certificate and not on the bytes, so the exit
    // code stays 0.
    QTest::newRow("intermediate expired")
        << "Installer Under Expired CA" << QString() << "signed by a certificate that has since expired" << 0;
    const QString qsInvalid = QStringLiteral("package is invalid (checksum did not verify)");
    // Damage to the table of contents and damage to its stored checksum give the same status,
    // since either side of the comparison may be the wrong one. Payload damage is reported this
    // way as well, whereas a changed signature is called invalid.
    QTest::newRow("byte changed in the table of contents") << kInstaller << "toc" << qsInvalid << 1;
    QTest::newRow("byte changed in the stored checksum") << kInstaller << "checksum" << qsInvalid << 1;
    QTest::newRow("byte changed in the RSA signature") << kInstaller << "rsa"
                                                       << "invalid signature" << 1;
    QTest::newRow("byte changed in the CMS signature") << kInstaller << "cms"
                                                       << "invalid signature" << 1;
    QTest::newRow("byte changed in the payload") << kInstaller << "payload" << qsInvalid << 1;
    // OpenSSL 3.0 leaks in CMS_verify on this one: the sanitizer suite sees it in pkgutil.
    QTest::newRow("digest algorithm of the CMS signature unknown") << kInstaller << "digest"
                                                                   << "invalid signature" << 1;
}

// Makes the package in one of four ways, damages it if the row asks for that, and checks the
// status line, the exit code, the chain and the error output together.
void tst_signingtools::statuses()
{
    QFETCH(QString, qsIdentity);
    QFETCH(QString, qsDamage);
    QFETCH(QString, qsStatus);
    QFETCH(int, nExitCode);
    const QString qsPackage = m_sandbox.filePath(QStringLiteral("status.pkg"));
    // The path is shared by all rows, so an older package must be gone before this row makes its
    // own.
    QFile::remove(qsPackage);

    if (qsIdentity.isEmpty()) {
        // What our pkgutil --flatten writes carries no signature.
        const QString qsTree = m_sandbox.filePath(QStringLiteral("status-tree"));
        // Starts from an empty tree, so that files of an earlier run cannot end up in the package.
        QDir(qsTree).removeRecursively();
        QVERIFY(QDir().mkpath(qsTree) && WriteTree(qsTree, ExpandedTree(Edition::Editor)));
        QVERIFY(RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--flatten"), qsTree, qsPackage})
                    .bSuccess);
    } else if (qsIdentity == QLatin1String("broken")) {
        XarOptions broken;
        // The archive is built by the fixture and not by productsign, which would only write a
        // proper signature.
        broken.bBrokenSignature = true;
        QVERIFY(WriteFile(qsPackage, XarArchive(FlatTree(Edition::Editor), broken)));
    } else if (qsIdentity == QLatin1String("malformed toc")) {
        // A zlib stream (qCompress without its length) whose checksum in the heap is right.
        XarOptions malformed;
        // The closing tag </tocx> takes up columns 11 to 17, after five characters each for <xar>
        // and <toc>. That gives the column 17 in the expected message, so changing this text means
        // changing the message too.
        const QByteArray baToc = "<xar><toc></tocx></xar>";
        // qCompress() puts four bytes of uncompressed length before the zlib stream, and mid(4)
        // drops them.
        malformed.baCompressedToc = qCompress(baToc).mid(4);
        // The true inflated size, 23 bytes, so that the XML is the only thing left to object to.
        malformed.nInflatedToc = quint64(baToc.size());
        QVERIFY(WriteFile(qsPackage, XarArchive(FlatTree(Edition::Editor), malformed)));
    } else {
        const CommandResult sign = ProductSign(qsIdentity, m_qsFixture, qsPackage);
        QVERIFY2(sign.bSuccess, sign.baStdErr.constData());
    }

    if (!qsDamage.isEmpty()) {
        QByteArray baPackage = ReadAll(qsPackage);
        // Taken from the undamaged bytes. The offsets below count from here, because the heap
        // begins with the 20-byte checksum, followed by 256 bytes of RSA signature and then the
        // CMS signature.
        const qint64 nHeap = HeapStart(baPackage);
        // Zero means that there is no byte to flip. The digest case relies on this, as it writes
        // its own change.
        qint64 nOffset = 0;
        if (qsDamage == QLatin1String("toc")) {
            // The middle of the compressed table of contents, which lies between 28 and nHeap.
            // With 1000 bytes of it, nHeap is 1028 and the offset 528, well inside at either end.
            nOffset = (28 + nHeap) / 2;
        } else if (qsDamage == QLatin1String("checksum")) {
            // The eighth of the 20 checksum bytes.
            nOffset = nHeap + 7;
        } else if (qsDamage == QLatin1String("rsa")) {
            // Skips the checksum and lands 100 bytes into the RSA signature, which ends at nHeap +
            // 276.
            nOffset = nHeap + 20 + 100;
        } else if (qsDamage == QLatin1String("cms")) {
            // The signature value ends the DER (SEQUENCE, two length bytes).
            const qint64 nCms = nHeap + 276;
            // Confirms the assumed layout before the length is read: 0x30 is a SEQUENCE and 0x82
            // announces two length bytes. With another key size the CMS signature would start
            // elsewhere and this would fail.
            QCOMPARE(baPackage.mid(int(nCms), 2), QByteArray("\x30\x82"));
            // The DER takes four bytes of header plus the length. For length bytes 0x0b 0xb8,
            // which is 3000, it is 3004 bytes long and the offset is nCms + 2994, the tenth byte
            // from its end. Anything in the room behind the DER is padding, so the end is worked
            // out from the length and not from the size of the room.
            nOffset =
                nCms + 4 + ((quint8(baPackage.at(int(nCms + 2))) << 8) | quint8(baPackage.at(int(nCms + 3)))) - 10;
        } else if (qsDamage == QLatin1String("digest")) {
            // The last byte of the first digest algorithm's identifier (SHA-1, 1.3.14.3.2.26),
            // in the signed data's list of them: 1.3.14.3.2.127 is no digest.
            const QByteArray baSha1 = QByteArrayLiteral("\x06\x05\x2b\x0e\x03\x02\x1a");
            // The search starts at the CMS signature, so that the same bytes appearing by chance
            // earlier in the file are not changed instead.
            const int nOid = baPackage.indexOf(baSha1, int(nHeap + 276));
            QVERIFY(nOid > 0);
            // The identifier is seven bytes long, so this is the byte at nOid + 6. One byte
            // replaces one byte, which keeps the DER lengths valid and leaves the algorithm as the
            // only thing that is wrong.
            baPackage[nOid + baSha1.size() - 1] = '\x7f';
            QVERIFY(WriteFile(qsPackage, baPackage));
        } else {
            CXarReader reader;
            QVERIFY(reader.Open(qsPackage));
            const XarEntry* pPayload = reader.Find(ComponentFolder(Edition::Editor) + QStringLiteral("/Payload"));
            QVERIFY(pPayload);
            // Entry offsets count from the start of the heap and not of the file, so nHeap is
            // added. Ten bytes further is inside the payload.
            nOffset = nHeap + qint64(pPayload->nOffset) + 10;
        }
        if (nOffset > 0)
            QVERIFY(WriteFile(qsPackage, Flipped(baPackage, nOffset)));
    }

    const CommandResult result = CheckSignature(qsPackage);
    // Section 1 is the second line of the output, the one with the status.
    QCOMPARE(QString::fromUtf8(result.baStdOut).section(QLatin1Char('\n'), 1, 1),
             QStringLiteral("   Status: ") + qsStatus);
    QCOMPARE(result.nExitCode, nExitCode);
    // The chain is listed only for a signature that verifies.
    QCOMPARE(PackageSignature::Parse(result.baStdOut).chain.isEmpty(), nExitCode != 0);
    // Only the stand-in's own lines: a leak report of the sanitizer build would add others
    // (its exit status is the same 1).
    for (const QString& qsLine : QString::fromUtf8(result.baStdErr).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(qsLine.startsWith(QLatin1String("pkgutil: ")), qPrintable(qsLine));
}

// Signing a signed package replaces its signatures; the content stays.
void tst_signingtools::resigningReplacesSignatures()
{
    const QString qsPackage = m_sandbox.filePath(QStringLiteral("resigned.pkg"));
    QFile::remove(qsPackage);
    QVERIFY(ProductSign(kInstaller, m_qsFixture, qsPackage).bSuccess);
    const QString qsPayload = ComponentFolder(Edition::Editor) + QStringLiteral("/Payload");
    CXarReader first;
    QVERIFY(first.Open(qsPackage));
    // Copied as a number before the package is signed again, because the file under this reader is
    // about to be replaced.
    const std::uint64_t nPayloadOffset = first.Find(qsPayload)->nOffset;
    // In place: the input is the output.
    const CommandResult again = ProductSign(QStringLiteral("PKCS12 Installer"), qsPackage, qsPackage);
    QVERIFY2(again.bSuccess, again.baStdErr.constData());

    // A second reader is needed, as the first one opened the earlier package.
    CXarReader reader;
    QVERIFY(reader.Open(qsPackage));
    // Two, not four: the RSA and the CMS signature of the second signing and nothing of the first.
    QCOMPARE(reader.Signatures().size(), 2);
    for (const XarSignature& signature : reader.Signatures())
        QCOMPARE(signature.certificates.first(), m_identities.Der(m_pkcs12Leaf));
    // Same key size, same room: the signatures took the place of the old ones.
    QCOMPARE(reader.Find(qsPayload)->nOffset, nPayloadOffset);
    const CommandResult check = RunCaptured(
        QStringLiteral("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsPackage, m_root.qsCert});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    // Compared with the unsigned fixture, so neither of the two signings may have touched the
    // content.
    QCOMPARE(Expanded(qsPackage), Expanded(m_qsFixture));
    // Looks for temporary files whose hidden names begin with that of the output. They must be
    // gone once the signing is over.
    QCOMPARE(QDir(m_sandbox.path()).entryList({QStringLiteral(".resigned*")}, QDir::Hidden | QDir::Files),
             QStringList());
}

// find-identity -p basic lists what can sign packages: in-date RSA identities whose key
// usage allows signatures, untrusted ones left out with -v, expired ones with their
// status; code-signing identities stay in -p codesigning.
void tst_signingtools::installerIdentities()
{
    const QString qsSecurity = StandInPath(QStringLiteral("security"));
    const CommandResult basic = RunCaptured(qsSecurity, {QStringLiteral("find-identity"), QStringLiteral("-v"),
                                                         QStringLiteral("-p"), QStringLiteral("basic")});
    QVERIFY2(basic.bSuccess, basic.baStdErr.constData());
    // Needs both streams, since the reasons for identities that cannot be used are looked up in
    // the result as well.
    const CSignIdentities installers = CSignIdentities::Parse(basic.baStdOut, basic.baStdErr);
    QStringList qslOffered;
    for (const CSignIdentities::Identity& identity : installers.Offered())
        qslOffered << identity.m_qsName;
    // An exact list: one more installed identity that can sign would break it, which is why tests
    // that install one also see to its removal.
    QCOMPARE(qslOffered, QStringList({kInstaller, QStringLiteral("PKCS12 Installer")}));
    const QStringList qslSkipped = installers.Skipped();
    // Three different reasons are expected below: an expired certificate, whether the leaf or its
    // issuer is the expired one, a missing anchor, and an unsuitable key.
    QVERIFY2(qslSkipped.contains(QStringLiteral("\"Installer Under Expired CA\": certificate expired")),
             qPrintable(qslSkipped.join(QLatin1Char('\n'))));
    QVERIFY(qslSkipped.contains(QStringLiteral("\"Expired Installer\": certificate expired")));
    QVERIFY(qslSkipped.contains(QStringLiteral("\"Self-Signed Installer\": certificate not trusted")));
    QVERIFY(qslSkipped.contains(QStringLiteral("\"EC Installer\": its key is not an RSA key, which package "
                                               "signatures need")));
    // Four and not two: besides the two that are offered, the two expired identities are still
    // listed with their status. The self-signed one is left out by -v.
    QVERIFY(basic.baStdOut.endsWith("     4 valid identities found\n"));
    QCOMPARE(installers.CountNamed(QStringLiteral("Profile Signer")), 0);

    const CommandResult code = RunCaptured(qsSecurity, {QStringLiteral("find-identity"), QStringLiteral("-v"),
                                                        QStringLiteral("-p"), QStringLiteral("codesigning")});
    QVERIFY2(code.bSuccess, code.baStdErr.constData());
    // The tool identifies a certificate by the SHA-1 of its DER form in upper-case hex.
    const QByteArray baSha1 =
        QCryptographicHash::hash(m_identities.Der(m_profileSigner), QCryptographicHash::Sha1).toHex().toUpper();
    // The whole output is compared, so no installer identity may slip into this list.
    QCOMPARE(code.baStdOut, "  1) " + baSha1 + " \"Profile Signer\"\n     1 valid identities found\n");
}

// A refused signing writes nothing, and says whether the input (or the output) was
// refused or the work failed, in its exit status.
void tst_signingtools::productsignRefuses_data()
{
    // The words IN, OUT, TEXT, MISSING, LINK and FIFO are placeholders. The test replaces them
    // with paths, which depend on the sandbox.
    QTest::addColumn<QStringList>("qslArguments");
    QTest::addColumn<int>("nStatus");
    QTest::addColumn<QString>("qsMessage");

    const QString qsOut = QStringLiteral("OUT");
    // An identity that cannot be used counts as failed work, while trouble with the input or
    // output path counts as refused input. The first three rows share one message because
    // productsign does not look among expired or code-signing identities.
    QTest::newRow("unknown identity") << QStringList{"--sign", "Nobody", "IN", qsOut} << kToolWorkFailed
                                      << "Could not find";
    QTest::newRow("expired identity") << QStringList{"--sign", "Expired Installer", "IN", qsOut} << kToolWorkFailed
                                      << "Could not find";
    QTest::newRow("code-signing identity")
        << QStringList{"--sign", "Profile Signer", "IN", qsOut} << kToolWorkFailed << "Could not find";
    QTest::newRow("not a package") << QStringList{"--sign", kInstaller, "TEXT", qsOut} << kToolInputRefused
                                   << "not a flat package";
    QTest::newRow("missing input") << QStringList{"--sign", kInstaller, "MISSING", qsOut} << kToolInputRefused
                                   << "Cannot open";
    QTest::newRow("named pipe as input") << QStringList{"--sign", kInstaller, "FIFO", qsOut} << kToolInputRefused
                                         << "is not a regular file";
    QTest::newRow("output a symbolic link to a file")
        << QStringList{"--sign", kInstaller, "IN", "LINK"} << kToolInputRefused
        << "is a symbolic link; refusing to replace it";
    QTest::newRow("output a named pipe") << QStringList{"--sign", kInstaller, "IN", "FIFO"} << kToolInputRefused
                                         << "is a named pipe; refusing to replace it";
    // With only three arguments left there is no output path, so the usage text is expected along
    // with the status for failed work.
    QTest::newRow("no output") << QStringList{"--sign", kInstaller, "IN"} << kToolWorkFailed << "usage";
}

void tst_signingtools::productsignRefuses()
{
    QFETCH(QStringList, qslArguments);
    QFETCH(int, nStatus);
    QFETCH(QString, qsMessage);
    const QString qsFolder = m_sandbox.filePath(QStringLiteral("refused"));
    // The folder is built anew for every row, so the comparison of its listing before and after
    // concerns this run alone.
    QDir(qsFolder).removeRecursively();
    QVERIFY(QDir().mkpath(qsFolder));
    QVERIFY(WriteFile(qsFolder + QStringLiteral("/text.txt"), "not a package\n"));
    // The link points at text.txt. Writing through it would change that file, and replacing it
    // would leave no link; both are checked at the end.
    QVERIFY(QFile::link(qsFolder + QStringLiteral("/text.txt"), qsFolder + QStringLiteral("/link.pkg")));
    QCOMPARE(::mkfifo(QFile::encodeName(qsFolder + QStringLiteral("/fifo.pkg")).constData(), 0600), 0);
    // QDir::System is needed to list the named pipe, and QDir::Hidden shows temporary files with a
    // leading dot.
    const QStringList qslBefore =
        QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // qslArguments is this row's own copy, so it can be changed in place. Only an argument equal
    // to a placeholder is replaced, and options and identity names pass through.
    for (QString& qsArgument : qslArguments) {
        if (qsArgument == QLatin1String("IN"))
            qsArgument = m_qsFixture;
        else if (qsArgument == QLatin1String("OUT"))
            qsArgument = qsFolder + QStringLiteral("/out.pkg");
        else if (qsArgument == QLatin1String("TEXT"))
            qsArgument = qsFolder + QStringLiteral("/text.txt");
        else if (qsArgument == QLatin1String("MISSING"))
            qsArgument = qsFolder + QStringLiteral("/missing.pkg");
        else if (qsArgument == QLatin1String("LINK"))
            qsArgument = qsFolder + QStringLiteral("/link.pkg");
        else if (qsArgument == QLatin1String("FIFO"))
            qsArgument = qsFolder + QStringLiteral("/fifo.pkg");
    }

    // A named pipe must be refused at once, not waited on.
    const CommandResult result = RunCapturedWithin(StandInPath(QStringLiteral("productsign")), qslArguments, 20000);
    // A positive exit code is accepted together with an error text, since refusing is what the
    // program should do here. An error without such a code, as when it could not be started, fails
    // the test.
    QVERIFY2(result.qsError.isEmpty() || result.nExitCode > 0, qPrintable(result.qsError));
    QCOMPARE(result.nExitCode, nStatus);
    QVERIFY2(result.baStdErr.contains(qsMessage.toUtf8()), result.baStdErr.constData());
    // Nothing is written, not even a temporary file, and what was there stays.
    QCOMPARE(QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             qslBefore);
    QCOMPARE(ReadAll(qsFolder + QStringLiteral("/text.txt")), QByteArray("not a package\n"));
    QVERIFY(QFileInfo(qsFolder + QStringLiteral("/link.pkg")).isSymLink());
}

// security cms -S includes the identity's chain, so the profile verifies against the
// root alone.
void tst_signingtools::profileSignatureCarriesChain()
{
    // Signed in place: the XML written here is replaced by a DER signature under the same name,
    // and the openssl commands below read that.
    const QString qsProfile = m_sandbox.filePath(QStringLiteral("Orvex PDF Editor.mobileconfig"));
    QVERIFY(
        WriteFile(qsProfile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n"));
    QVERIFY(CProfileGenerator::SignProfile(qsProfile, QStringLiteral("Profile Signer")));

    QByteArray baCerts;
    QVERIFY(m_identities.Openssl({QStringLiteral("pkcs7"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                  QStringLiteral("-in"), qsProfile, QStringLiteral("-print_certs"),
                                  QStringLiteral("-noout")},
                                 &baCerts));
    // The signer and the intermediate. The root is not included, as whoever verifies must already
    // have it.
    QCOMPARE(baCerts.count("subject="), 2);
    QVERIFY2(baCerts.contains("CN = Profile Signer") && baCerts.contains("CN = Example Installer CA"),
             baCerts.constData());
    // Only the root is supplied, so verification succeeds only if the intermediate is found in the
    // signature. The purpose is set to any because openssl cms otherwise expects an e-mail signing
    // certificate, and this one is for code signing.
    QVERIFY(m_identities.Openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-inform"),
                                  QStringLiteral("DER"), QStringLiteral("-in"), qsProfile, QStringLiteral("-CAfile"),
                                  m_root.qsCert, QStringLiteral("-purpose"), QStringLiteral("any"),
                                  QStringLiteral("-out"), m_sandbox.filePath(QStringLiteral("content.plist"))}));
}

// A chain long enough that the CMS signature outgrows the 9,216 bytes kept for it: six
// intermediates with the long names some organisations give their CAs. Its room grows,
// and the signed package verifies with the whole chain.
void tst_signingtools::longChainGrowsCmsRoom()
{
    // Each unit is 49 characters long, so six add 294 bytes to a name. Such names appear twelve
    // times in the chain, as subject or issuer, which is 3,528 bytes from the units alone.
    QString qsUnits;
    for (int i = 1; i <= 6; ++i)
        qsUnits += QStringLiteral("/OU=Deployment and Device Management Services, Unit %1").arg(i);
    QVector<CTestIdentities::Cert> chain; // the signer's issuer first
    CTestIdentities::Cert issuer = m_root;
    // Each CA is issued by the one before it, the first by the root. Prepending turns the order
    // round: after the loop the chain runs from CA 6, which issues the leaf, down to CA 1.
    for (int i = 1; i <= 6; ++i) {
        CTestIdentities::Cert ca;
        QVERIFY(m_identities.MakeCa(QStringLiteral("long-%1").arg(i),
                                    QStringLiteral("/CN=Long Chain CA %1").arg(i) + qsUnits +
                                        QStringLiteral("/O=Example Organisation With A Long Legal Name"),
                                    &issuer, &ca));
        chain.prepend(ca);
        issuer = ca;
    }
    CTestIdentities::Cert leaf;
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("long-leaf"), QStringLiteral("/CN=Long Chain Installer"), &issuer,
                                  CTestIdentities::kInstallerExtensions, &leaf));
    const QString qsIdentity = m_identities.IdentitiesFolder() + QStringLiteral("/h-long-chain.pem");
    QVERIFY(m_identities.Install(QStringLiteral("h-long-chain.pem"), leaf, chain));
    const QString qsOut = m_sandbox.filePath(QStringLiteral("long-chain.pkg"));
    QFile::remove(qsOut);
    const CommandResult sign = ProductSign(QStringLiteral("Long Chain Installer"), m_qsFixture, qsOut);
    // Removed before the result is looked at, because a failing QVERIFY leaves the function at
    // once and the identity would remain for later tests.
    QVERIFY(QFile::remove(qsIdentity));
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());

    CXarReader reader;
    QVERIFY(reader.Open(qsOut));
    QCOMPARE(reader.Signatures().size(), 2);
    // The RSA signature comes first and the CMS signature second; only the second carries the
    // certificates in its own DER.
    QCOMPARE(reader.Signatures().at(1).qsStyle, QStringLiteral("CMS"));
    QVERIFY2(reader.Signatures().at(1).nSize > 9216, qPrintable(QString::number(reader.Signatures().at(1).nSize)));

    const CommandResult check = RunCaptured(QStringLiteral("python3"),
                                            {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOut, m_root.qsCert});
    QVERIFY2(check.bSuccess && check.baStdOut.endsWith("OK\n"), check.baStdOut.constData());
    // Seven lines: the leaf and six intermediates.
    QCOMPARE(check.baStdOut.count("certificate "), 1 + chain.size());
    const CommandResult status = CheckSignature(qsOut);
    QCOMPARE(status.nExitCode, 0);
    const PackageSignature signature = PackageSignature::Parse(status.baStdOut);
    QCOMPARE(signature.qsStatusText, kTrusted);
    // Eight: the same seven and the root that pkgutil adds from trusted/.
    QCOMPARE(signature.chain.size(), 1 + chain.size() + 1);
    QCOMPARE(signature.chain.first().qsName, QStringLiteral("Long Chain Installer"));
    QCOMPARE(signature.chain.last().qsName, QStringLiteral("Example Root CA"));
}

// --timestamp=URL: the authority's token stamps the CMS signer's signature value, as
// openssl ts -verify finds it against the authority's root, and pkgutil trusts it. A
// token too long for the room kept for it gets a larger room.
void tst_signingtools::timestampedSignature_data()
{
    // The last part of the authority's URL, which selects the kind of reply.
    QTest::addColumn<QString>("qsAuthority");

    QTest::newRow("authority") << "good";
    QTest::newRow("token longer than the room kept for it") << "long-chain";
}

void tst_signingtools::timestampedSignature()
{
    QFETCH(QString, qsAuthority);
    // Needed for signing as well as for checking, since productsign refuses a token whose
    // authority has no trusted root. init() has removed this anchor, so every row adds it again.
    QVERIFY(m_identities.Trust(m_authority.Root()));
    const QString qsOut = m_sandbox.filePath(QStringLiteral("stamped.pkg"));
    QFile::remove(qsOut);
    // Request files pile up over all the tests, so only the growth of the list shows that this
    // signing asked the authority.
    const int nRequestsBefore = m_authority.RequestFiles().size();

    const CommandResult sign =
        ProductSign(kInstaller, m_qsFixture, qsOut, QStringLiteral("--timestamp=") + m_authority.Url(qsAuthority));
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());
    QVERIFY(sign.baStdOut.startsWith("productsign: using timestamp authority for signature\n"));

    // The extra argument, the authority's root, lets the script verify the token apart from the
    // signer's chain.
    const CommandResult check =
        RunCaptured(QStringLiteral("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOut, m_root.qsCert,
                                                m_authority.Root().qsCert});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    const QStringList qslCheck = QString::fromUtf8(check.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two certificates, the time, the imprint and a final line. The fixed positions below depend
    // on this count.
    QCOMPARE(qslCheck.size(), 5);
    QVERIFY2(qslCheck.at(2).startsWith(QLatin1String("timestamp ")), qPrintable(qslCheck.at(2)));
    // Drops the ten characters of the prefix "timestamp ". The imprint line has a prefix of eight,
    // and its hex is turned back into raw bytes.
    const QString qsTime = qslCheck.at(2).mid(10);
    const QByteArray baImprint = QByteArray::fromHex(qslCheck.at(3).mid(8).toLatin1());

    // The request: SHA-256 of the signature value, a nonce, the certificate asked for.
    const QStringList qslRequests = m_authority.RequestFiles();
    // Asks for at least one new request without fixing the number.
    QVERIFY(qslRequests.size() > nRequestsBefore);
    QByteArray baRequestText;
    QVERIFY(m_identities.Openssl({QStringLiteral("ts"), QStringLiteral("-query"), QStringLiteral("-in"),
                                  qslRequests.last(), QStringLiteral("-text")},
                                 &baRequestText));
    QVERIFY2(baRequestText.contains("Hash Algorithm: sha256") && baRequestText.contains("Nonce: 0x") &&
                 baRequestText.contains("Certificate required: yes"),
             baRequestText.constData());
    // The request is DER, which holds the hash as plain bytes, so a simple search shows that the
    // authority was asked about the same value the script found stamped.
    QVERIFY(ReadAll(qslRequests.last()).contains(baImprint));

    const CommandResult status = CheckSignature(qsOut);
    QCOMPARE(status.nExitCode, 0);
    const PackageSignature signature = PackageSignature::Parse(status.baStdOut);
    QCOMPARE(signature.qsStatusText, kTrusted);
    // pkgutil must print the very time the script read from the token.
    QCOMPARE(signature.qsTimestamp, qsTime);
}

// A certificate that has expired since the package was signed (a leaf valid for one day,
// checked two days later): a trusted time stamp keeps the signature trusted; without one,
// or with one whose authority is no longer trusted, it has expired.
void tst_signingtools::timestampOutlivesCertificate_data()
{
    QTest::addColumn<bool>("bTimestamp");
    QTest::addColumn<bool>("bAuthorityTrusted");
    QTest::addColumn<QString>("qsStatus");

    const QString qsExpired = QStringLiteral("signed by a certificate that has since expired");
    QTest::newRow("time stamp of a trusted authority") << true << true << kTrusted;
    QTest::newRow("no time stamp") << false << true << qsExpired;
    // The authority is trusted while signing and loses that trust afterwards, so the row differs
    // from the first only in how the stamp is judged later.
    QTest::newRow("time stamp of an authority no longer trusted") << true << false << qsExpired;
}

// Signs now, confirms that the result is trusted today, and then runs pkgutil under a clock set
// two days ahead. The first check matters: without it, an expired status later on could have had
// another cause.
void tst_signingtools::timestampOutlivesCertificate()
{
    QFETCH(bool, bTimestamp);
    QFETCH(bool, bAuthorityTrusted);
    QFETCH(QString, qsStatus);
    const QString qsFaketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    QVERIFY2(!qsFaketime.isEmpty(), "faketime is installed (scripts/setup)");
    // Installed here for this row only; init() takes it out before the next one.
    QVERIFY(m_identities.Install(QStringLiteral("h-one-day.pem"), m_oneDayLeaf, {m_intermediate}));
    QVERIFY(m_identities.Trust(m_authority.Root()));
    const QString qsOut = m_sandbox.filePath(QStringLiteral("one-day.pkg"));
    QFile::remove(qsOut);
    const CommandResult sign =
        ProductSign(QStringLiteral("One-Day Installer"), m_qsFixture, qsOut,
                    bTimestamp ? QStringLiteral("--timestamp=") + m_authority.Url(QStringLiteral("good"))
                               : QStringLiteral("--timestamp=none"));
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());
    const PackageSignature now = PackageSignature::Parse(CheckSignature(qsOut).baStdOut);
    QCOMPARE(now.qsStatusText, kTrusted);
    // Only now, because productsign would have refused to use an authority that is not trusted.
    if (!bAuthorityTrusted)
        QVERIFY(QFile::remove(m_identities.IdentitiesFolder() + QStringLiteral("/trusted/tsa-root.pem")));

    // libfaketime looks its functions up on their first call, which AddressSanitizer's
    // allocator would make from inside itself, to time the release of memory to the
    // system; without that release nothing calls the clock there. The check is bounded
    // by timeout(1) all the same.
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    // Starts from the full environment, so that XDG_DATA_HOME, set in initTestCase(), still leads
    // pkgutil to the identities.
    options.environment = QProcessEnvironment::systemEnvironment();
    // Appended to the options already set, separated by a colon, so those of the surrounding test
    // run stay in force.
    options.environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               options.environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":allocator_release_to_os_interval_ms=-1"));
    // timeout stands outside faketime, so its 120 seconds run on the real clock while pkgutil sees
    // the shifted one.
    const CommandResult later =
        RunCommand(QStringLiteral("timeout"),
                   {QStringLiteral("120"), qsFaketime, QStringLiteral("-f"), QStringLiteral("+2d"),
                    StandInPath(QStringLiteral("pkgutil")), QStringLiteral("--check-signature"), qsOut},
                   options);
    QCOMPARE(later.nExitCode, 0);
    const PackageSignature signature = PackageSignature::Parse(later.baStdOut);
    QCOMPARE(signature.qsStatusText, qsStatus);
    // The time is reported only when there is a stamp and its authority is trusted; a stamp that
    // does not count is not shown.
    QCOMPARE(signature.qsTimestamp.isEmpty(), !(bTimestamp && bAuthorityTrusted));
    // The shifted clock must not show in the reported time, which belongs to the token.
    if (!signature.qsTimestamp.isEmpty())
        QCOMPARE(signature.qsTimestamp, now.qsTimestamp);
    // Judged two days on: the leaf's expiry has passed.
    QVERIFY2(signature.chain.first().qsExpires <
                 QDateTime::currentDateTimeUtc().addDays(2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")),
             qPrintable(signature.chain.first().qsExpires));
}

// Any failure of the time stamp fails the signing with its reason, before anything is
// written: an earlier output keeps its bytes, and no temporary file stays.
void tst_signingtools::timestampFailureLeavesOutput_data()
{
    QTest::addColumn<QString>("qsOption");
    QTest::addColumn<bool>("bAuthorityTrusted");
    QTest::addColumn<QString>("qsMessage");

    // CLOSED and URL/ are placeholders, because neither the free port nor the authority's address
    // is known before the run.
    QTest::newRow("authority down") << "--timestamp=http://127.0.0.1:CLOSED/good" << true
                                    << "the connection was refused";
    QTest::newRow("request refused") << "--timestamp=URL/sha1-only" << true
                                     << "refused the time-stamp request: rejection: unrecognized or unsupported "
                                        "algorithm";
    QTest::newRow("reply to another nonce")
        << "--timestamp=URL/wrong-nonce" << true << "does not carry the request's nonce";
    QTest::newRow("HTTP error") << "--timestamp=URL/http-error" << true << "answered with an HTTP error (code=503";
    QTest::newRow("not a time-stamp reply")
        << "--timestamp=URL/not-a-reply" << true << "answered with something that is not DER";
    // This row takes at least the ten seconds named in its message.
    QTest::newRow("no answer") << "--timestamp=URL/silent" << true << "no answer within 10 s";
    QTest::newRow("usage not marked critical")
        << "--timestamp=URL/resigned/non-critical-eku" << true << "is not for time stamping";
    // The reply itself is good. What is missing is the anchor, which this row leaves out.
    QTest::newRow("authority not trusted")
        << "--timestamp=URL/good" << false << "does not chain to a trusted certificate";
    QTest::newRow("https") << "--timestamp=https://127.0.0.1:1/good" << true << "is not an http:// URL";
    QTest::newRow("no URL") << "--timestamp" << true << "--timestamp without a URL";
}

void tst_signingtools::timestampFailureLeavesOutput()
{
    QFETCH(QString, qsOption);
    QFETCH(bool, bAuthorityTrusted);
    QFETCH(QString, qsMessage);
    // Nothing has to be undone for the other case: init() has already removed the authority's
    // root.
    if (bAuthorityTrusted)
        QVERIFY(m_identities.Trust(m_authority.Root()));
    const QString qsFolder = m_sandbox.filePath(QStringLiteral("stamp-failed"));
    QDir(qsFolder).removeRecursively();
    QVERIFY(QDir().mkpath(qsFolder));
    const QString qsOut = qsFolder + QStringLiteral("/out.pkg");
    const QByteArray baEarlier = "an earlier output that a failed signing must leave as it was\n";
    // The earlier output makes a failure visible in two ways, by changed bytes or by a missing
    // file.
    QVERIFY(WriteFile(qsOut, baEarlier));
    // Asked for right before use, to keep the time short in which another program could take the
    // port.
    const quint16 nClosed = ClosedPort();
    QVERIFY(nClosed != 0);
    // The slash belongs to the placeholder, since Url() with an empty name ends in one. With port
    // 40123, CLOSED simply becomes 40123. replace() works in place, and rows without a placeholder
    // keep their option as written.
    qsOption.replace(QStringLiteral("URL/"), m_authority.Url(QString()))
        .replace(QStringLiteral("CLOSED"), QString::number(nClosed));

    const CommandResult result = ProductSign(kInstaller, m_qsFixture, qsOut, qsOption);
    QCOMPARE(result.nExitCode, 1);
    QVERIFY2(result.baStdErr.contains(qsMessage.toUtf8()), result.baStdErr.constData());
    QCOMPARE(ReadAll(qsOut), baEarlier);
    // The exact listing, hidden files included, shows that only the earlier output is in the
    // folder.
    QCOMPARE(QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.pkg")});
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_signingtools)
#include "tst_signingtools.moc"
