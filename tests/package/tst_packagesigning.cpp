/*
 * Checks how the text of pkgutil --check-signature is read into a PackageSignature, and how
 * CPackageSigning signs a package in place and checks the result. The reading tests work on fixed
 * text, while the signing tests run command-line tools, some replaced by shell stubs through
 * ORVEX_TOOL_ variables. A chain of root, intermediate and installer certificate is made once,
 * from the top down because each needs its issuer. Before each row that chain is installed again
 * and a new package is built, and after it the tool variables are cleared, so rows do not depend
 * on each other.
 */
#include "package/CPackageSigning.h"
#include "package/PackageSignature.h"
#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same name is the signer in the sample text, the common name of the test certificate and the
// identity Sign() is asked for, so the three must stay equal.
const QString kInstaller = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");

// pkgutil --check-signature of a Developer ID package on a recent macOS.
const QByteArray kDeveloperId = "Package \"Example.pkg\":\n"
                                "   Status: signed by a developer certificate issued by Apple for distribution\n"
                                "   Notarization: trusted by the Apple notary service\n"
                                "   Signed with a trusted timestamp on: 2022-09-12 12:12:09 +0000\n"
                                "   Certificate Chain:\n"
                                "    1. Developer ID Installer: Example Org (ABCDE12345)\n"
                                "       Expires: 2027-06-20 13:15:02 +0000\n"
                                "       SHA256 Fingerprint:\n"
                                "           B8 67 9C 5B 91 E8 62 E4 A2 E6 EC 4C DE 0A 0B 18 7E 70 49 F5 39 5C\n"
                                "           6B 58 35 BF 9F 18 E4 DF A8 D5\n"
                                "       ------------------------------------------------------------------------\n"
                                "    2. Developer ID Certification Authority\n"
                                "       Expires: 2027-02-01 22:12:15 +0000\n"
                                "       SHA256 Fingerprint:\n"
                                "           7A FC 9D 01 A6 2F 03 A2 DE 96 37 93 6D 4A FE 68 09 0D 2D E1 8D 03\n"
                                "           F2 9C 88 CF B0 B1 BA 63 58 7F\n"
                                "       ------------------------------------------------------------------------\n"
                                "    3. Apple Root CA\n"
                                "       Expires: 2035-02-09 21:40:36 +0000\n"
                                "       SHA256 Fingerprint:\n"
                                "           B0 B1 73 0E CB C7 FF 45 05 14 2C 49 F1 29 5E 6E DA 6B CA ED 7E 2C\n"
                                "           68 C5 BE 91 B5 A1 10 01 F0 24\n"
                                "\n";

} // namespace

// Needed for the status column of the test data. It stands outside the unnamed namespace because
// the macro has to be used at global scope.
Q_DECLARE_METATYPE(PackageSignature::Status)

class tst_packagesigning : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, while init() and cleanup() run around every data row.
    void initTestCase();
    void init();
    void cleanup();

    void readsCheckSignatureOutput_data();
    void readsCheckSignatureOutput();
    void signReplacesOnlyVerifiedPackage_data();
    void signReplacesOnlyVerifiedPackage();
    void expiredCertificateAboveSignerVerifies();

private:
    // Gives the path of an executable shell script with this body, or an empty string when it
    // cannot be written or made executable.
    QString Stub(const QString& qsName, const QByteArray& baBody);

    // One folder serves all the tests, so what a row leaves in it is still there for the next
    // unless init() removes it.
    QTemporaryDir m_sandbox;
    CTestIdentities m_identities;
    // The certificates are kept as members so that init() can install them for each row without
    // making new keys.
    CTestIdentities::Cert m_root;
    CTestIdentities::Cert m_intermediate;
    CTestIdentities::Cert m_leaf;
    // Set by init(). Its folder holds nothing else at the start of a test, which the check for
    // leftovers relies on.
    QString m_qsPackage;
};

QString tst_packagesigning::Stub(const QString& qsName, const QByteArray& baBody)
{
    const QString qsPath = m_sandbox.filePath(qsName);
    // The permissions are set only after the write has succeeded, and execution is what lets the
    // stub be started as a tool.
    if (!PackageFixture::WriteFile(qsPath, "#!/bin/sh\n" + baBody + '\n') ||
        !QFile::setPermissions(qsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

void tst_packagesigning::initTestCase()
{
    QVERIFY(m_sandbox.isValid());
    const QString qsData = m_sandbox.filePath(QStringLiteral("data"));
    // Set before any identity is made, so that the lookup of identities goes to the sandbox and
    // not to the user's own data folder. The second path given to Init() below lies under this
    // folder and has to match the place where the tools look.
    qputenv("XDG_DATA_HOME", QFile::encodeName(qsData));
    QVERIFY(m_identities.Init(m_sandbox.filePath(QStringLiteral("material")),
                              qsData + QStringLiteral("/orvex-customization-tool/identities")));
    // The root has no issuer, hence the null pointer; the two certificates below it name theirs.
    QVERIFY(m_identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &m_root));
    QVERIFY(m_identities.MakeCa(QStringLiteral("intermediate"), QStringLiteral("/CN=Example Installer CA"), &m_root,
                                &m_intermediate));
    // The installer extensions mark the leaf as a certificate for signing packages, and its
    // subject is the name the signing test looks for.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("installer"), QStringLiteral("/CN=") + kInstaller, &m_intermediate,
                                  CTestIdentities::kInstallerExtensions, &m_leaf));
}

void tst_packagesigning::init()
{
    // The row with two identities of one name installs a second one. If it stayed, later rows
    // would find the name ambiguous too.
    QVERIFY(m_identities.Clear());
    // The intermediate is installed with the leaf and the root is trusted separately, so the full
    // chain comes together from both.
    QVERIFY(m_identities.Install(QStringLiteral("installer.pem"), m_leaf, {m_intermediate}));
    QVERIFY(m_identities.Trust(m_root));
    m_qsPackage = m_sandbox.filePath(QStringLiteral("out/Custom.pkg"));
    // Removes the package of the row before with anything beside it; the signing test expects
    // exactly one entry in this folder.
    QDir(m_sandbox.filePath(QStringLiteral("out"))).removeRecursively();
    QVERIFY(QDir().mkpath(m_sandbox.filePath(QStringLiteral("out"))));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsPackage, PackageFixture::Edition::Editor));
}

void tst_packagesigning::cleanup()
{
    // Clears what a row may have set, also when its test failed half-way; unsetting a variable
    // that is not set does no harm.
    qunsetenv("ORVEX_TOOL_PRODUCTSIGN");
    qunsetenv("ORVEX_TOOL_PKGUTIL");
}

// The shapes Apple's pkgutil prints on the systems the tool runs on.
void tst_packagesigning::readsCheckSignatureOutput_data()
{
    // A row without certificates has an empty chain, and then its fingerprint column is not
    // compared.
    QTest::addColumn<QByteArray>("baOutput");
    QTest::addColumn<PackageSignature::Status>("status");
    QTest::addColumn<QStringList>("qslChain");
    QTest::addColumn<QString>("qsFirstFingerprint");

    // The order is that of the output: the signer first, the root last.
    const QStringList qslAppleChain{"Developer ID Installer: Example Org (ABCDE12345)",
                                    "Developer ID Certification Authority", "Apple Root CA"};
    // The fingerprint spans two lines in the text, 22 and 10 bytes, and is expected as one run of
    // 64 hex digits without spaces.
    QTest::newRow("Developer ID, notarized, time-stamped")
        << kDeveloperId << PackageSignature::Status::Trusted << qslAppleChain
        << "B8679C5B91E862E4A2E6EC4CDE0A0B187E7049F5395C6B5835BF9F18E4DFA8D5";
    // The variants are copies of the sample changed by replace(), which does nothing when its text
    // is not found. A change to the wording or the indentation of the sample must therefore be
    // made here as well.
    QByteArray baOld = kDeveloperId;
    baOld.replace("signed by a developer certificate issued by Apple for distribution",
                  "signed by a certificate trusted by Mac OS X");
    // Only the signer's fingerprint becomes SHA-1: 20 bytes, so 40 digits, on the same line as a
    // label in other letter case. The certificates above keep SHA-256, so the check on the root's
    // fingerprint holds for this row too.
    baOld.replace("       SHA256 Fingerprint:\n"
                  "           B8 67 9C 5B 91 E8 62 E4 A2 E6 EC 4C DE 0A 0B 18 7E 70 49 F5 39 5C\n"
                  "           6B 58 35 BF 9F 18 E4 DF A8 D5\n",
                  "       SHA1 fingerprint: 01 23 45 67 89 AB CD EF 01 23 45 67 89 AB CD EF 01 23 45 67\n");
    QTest::newRow("older system, SHA-1 fingerprint")
        << baOld << PackageSignature::Status::Trusted << qslAppleChain << "0123456789ABCDEF0123456789ABCDEF01234567";
    QTest::newRow("no signature") << QByteArray("Package \"x.pkg\":\n   Status: no signature\n")
                                  << PackageSignature::Status::NoSignature << QStringList() << QString();
    // An untrusted signature still lists its certificates, so the chain and the fingerprint are
    // expected as in the trusted row.
    QByteArray baUntrusted = kDeveloperId;
    baUntrusted.replace("signed by a developer certificate issued by Apple for distribution",
                        "signed by untrusted certificate");
    QTest::newRow("untrusted") << baUntrusted << PackageSignature::Status::Untrusted << qslAppleChain
                               << "B8679C5B91E862E4A2E6EC4CDE0A0B187E7049F5395C6B5835BF9F18E4DFA8D5";
    // The expired status is one of its own and is not folded into the untrusted one.
    QByteArray baExpired = kDeveloperId;
    baExpired.replace("signed by a developer certificate issued by Apple for distribution",
                      "signed by a certificate that has since expired");
    QTest::newRow("expired") << baExpired << PackageSignature::Status::Expired << qslAppleChain
                             << "B8679C5B91E862E4A2E6EC4CDE0A0B187E7049F5395C6B5835BF9F18E4DFA8D5";
    QTest::newRow("invalid signature") << QByteArray("Package \"x.pkg\":\n   Status: invalid signature\n")
                                       << PackageSignature::Status::Invalid << QStringList() << QString();
    // This status line also has the word invalid in it but is about the package, so a search for
    // that word alone would mix it up with the row before.
    QTest::newRow("damaged package")
        << QByteArray("Package \"x.pkg\":\n   Status: package is invalid (checksum did not verify)\n")
        << PackageSignature::Status::Damaged << QStringList() << QString();
    // A status with unknown words, and a line that resembles a certificate entry but begins with
    // control bytes: neither may give a known status or a chain.
    QTest::newRow("not pkgutil's output") << QByteArray("Status: fine\n\x01\x02 1. x\n")
                                          << PackageSignature::Status::Unknown << QStringList() << QString();
}

void tst_packagesigning::readsCheckSignatureOutput()
{
    QFETCH(QByteArray, baOutput);
    QFETCH(PackageSignature::Status, status);
    QFETCH(QStringList, qslChain);
    QFETCH(QString, qsFirstFingerprint);

    const PackageSignature signature = PackageSignature::Parse(baOutput);
    QCOMPARE(signature.status, status);
    QStringList qslNames;
    for (const PackageSignature::Certificate& certificate : signature.chain)
        qslNames << certificate.qsName;
    QCOMPARE(qslNames, qslChain);
    // The checks below take the first and the last certificate, which an empty chain does not
    // have.
    if (qslChain.isEmpty())
        return;
    QCOMPARE(signature.chain.first().qsFingerprint, qsFirstFingerprint);
    // The remaining values are the same in every row with a chain, because the variants leave
    // those lines of the sample alone.
    QCOMPARE(signature.chain.first().qsExpires, QStringLiteral("2027-06-20 13:15:02 +0000"));
    QCOMPARE(signature.chain.last().qsFingerprint,
             QStringLiteral("B0B1730ECBC7FF4505142C49F1295E6EDA6BCAED7E2C68C5BE91B5A11001F024"));
    QCOMPARE(signature.qsTimestamp, QStringLiteral("2022-09-12 12:12:09 +0000"));
    QCOMPARE(signature.qsNotarization, QStringLiteral("trusted by the Apple notary service"));
}

// The package is replaced only by a signed copy that verifies; every failure leaves it
// as it was, with a reason, and no staging folder.
void tst_packagesigning::signReplacesOnlyVerifiedPackage_data()
{
    // qsReason is the start of the expected reason, with @SHA1@ in place of each hash that is not
    // known beforehand.
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("signed") << "signed" << true << QString();
    // The stub prints "productsign: error: no keychain", and the reason carries that text without
    // the program's name in front.
    QTest::newRow("productsign fails") << "failing productsign" << false
                                       << "the package cannot be signed: error: no keychain";
    QTest::newRow("the copy does not verify")
        << "unsigned copy" << false << "the signed package does not verify: no signature";
    QTest::newRow("pkgutil cannot run") << "no pkgutil" << false << "the program pkgutil is missing or cannot be run";
    // The name fits two certificates, so none is picked; the reason lists both hashes so that the
    // user can choose.
    QTest::newRow("two identities of the name")
        << "same name" << false
        << "2 installer identities are named \"" + kInstaller +
               "\" (SHA-1 @SHA1@, @SHA1@); name the one to sign with by its SHA-1";
    QTest::newRow("time stamp asked, none added")
        << "no time stamp" << false << "productsign signed the package without a time stamp";
}

void tst_packagesigning::signReplacesOnlyVerifiedPackage()
{
    QFETCH(QString, qsCase);
    QFETCH(bool, bOk);
    QFETCH(QString, qsReason);
    // The row "signed" matches none of these branches and runs with the tools and the identity as
    // init() left them.
    if (qsCase == QLatin1String("failing productsign")) {
        qputenv("ORVEX_TOOL_PRODUCTSIGN",
                QFile::encodeName(
                    Stub(QStringLiteral("productsign-fails"), "echo 'productsign: error: no keychain' >&2\nexit 1")));
    } else if (qsCase == QLatin1String("unsigned copy")) {
        // The arguments are --sign, the identity, the input and the output, so $3 is copied to $4.
        // The stub ends with success, which leaves it to the verification to find that the copy
        // has no signature.
        qputenv("ORVEX_TOOL_PRODUCTSIGN",
                QFile::encodeName(Stub(QStringLiteral("productsign-copies"), "cp \"$3\" \"$4\"")));
        // The copy of the vendor-like package would carry its malformed signature.
        QVERIFY(RunBounded(QStringLiteral("/bin/rm"), {m_qsPackage}).bSuccess);
        // The package is flattened again from an expanded tree, so that it has no signature at all
        // and the status read is "no signature" and not a fault in a signature.
        const QString qsTree = m_sandbox.filePath(QStringLiteral("tree"));
        QDir(qsTree).removeRecursively();
        QVERIFY(QDir().mkpath(qsTree) &&
                PackageFixture::WriteTree(qsTree, PackageFixture::ExpandedTree(PackageFixture::Edition::Editor)));
        QVERIFY(RunBounded(ToolPath(Tool::Pkgutil), {QStringLiteral("--flatten"), qsTree, m_qsPackage}).bSuccess);
    } else if (qsCase == QLatin1String("no pkgutil")) {
        // No file exists at this path, so the program cannot be started; that has to be told apart
        // from a signature that does not verify.
        qputenv("ORVEX_TOOL_PKGUTIL", QFile::encodeName(m_sandbox.filePath(QStringLiteral("missing"))));
    } else if (qsCase == QLatin1String("no time stamp")) {
        // Our productsign, with the time-stamp option dropped.
        qputenv(
            "ORVEX_TOOL_PRODUCTSIGN",
            QFile::encodeName(Stub(QStringLiteral("productsign-no-timestamp"),
                                   "for a; do shift; case \"$a\" in --timestamp*) ;; *) set -- \"$@\" \"$a\";; "
                                   "esac; done\nexec '" +
                                       QFile::encodeName(StandInPath(QStringLiteral("productsign"))) + "' \"$@\"")));
    } else if (qsCase == QLatin1String("same name")) {
        // As after a renewal, the second certificate has the same name and issuer but its own
        // hash, and both are installed at once.
        CTestIdentities::Cert renewed;
        QVERIFY(m_identities.MakeLeaf(QStringLiteral("renewed"), QStringLiteral("/CN=") + kInstaller, &m_intermediate,
                                      CTestIdentities::kInstallerExtensions, &renewed));
        QVERIFY(m_identities.Install(QStringLiteral("renewed.pem"), renewed, {m_intermediate}));
    }
    // Read after the branches above, since one of them replaces the package; this is the state
    // that a failure must leave.
    const QByteArray baBefore = ReadAll(m_qsPackage);

    PackageSignature signature;
    // The stub never asks the authority: nothing listens at its port.
    const PackageTimestamp timestamp{qsCase == QLatin1String("no time stamp"), QStringLiteral("http://127.0.0.1:9/")};
    // Just one row asks for a time stamp. Its stub drops the option before calling productsign, so
    // signing succeeds and the absent time stamp has to be noticed afterwards.
    const PackageBuildResult result = CPackageSigning::Sign(m_qsPackage, kInstaller, &signature, timestamp);
    QCOMPARE(result.bOk, bOk);
    // @SHA1@ stands for a hash of an identity made here.
    const QString qsPattern =
        QRegularExpression::escape(qsReason).replace(QStringLiteral("\\@SHA1\\@"), QStringLiteral("[0-9A-F]{40}"));
    // Escaping makes the brackets and dots of the reason literal but also puts a backslash before
    // each @, which is why the replacement looks for the escaped form. Each placeholder then
    // matches 40 hex digits, the length of a SHA-1.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1$").arg(qsPattern)).match(result.qsReason).hasMatch(),
             qPrintable(result.qsReason));
    // Hidden entries are listed too, so a staging folder whose name begins with a dot would be
    // noticed. This holds for success and failure alike.
    QCOMPARE(QDir(m_sandbox.filePath(QStringLiteral("out")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Custom.pkg")});
    if (!bOk) {
        QCOMPARE(ReadAll(m_qsPackage), baBefore);
        return;
    }
    QCOMPARE(signature.status, PackageSignature::Status::Trusted);
    // Leaf, intermediate and root: the chain reaches the trusted root, which was not installed
    // with the identity.
    QCOMPARE(signature.chain.size(), 3);
    QCOMPARE(signature.chain.first().qsName, kInstaller);
    PackageSignature checked;
    QString qsError;
    // Checks the file at its final path once more, so the result does not rest only on what Sign()
    // reported.
    QVERIFY(CPackageSigning::CheckSignature(m_qsPackage, &checked, &qsError));
    QCOMPARE(checked.qsStatusText, QStringLiteral("signed by a certificate trusted by the system"));
}

// A chain whose certificate above the signer has expired reads as a signature that
// verifies, with the status expired, as macOS reports it.
void tst_packagesigning::expiredCertificateAboveSignerVerifies()
{
    CTestIdentities::Cert expiredCa;
    CTestIdentities::Cert signer;
    // Only this certificate is expired; the trusted root issues it, and the signer below it is
    // made with the default validity.
    QVERIFY(m_identities.MakeCa(QStringLiteral("expired-ca"), QStringLiteral("/CN=Expired Installer CA"), &m_root,
                                &expiredCa, CTestIdentities::Validity::Expired));
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("under-expired"), QStringLiteral("/CN=Installer Under Expired CA"),
                                  &expiredCa, CTestIdentities::kInstallerExtensions, &signer));
    QVERIFY(m_identities.Install(QStringLiteral("under-expired.pem"), signer, {expiredCa}));
    // productsign is run directly and writes to a second file, so this test covers
    // CheckSignature() without the steps of Sign().
    const QString qsSigned = m_sandbox.filePath(QStringLiteral("out/Signed.pkg"));
    const CommandResult sign =
        RunCaptured(ToolPath(Tool::Productsign),
                    {QStringLiteral("--sign"), QStringLiteral("Installer Under Expired CA"), m_qsPackage, qsSigned});
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());

    PackageSignature signature;
    QString qsError;
    QVERIFY2(CPackageSigning::CheckSignature(qsSigned, &signature, &qsError), qPrintable(qsError));
    QCOMPARE(signature.status, PackageSignature::Status::Expired);
    QCOMPARE(signature.qsStatusText, QStringLiteral("signed by a certificate that has since expired"));
    // Verifies() is wider than the status Trusted: code that compares with Trusted alone would
    // turn this package down.
    QVERIFY(signature.Verifies());
    QStringList qslNames;
    for (const PackageSignature::Certificate& certificate : signature.chain)
        qslNames << certificate.qsName;
    QCOMPARE(qslNames, QStringList({"Installer Under Expired CA", "Expired Installer CA", "Example Root CA"}));
    // Index 1 is the certificate above the signer, so this past date is the one that gives the
    // whole signature its status.
    QCOMPARE(signature.chain.at(1).qsExpires, QStringLiteral("2020-06-01 00:00:00 +0000"));
}

QTEST_GUILESS_MAIN(tst_packagesigning)
#include "tst_packagesigning.moc"
