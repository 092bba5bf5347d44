// The command line as a pipeline runs it on settings kept in version control: profiles
// that build to the same bytes, diff, settings out of a customized package and the
// upgrade to a new vendor release, the conventions of --strict, --json, --progress and
// "-", identities named by their SHA-1, and the Munki pkginfo. What it writes is read
// back with python3 (plistlib, json, uuid, hashlib), openssl, bsdtar and GNU cpio.

#include "platform/CommandRunner.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

#include <unistd.h>

using FixtureEdition = PackageFixture::Edition;

namespace {

// Namespace the Python checks pass to uuid.uuid5 to work out expected payload UUIDs without asking
// the tool. The tests compare the results with what the tool wrote, so this value has to match the
// namespace the tool itself uses, or the derived-UUID rows fail.
const QString kNamespace = QStringLiteral("6952B651-0340-438E-A188-BCEF657AB0B8");
// Used both as the certificate subject, after "/CN=", and as the argument of --sign or the name
// quoted in messages. The two uses have to stay the same text, because the tests expect an
// identity to be found and reported by this name.
const QString kInstaller = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");
// Common name given to both code-signing certificates in signByHash, so that a lookup by name
// finds two of them and has to be refused.
const QString kCodeSigner = QStringLiteral("Example Profile Signer");

// What one run of the tool left behind. The two streams are kept apart because many tests check
// that a message goes to one of them and not to the other.
struct CliRun
{
    // Stays -1 for a run that did not start, which differs from the statuses the tests expect: 0
    // for success or no difference, 1 for failed work or found differences, 2 for bad input.
    int nStatus = -1;
    QByteArray baOut;
    QByteArray baErr;
};

// Without a display, and without a SOURCE_DATE_EPOCH of the caller's.
CliRun RunCli(const QStringList& qslArguments, const QStringList& qslEnvironment = QStringList())
{
    // The child starts from the test's own environment, so XDG_DATA_HOME reaches it and it can
    // find the identities that the tests install under IdentitiesFolder().
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removal comes before the insertions below, so a SOURCE_DATE_EPOCH that a test passes on
    // purpose survives while an inherited one does not.
    for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SOURCE_DATE_EPOCH"})
        environment.remove(QString::fromLatin1(pszName));
    // Splits at the first "=" and keeps later ones in the value: "SOURCE_DATE_EPOCH=1700000000"
    // gives that name and "1700000000", and "A=b=c" would give "A" and "b=c".
    for (const QString& qsAssignment : qslEnvironment)
        environment.insert(qsAssignment.section(QLatin1Char('='), 0, 0), qsAssignment.section(QLatin1Char('='), 1));
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    options.environment = environment;
    const CommandResult result = RunBounded(TestHelperPath(QStringLiteral("orvex-customize")), qslArguments, options);
    // The exit code is used just when the process started; otherwise -1 makes the comparison with
    // an expected status fail instead of passing on a leftover value.
    return CliRun{result.bStarted ? result.nExitCode : -1, result.baStdOut, result.baStdErr};
}

QString Program(const char* pszName)
{
    // Gives an empty string when the program is not on the PATH. initTestCase and
    // upgradeToNewVendorRelease rely on that to fail or skip with a readable reason.
    return QStandardPaths::findExecutable(QString::fromLatin1(pszName));
}

// Runs a python3 script, whose asserts are the check, on the arguments.
bool Python(const QString& qsScript, const QStringList& qslArguments, QByteArray* pbaOutput)
{
    // With -c, sys.argv[0] is "-c" itself, so the first entry of qslArguments is sys.argv[1] in
    // the script. Standard error is appended to the output because a failed assert prints its
    // traceback there, and callers pass this text to QVERIFY2 as the failure message.
    const CommandResult result =
        RunCaptured(Program("python3"), QStringList{QStringLiteral("-c"), qsScript} + qslArguments);
    *pbaOutput = result.baStdOut + result.baStdErr;
    // A false assert raises AssertionError, which ends python3 with a non-zero status, so success
    // here means that the script ran to its end.
    return result.bSuccess;
}

QStringList Lines(const QByteArray& baText)
{
    // Skipping empty parts drops the piece after the last newline, so "a\nb\n" gives two lines,
    // not three. Blank lines inside the text disappear too, which means the size counts lines with
    // content.
    return QString::fromUtf8(baText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Settings of the editor whose names its templates know.
EditorXmlData EditorSettings()
{
    // The base that Change() alters and that init() writes for each test. The expected values in
    // diff_data follow from what is set here, so a new value in this function usually needs new
    // expectations there.
    EditorXmlData data;
    // Differs from the default on purpose of the comparison: diff shows StartPage/Mode as 0 for
    // these settings and as 1 for the vendor package.
    data.m_bShowStartPage = false;
    data.m_bIManageUseOAuth2 = true;
    data.m_bSetAsDefaultViewer = true;
    // The list ends in a semicolon, which lets Change() append another plugin by plain
    // concatenation. A plugin named here counts as switched off in diff.
    data.m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumbering.dylib;");
    QDomDocument doc;
    // An XML document can have just one root, so the ribbon and the toolbar share a wrapper
    // element that is left behind when its two children are taken out below. The Hand control is
    // hidden in the ribbon yet present in the toolbar, which gives diff one entry to report for
    // each area.
    doc.setContent(QStringLiteral("<t><RibbonUI><Category Text=\"Ribbon_Page_Home\" Hidden=\"0\">"
                                  "<Panel Text=\"Ribbon_Panel_Home_Tools\" Hidden=\"0\">"
                                  "<Control Text=\"Ribbon_Action_Hand\" Hidden=\"1\"/></Panel></Category></RibbonUI>"
                                  "<QuickAccessBar><control action=\"Ribbon_Action_Hand\" page=\"Ribbon_Page_Home\""
                                  " group=\"Ribbon_Panel_Home_Tools\"/></QuickAccessBar></t>"));
    data.SetRibbonUI(doc.documentElement().firstChildElement(QStringLiteral("RibbonUI")));
    data.SetQuickAccessBar(doc.documentElement().firstChildElement(QStringLiteral("QuickAccessBar")));
    return data;
}

bool WriteSettings(const QString& qsPath, const EditorXmlData& data, bool bIsEditor = true)
{
    // The version is a fixed stamp unlike the one of the fixture packages. The row comparing a
    // customized package with its settings still expects no difference, so the version must not
    // count as a setting in diff.
    return CSettingsFile::WriteFile(
        CSettingsFile::Build(data, Edition::FromIsEditor(bIsEditor), QStringLiteral("2025.1.0")), qsPath);
}

// One change of the settings per page, as a row of the diff table names it.
void Change(const QString& qsChange, EditorXmlData* pData)
{
    // A null or unknown name matches no branch and leaves the data as it was. Rows without a
    // change depend on this, while a misspelt name in a row shows up as a missing difference and
    // status 0 instead of 1.
    if (qsChange == QLatin1String("start page")) {
        pData->m_bShowStartPage = true;
    } else if (qsChange == QLatin1String("plugin")) {
        // The list becomes "ovxBatesNumbering.dylib;ovxStamp.dylib;". The first plugin is off on
        // both sides, so just ovxStamp.dylib is expected to go from on to off.
        pData->m_qsUnloadPluginArray += QStringLiteral("ovxStamp.dylib;");
    } else if (qsChange == QLatin1String("ribbon")) {
        QDomDocument doc;
        // Replaces the whole ribbon with one that differs in two places: the Hand control goes
        // from Hidden 1 to 0, and a View panel that the base does not mention is hidden. An item
        // missing from the base counts as shown, hence the expected "shown|hidden" for that panel.
        doc.setContent(QStringLiteral("<RibbonUI><Category Text=\"Ribbon_Page_Home\" Hidden=\"0\">"
                                      "<Panel Text=\"Ribbon_Panel_Home_Tools\" Hidden=\"0\">"
                                      "<Control Text=\"Ribbon_Action_Hand\" Hidden=\"0\"/></Panel>"
                                      "<Panel Text=\"Ribbon_Panel_Home_View\" Hidden=\"1\"/></Category></RibbonUI>"));
        pData->SetRibbonUI(doc.documentElement());
    } else if (qsChange == QLatin1String("toolbar")) {
        QDomDocument doc;
        // Puts Select in front of Hand. Positions count from 1, so Hand moves from 1 to 2 and
        // Select goes from absent to 1. The page and group attributes of the base are left out
        // here, and their loss is not expected as a difference.
        doc.setContent(QStringLiteral("<QuickAccessBar><control action=\"Ribbon_Action_Select\"/>"
                                      "<control action=\"Ribbon_Action_Hand\"/></QuickAccessBar>"));
        pData->SetQuickAccessBar(doc.documentElement());
    } else if (qsChange == QLatin1String("login domains")) {
        // Mode "2" is what diff prints as deny, against allow for the untouched settings. The list
        // splits at the semicolon into two domains that are reported separately, so this one
        // change gives three differences.
        pData->m_qsLoginDomainMode = QStringLiteral("2");
        pData->m_qsLoginDomainList = QStringLiteral("@example.com;@example.org");
    } else if (qsChange == QLatin1String("default viewer")) {
        pData->m_bSetAsDefaultViewer = false;
    }
}

QString Sha1Fingerprint(CTestIdentities& identities, const CTestIdentities::Cert& cert)
{
    // openssl prints a label, an equals sign and colon-separated bytes, such as "sha1
    // Fingerprint=AB:CD:...". The code keeps what follows the "=", trims the newline and strips
    // the colons, which leaves 40 upper-case hex digits, the form the tool lists. A failed openssl
    // call leaves the result empty.
    QByteArray baOut;
    identities.Openssl({QStringLiteral("x509"), QStringLiteral("-in"), cert.qsCert, QStringLiteral("-noout"),
                        QStringLiteral("-fingerprint"), QStringLiteral("-sha1")},
                       &baOut);
    return QString::fromLatin1(baOut).section(QLatin1Char('='), 1).trimmed().remove(QLatin1Char(':')).toUpper();
}

} // namespace

// A test runs the real executable through RunCli, stores its standard output or output file in the
// temporary folder, and hands the paths to independent readers for checking. QtTest calls init()
// before and cleanup() after each test function, and for data-driven ones before and after each
// row, so a row starts with a new folder, vendor package and settings file. The installed
// identities live outside that folder and are the state shared between tests unless cleanup()
// removes them.
class tst_clipipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest pairs a slot with the one of the same name plus _data and runs the test once per row
    // that the latter adds. Column names and types have to match the QFETCH lines of the test.
    void profileBuildsGiveSameBytes_data();
    void profileBuildsGiveSameBytes();
    void profileFrame_data();
    void profileFrame();
    void diff_data();
    void diff();
    void settingsOutOfCustomizedPackage();
    void upgradeToNewVendorRelease();
    void jsonErrorObject_data();
    void jsonErrorObject();
    void strictRefusesWarnings_data();
    void strictRefusesWarnings();
    void strictTakesNotes();
    void progressWithoutTerminal();
    void standardOutput_data();
    void standardOutput();
    void signByHash();
    void identities();
    void identitiesFromMacosListings_data();
    void identitiesFromMacosListings();
    void pkginfo_data();
    void pkginfo();

private:
    // Needs m_pDir, so it is usable between the start of init() and the end of cleanup() and not
    // in initTestCase() or in the _data functions, which is why rows use placeholders such as
    // @DIR@ for paths.
    QString Path(const QString& qsName) const { return m_pDir->filePath(qsName); }
    QString IdentitiesFolder() const
    {
        // The tests install identities here and expect the executable to find them without being
        // told the path, so the folder below XDG_DATA_HOME has to be the one the tool reads.
        return QDir(qEnvironmentVariable("XDG_DATA_HOME"))
            .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities"));
    }
    // A customized package of the editor built from m_qsSettings, with a copy of the
    // settings file it carries; false when the build fails.
    bool BuildCustomized(const QString& qsOutput, const QString& qsCopy);

    // Owned by this object: made in init() and deleted in cleanup(), which also deletes the folder
    // on disk. A pointer allows a new folder for each row, since the test object itself lives for
    // the whole run.
    QTemporaryDir* m_pDir = nullptr;
    // Vendor package without settings of the tool, rebuilt by init(). A test may overwrite the
    // file in place, as pkginfo() does to change its Distribution.
    QString m_qsEditorPackage;
    // Holds EditorSettings() after init(). Tests that need other values write over this path
    // before they run the tool, because BuildCustomized() reads the file and takes no settings of
    // its own.
    QString m_qsSettings;
};

void tst_clipipeline::initTestCase()
{
    // A failure in initTestCase() keeps QtTest from running the test functions, so a missing
    // executable or reader is reported once here and not as a row of puzzling failures.
    QVERIFY2(QFileInfo(TestHelperPath(QStringLiteral("orvex-customize"))).isExecutable(), "orvex-customize is built");
    QVERIFY2(!Program("python3").isEmpty() && !Program("openssl").isEmpty(),
             "python3 and openssl are the independent readers (scripts/setup installs them)");
    // With an empty variable IdentitiesFolder() would resolve below the current working directory,
    // and cleanup() deletes that folder with everything in it.
    QVERIFY(!qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
    // Qt does not register resources by itself when they come out of a static library; this call
    // does it for the test process, which builds settings files directly and not just through the
    // executable.
    Q_INIT_RESOURCE(customizationtool);
}

void tst_clipipeline::init()
{
    // Has to come first, since the paths made below are resolved inside this folder.
    m_pDir = new QTemporaryDir();
    QVERIFY(m_pDir->isValid());
    // The file name contains a space, so the runs on this package also check that the path
    // survives being passed on to other programs.
    m_qsEditorPackage = Path(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsEditorPackage, FixtureEdition::Editor));
    // Written anew for each row, so a test that changed the settings has no effect on the next
    // one.
    m_qsSettings = Path(QStringLiteral("ProfStore.xml"));
    QVERIFY(WriteSettings(m_qsSettings, EditorSettings()));
}

void tst_clipipeline::cleanup()
{
    // Identities are outside the temporary folder and would outlast the test. A leftover would
    // appear in the exact list that identities() compares, or make a name ambiguous that another
    // test signs with.
    QDir(IdentitiesFolder()).removeRecursively();
    delete m_pDir;
    m_pDir = nullptr;
}

bool tst_clipipeline::BuildCustomized(const QString& qsOutput, const QString& qsCopy)
{
    // --save-settings makes the tool write a second copy of the settings file it puts into the
    // package. Callers compare against that copy and so need not unpack the result or guess the
    // version stamped in it.
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--quiet"), QStringLiteral("--settings"),
                               m_qsSettings, QStringLiteral("--save-settings"), qsCopy, m_qsEditorPackage, qsOutput});
    // Callers see just a bool, so the tool's own message is printed here; otherwise a failing
    // QVERIFY would not tell why the build failed.
    if (run.nStatus != 0)
        qWarning().noquote() << run.baErr;
    return run.nStatus == 0;
}

// Two builds of a profile from the same inputs give the same bytes, and the second
// leaves the file alone. The inner payload's UUID is the name-based UUID (version 5)
// of "IDENTIFIER/PAYLOADTYPE" under our namespace; so is the profile's own when nothing
// names it; without --identifier a settings file gives the edition's default, with a
// warning.
void tst_clipipeline::profileBuildsGiveSameBytes_data()
{
    QTest::addColumn<QString>("qsSource"); // "settings" or "profile" (a profile made from the settings first)
    QTest::addColumn<QStringList>("qslOptions");
    QTest::addColumn<QString>("qsIdentifier");
    QTest::addColumn<QString>("qsUuid"); // empty: derived from the identifier
    QTest::addColumn<bool>("bWarned");

    const QString qsUuid = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    // The UUID goes in as lower case while the expected value is upper case, so the row also
    // checks that the tool normalizes it. A given UUID applies to the profile alone; the inner
    // payload's UUID is still derived.
    QTest::newRow("identifier and UUID given")
        << "settings" << QStringList{"--identifier", "com.example.orvex", "--uuid", qsUuid.toLower()}
        << "com.example.orvex" << qsUuid << false;
    QTest::newRow("identifier given, UUID derived")
        << "settings" << QStringList{"--identifier", "com.example.orvex"} << "com.example.orvex" << QString() << false;
    // The expected warning has to contain the default identifier, since the check counts the
    // warnings that mention it and leaves others alone.
    QTest::newRow("nothing given: the edition's default")
        << "settings" << QStringList() << "com.orvex-software.Orvex.PDF.Editor.customization" << QString() << true;
    // No options are given, so both the identifier and the UUID of the result can come just from
    // the source profile, into which the test puts these same two values first.
    QTest::newRow("identity of the profile given as --settings")
        << "profile" << QStringList() << "com.example.from-profile" << qsUuid << false;
}

void tst_clipipeline::profileBuildsGiveSameBytes()
{
    QFETCH(QString, qsSource);
    QFETCH(QStringList, qslOptions);
    QFETCH(QString, qsIdentifier);
    QFETCH(QString, qsUuid);
    QFETCH(bool, bWarned);

    QString qsSettings = m_qsSettings;
    // In this case the row's identifier and UUID are input as well as expectation: they go into
    // the source profile here and have to come back out of the builds below, which do not name
    // them.
    if (qsSource == QLatin1String("profile")) {
        qsSettings = Path(QStringLiteral("Source.mobileconfig"));
        const CliRun source =
            RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                    QStringLiteral("--identifier"), qsIdentifier, QStringLiteral("--uuid"), qsUuid, qsSettings});
        QVERIFY2(source.nStatus == 0, source.baErr.constData());
    }
    // The three builds share one SOURCE_DATE_EPOCH, so a time that the tool takes from it cannot
    // make the files differ.
    const QStringList qslEnvironment{QStringLiteral("SOURCE_DATE_EPOCH=1700000000")};
    const QString qsFirst = Path(QStringLiteral("First.mobileconfig"));
    const QString qsSecond = Path(QStringLiteral("Second.mobileconfig"));
    const auto build = [&](const QString& qsOutput) {
        return RunCli(
            QStringList{QStringLiteral("profile"), QStringLiteral("--json"), QStringLiteral("--settings"), qsSettings} +
                qslOptions + QStringList{qsOutput},
            qslEnvironment);
    };
    // The order matters: First is created, Second is built to a different path for the byte
    // comparison, and then First is built again over a file that already holds the same content.
    // The last run is the one expected to report "changed": false.
    const CliRun first = build(qsFirst);
    QVERIFY2(first.nStatus == 0, first.baErr.constData());
    const CliRun second = build(qsSecond);
    const CliRun again = build(qsFirst);
    QVERIFY2(second.nStatus == 0 && again.nStatus == 0, second.baErr + again.baErr);
    // Compared after the repeated build, so it also shows that the third run left First with the
    // bytes it had.
    QCOMPARE(ReadAll(qsSecond), ReadAll(qsFirst));

    QVERIFY(WriteAll(Path(QStringLiteral("first.json")), first.baOut));
    QVERIFY(WriteAll(Path(QStringLiteral("again.json")), again.baOut));
    QByteArray baPython;
    // The arguments are the namespace, the profile, the identifier, the given UUID, yes or no for
    // the warning, and the two JSON files. For com.example.orvex the profile's UUID is derived
    // from "com.example.orvex/Configuration" and the payload's from the identifier, a slash and
    // its PayloadType. An empty given UUID is false in Python, so "given or v5(...)" falls back to
    // the derived one.
    QVERIFY2(Python(QStringLiteral(
                        "import json, plistlib, sys, uuid\n"
                        "ns = uuid.UUID(sys.argv[1])\n"
                        "path, identifier, given, warned = sys.argv[2:6]\n"
                        "p = plistlib.load(open(path, 'rb'))\n"
                        "c = p['PayloadContent'][0]\n"
                        "def v5(name): return str(uuid.uuid5(ns, name)).upper()\n"
                        "assert p['PayloadIdentifier'] == identifier, p['PayloadIdentifier']\n"
                        "assert c['PayloadUUID'] == v5(identifier + '/' + c['PayloadType']), c['PayloadUUID']\n"
                        "assert p['PayloadUUID'] == (given or v5(identifier + '/Configuration')), p['PayloadUUID']\n"
                        "a, b = (json.load(open(f)) for f in sys.argv[6:8])\n"
                        "assert a['changed'] is True and b['changed'] is False, (a, b)\n"
                        "assert (a['identifier'], a['uuid']) == (identifier, p['PayloadUUID']), a\n"
                        "named = [w for w in a['warnings'] if identifier in w]\n"
                        "assert len(named) == (1 if warned == 'yes' else 0), a['warnings']\n"),
                    {kNamespace, qsFirst, qsIdentifier, qsUuid, bWarned ? QStringLiteral("yes") : QStringLiteral("no"),
                     Path(QStringLiteral("first.json")), Path(QStringLiteral("again.json"))},
                    &baPython),
             baPython.constData());
}

// The profile's frame: as the window writes it without the options, the organisation's
// with them.
void tst_clipipeline::profileFrame_data()
{
    QTest::addColumn<QStringList>("qslOptions");
    QTest::addColumn<int>("nStatus");
    // Expected top-level values as Python literals; None: the key is absent.
    QTest::addColumn<QString>("qsExpected");

    // No description is listed here because the check script treats the row without options
    // separately and wants the edition's name in the default text.
    QTest::newRow("as the window writes it")
        << QStringList() << 0
        << "{'PayloadOrganization': 'Orvex Software Inc.', 'PayloadScope': None, 'PayloadRemovalDisallowed': None}";
    // The option list has seven entries, since --removal-disallowed takes no value. Its effect is
    // a real boolean True in the profile, not a number or a string.
    QTest::newRow("the organisation's frame")
        << QStringList{"--organization", "Example Org", "--description",       "Reader settings of Example Org",
                       "--scope",        "System",      "--removal-disallowed"}
        << 0
        << "{'PayloadOrganization': 'Example Org', 'PayloadDescription': 'Reader settings of Example Org', "
           "'PayloadScope': 'System', 'PayloadRemovalDisallowed': True}";
    QTest::newRow("user scope") << QStringList{"--scope", "User"} << 0
                                << "{'PayloadScope': 'User', 'PayloadRemovalDisallowed': None}";
    // Scope names are case-sensitive: System is accepted and system is refused as bad input. The
    // expected values stay empty because no profile is written.
    QTest::newRow("a scope macOS does not know") << QStringList{"--scope", "system"} << 2 << QString();
}

void tst_clipipeline::profileFrame()
{
    QFETCH(QStringList, qslOptions);
    QFETCH(int, nStatus);
    QFETCH(QString, qsExpected);

    const QString qsProfile = Path(QStringLiteral("Framed.mobileconfig"));
    const CliRun run = RunCli(QStringList{QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                                          QStringLiteral("--identifier"), QStringLiteral("com.example.orvex")} +
                              qslOptions + QStringList{qsProfile});
    QCOMPARE(run.nStatus, nStatus);
    // The message belongs to the one failing row there is. Another row with a non-zero status
    // would need its expected text passed in as a column.
    if (nStatus != 0) {
        QVERIFY2(run.baErr.contains("--scope is \"system\"; it must be System or User"), run.baErr.constData());
        QVERIFY(!QFileInfo::exists(qsProfile));
        return;
    }
    QByteArray baPython;
    // eval turns the row's text into a dict. An absent key gives None from p.get, so None in a row
    // means that the key must be missing. The types are compared as well because True == 1 in
    // Python and an integer would otherwise pass for a boolean. The last loop makes sure that the
    // frame's keys sit at the top level and were not copied into the inner payload.
    QVERIFY2(Python(QStringLiteral("import plistlib, sys\n"
                                   "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                   "for key, value in eval(sys.argv[2]).items():\n"
                                   "    assert p.get(key) == value and type(p.get(key)) is type(value), (key, p)\n"
                                   "assert 'Orvex PDF Editor' in p['PayloadDescription'] or sys.argv[3] != '0', p\n"
                                   "for key in ('PayloadScope', 'PayloadRemovalDisallowed', 'PayloadOrganization'):\n"
                                   "    assert key not in p['PayloadContent'][0], p['PayloadContent'][0]\n"),
                    {qsProfile, qsExpected, QString::number(qslOptions.size())}, &baPython),
             baPython.constData());
}

// diff compares what the tool would read from each side: every page's kind of change,
// any two kinds of file, and bad input.
void tst_clipipeline::diff_data()
{
    QTest::addColumn<QString>("qsA");
    QTest::addColumn<QString>("qsB");
    // The change made to the settings for @CHANGED@.
    QTest::addColumn<QString>("qsChange");
    QTest::addColumn<int>("nStatus");
    // "path|a|b" for --json, in order; or for status 2 the text the error names.
    QTest::addColumn<QStringList>("qslExpected");
    // The lines of the text output, when the row checks them.
    QTest::addColumn<QStringList>("qslText");

    // Placeholders: @SET@ the settings file, @CHANGED@ the settings with the row's change,
    // @PROFILE@ a profile of the settings, @OTHER@ the same profile under another
    // identifier, @CUSTOM@ the editor package customized with the settings, @NODUTI@ a
    // package carrying the settings whose install script neither runs duti nor sets the
    // iManage login method, @VENDOR@ the
    // vendor's package, @DEFAULTS@ a settings file of the defaults, @READER@ reader
    // settings, @BROKEN@ a malformed settings file.
    QTest::newRow("same settings file") << "@SET@"
                                        << "@SET@" << QString() << 0 << QStringList() << QStringList();
    // Status 1 means that differences were found, not that the run failed. The text form has a
    // heading per area and then indented lines with the value of the first file before that of the
    // second.
    QTest::newRow("preference value") << "@SET@"
                                      << "@CHANGED@"
                                      << "start page" << 1 << QStringList{"preferences/StartPage/Mode|0|1"}
                                      << QStringList{"Preferences", "  StartPage/Mode: \"0\" -> \"1\""};
    QTest::newRow("login domains and their mode")
        << "@SET@"
        << "@CHANGED@"
        << "login domains" << 1
        << QStringList{"loginDomains/@example.com|absent|listed", "loginDomains/@example.org|absent|listed",
                       "loginDomains/mode|allow|deny"}
        << QStringList{"Login domains", "  @example.com: \"absent\" -> \"listed\"",
                       "  @example.org: \"absent\" -> \"listed\"", "  mode: \"allow\" -> \"deny\""};
    QTest::newRow("plugin switched off") << "@SET@"
                                         << "@CHANGED@"
                                         << "plugin" << 1 << QStringList{"plugins/ovxStamp.dylib|on|off"}
                                         << QStringList{"Plugins", "  ovxStamp.dylib: \"on\" -> \"off\""};
    QTest::newRow("ribbon items shown and hidden")
        << "@SET@"
        << "@CHANGED@"
        << "ribbon" << 1
        << QStringList{"ribbon/Ribbon_Page_Home/Ribbon_Panel_Home_Tools/Ribbon_Action_Hand|hidden|shown",
                       "ribbon/Ribbon_Page_Home/Ribbon_Panel_Home_View|shown|hidden"}
        << QStringList();
    // Inserting one entry gives two differences, because an entry's position is its value and the
    // one behind it moves. The order is by name, not by position: Hand comes before Select
    // although Select is first in the toolbar.
    QTest::newRow("toolbar entry added before another")
        << "@SET@"
        << "@CHANGED@"
        << "toolbar" << 1
        << QStringList{"quickAccessBar/Ribbon_Action_Hand|1|2", "quickAccessBar/Ribbon_Action_Select|absent|1"}
        << QStringList{"Quick Access Toolbar", "  Ribbon_Action_Hand: \"1\" -> \"2\"",
                       "  Ribbon_Action_Select: \"absent\" -> \"1\""};
    QTest::newRow("default viewer") << "@SET@"
                                    << "@CHANGED@"
                                    << "default viewer" << 1 << QStringList{"installation/setAsDefaultViewer|yes|no"}
                                    << QStringList{"Installation Options", "  setAsDefaultViewer: \"yes\" -> \"no\""};
    // The settings in both profiles are the same, so just the identity differs. @UUID-A@ and
    // @UUID-B@ are not paths: they stay in the text until the Python check replaces them with the
    // UUIDs it computes.
    QTest::newRow("profiles under two identifiers")
        << "@PROFILE@"
        << "@OTHER@" << QString() << 1
        << QStringList{"profile/identifier|com.example.a|com.example.b", "profile/uuid|@UUID-A@|@UUID-B@"}
        << QStringList();
    // The settings file asks for the default viewer and the profile has no place for that option.
    // It is not counted as a difference, so the status is 0, and the end of diff() checks that
    // standard error mentions it.
    QTest::newRow("settings file and its profile") << "@SET@"
                                                   << "@PROFILE@" << QString() << 0 << QStringList() << QStringList();
    QTest::newRow("customized package and its settings") << "@CUSTOM@"
                                                         << "@SET@" << QString() << 0 << QStringList() << QStringList();
    // What the package does wins over what its ProfStore.xml says.
    QTest::newRow("package whose install script sets neither the viewer nor the login method")
        << "@NODUTI@"
        << "@SET@" << QString() << 1
        << QStringList{"preferences/iManage10loginMethod/UseOAuth2|0|1", "installation/setAsDefaultViewer|no|yes"}
        << QStringList();
    // For diff a package without settings counts as the defaults. The settings command and package
    // --settings treat the same package differently and refuse it as a source.
    QTest::newRow("vendor package and the defaults")
        << "@VENDOR@"
        << "@DEFAULTS@" << QString() << 0 << QStringList() << QStringList();
    // The five differences are the values in which EditorSettings() departs from the defaults. The
    // default viewer is not among them, so the two packages are expected to agree on it.
    QTest::newRow("vendor package and a customized one")
        << "@VENDOR@"
        << "@CUSTOM@" << QString() << 1
        << QStringList{"preferences/StartPage/Mode|1|0", "preferences/iManage10loginMethod/UseOAuth2|0|1",
                       "plugins/ovxBatesNumbering.dylib|on|off",
                       "ribbon/Ribbon_Page_Home/Ribbon_Panel_Home_Tools/Ribbon_Action_Hand|shown|hidden",
                       "quickAccessBar/Ribbon_Action_Hand|absent|1"}
        << QStringList();
    // Settings of different editions cannot be compared, so this is status 2 and not a long list
    // of differences. Both parts have to be in the message, which therefore names both editions.
    QTest::newRow("two editions") << "@SET@"
                                  << "@READER@" << QString() << 2
                                  << QStringList{"is for Orvex PDF Reader, but the settings file",
                                                 "is for Orvex PDF Editor"}
                                  << QStringList();
    QTest::newRow("missing file") << "@SET@"
                                  << "@DIR@/none.xml" << QString() << 2 << QStringList{"none.xml: no such file"}
                                  << QStringList();
    // The malformed file is given first, so the error has to name the file at fault and not the
    // good one beside it.
    QTest::newRow("malformed file") << "@BROKEN@"
                                    << "@SET@" << QString() << 2 << QStringList{"broken.xml"} << QStringList();
}

void tst_clipipeline::diff()
{
    QFETCH(QString, qsA);
    QFETCH(QString, qsB);
    QFETCH(QString, qsChange);
    QFETCH(int, nStatus);
    QFETCH(QStringList, qslExpected);
    QFETCH(QStringList, qslText);

    // For a row without a change this gives the same settings as the base, because Change()
    // ignores a null name.
    EditorXmlData changed = EditorSettings();
    Change(qsChange, &changed);
    QVERIFY(WriteSettings(Path(QStringLiteral("changed.xml")), changed));
    QVERIFY(WriteSettings(Path(QStringLiteral("defaults.xml")), EditorXmlData()));
    QVERIFY(WriteSettings(Path(QStringLiteral("reader.xml")), EditorXmlData(), false));
    // Neither of the two elements is closed, which makes the file malformed XML and not merely a
    // settings file with nothing in it.
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("broken.xml")), "<OrvexPDFEditor><Profstore>"));
    // Both profiles come from the same settings and differ in the identifier, com.example.a or
    // com.example.b. With no --uuid given, their UUIDs differ as well, being derived from it.
    for (const char* pszIdentifier : {"a", "b"}) {
        const CliRun profile =
            RunCli({QStringLiteral("profile"), QStringLiteral("--quiet"), QStringLiteral("--settings"), m_qsSettings,
                    QStringLiteral("--identifier"), QStringLiteral("com.example.") + QLatin1String(pszIdentifier),
                    Path(QStringLiteral("%1.mobileconfig").arg(QLatin1String(pszIdentifier)))});
        QVERIFY2(profile.nStatus == 0, profile.baErr.constData());
    }
    // Built just for the rows that name it on either side, since it takes another full run of the
    // tool. The test looks at the raw placeholders, so it has to stand before fill() replaces
    // them.
    if (qsA == QLatin1String("@CUSTOM@") || qsB == QLatin1String("@CUSTOM@"))
        QVERIFY(BuildCustomized(Path(QStringLiteral("Custom.pkg")), Path(QStringLiteral("copy.xml"))));
    // Looks at the first file alone, so a row with @NODUTI@ as the second one would need this
    // condition widened; without that the package would not exist.
    if (qsA == QLatin1String("@NODUTI@")) {
        PackageFixture::PackageOptions options;
        // Switches on the copying of the settings file and leaves the rest of the install script
        // as the vendor has it. The file inside says yes to the default viewer and 1 for UseOAuth2
        // while the script acts on neither, and diff is expected to report the script's side: no
        // and 0.
        options.baPostinstall = PackageFixture::DefaultPostinstall(FixtureEdition::Editor)
                                    .replace("editorXmlFileCopy=0", "editorXmlFileCopy=1");
        const QByteArray baSettings = CSettingsFile::Serialize(
            CSettingsFile::Build(EditorSettings(), Edition::Editor, QStringLiteral("2025.3.0.18450")));
        QVERIFY(PackageFixture::WriteFile(
            Path(QStringLiteral("NoDuti.pkg")),
            PackageFixture::XarArchive(PackageFixture::FlatTreeWithScripts(
                FixtureEdition::Editor,
                {{QStringLiteral("ProfStore.xml"), PackageFixture::TreeItem::Kind::File, 0644, baSettings}},
                options))));
    }
    // Takes its argument by value, so the replacements work on a copy and the row's text stays
    // intact. It leaves unknown placeholders alone, which is how the @UUID-…@ ones get through.
    const auto fill = [&](QString qsText) {
        return qsText.replace(QLatin1String("@SET@"), m_qsSettings)
            .replace(QLatin1String("@CHANGED@"), Path(QStringLiteral("changed.xml")))
            .replace(QLatin1String("@PROFILE@"), Path(QStringLiteral("a.mobileconfig")))
            .replace(QLatin1String("@OTHER@"), Path(QStringLiteral("b.mobileconfig")))
            .replace(QLatin1String("@CUSTOM@"), Path(QStringLiteral("Custom.pkg")))
            .replace(QLatin1String("@NODUTI@"), Path(QStringLiteral("NoDuti.pkg")))
            .replace(QLatin1String("@VENDOR@"), m_qsEditorPackage)
            .replace(QLatin1String("@DEFAULTS@"), Path(QStringLiteral("defaults.xml")))
            .replace(QLatin1String("@READER@"), Path(QStringLiteral("reader.xml")))
            .replace(QLatin1String("@BROKEN@"), Path(QStringLiteral("broken.xml")))
            .replace(QLatin1String("@DIR@"), m_pDir->path());
    };
    // From here on qsA and qsB are real paths. The comparisons at the end of the test are made
    // with paths too and would not match the placeholders.
    qsA = fill(qsA);
    qsB = fill(qsB);

    const CliRun json = RunCli({QStringLiteral("diff"), QStringLiteral("--json"), qsA, qsB});
    QCOMPARE(json.nStatus, nStatus);
    // Bad input ends the row here: one line on standard error with the expected parts, and an
    // error object on standard output. The text form is not run for these rows.
    if (nStatus == 2) {
        QCOMPARE(Lines(json.baErr).size(), 1);
        for (const QString& qsPart : qAsConst(qslExpected))
            QVERIFY2(json.baErr.contains(fill(qsPart).toUtf8()), json.baErr.constData());
        QVERIFY2(json.baOut.contains("\"error\"") && json.baOut.contains("\"exit\": 2"), json.baOut.constData());
        return;
    }
    // The UUIDs of the profiles, derived from their identifiers, are computed by python.
    QVERIFY(WriteAll(Path(QStringLiteral("diff.json")), json.baOut));
    QByteArray baPython;
    // The arguments after the namespace are the expected lines, and
    // "plugins/ovxStamp.dylib|on|off" splits into the path and the two values. The lists are
    // compared whole, so an extra, missing or reordered difference fails. With no expected lines
    // the list of differences has to be empty.
    QVERIFY2(Python(QStringLiteral("import json, sys, uuid\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "ns = uuid.UUID(sys.argv[2])\n"
                                   "b = str(uuid.uuid5(ns, 'com.example.b/Configuration')).upper()\n"
                                   "a = str(uuid.uuid5(ns, 'com.example.a/Configuration')).upper()\n"
                                   "expected = [line.replace('@UUID-A@', a).replace('@UUID-B@', b).split('|') "
                                   "for line in sys.argv[3:]]\n"
                                   "got = [[d['path'], d['a'], d['b']] for d in r['differences']]\n"
                                   "assert got == expected, (got, expected)\n"
                                   "assert r['edition'] == 'editor' and isinstance(r['warnings'], list), r\n"),
                    QStringList{Path(QStringLiteral("diff.json")), kNamespace} + qslExpected, &baPython),
             baPython.constData());

    // The second run goes without --json and has to end with the same status, so scripts can rely
    // on it in either form.
    const CliRun text = RunCli({QStringLiteral("diff"), qsA, qsB});
    QCOMPARE(text.nStatus, nStatus);
    if (nStatus == 0)
        QVERIFY2(text.baOut.isEmpty(), text.baOut.constData());
    // An empty list means that the row does not check the text, not that the text should be empty;
    // that is demanded by the check above and for status 0 alone.
    if (!qslText.isEmpty())
        QCOMPARE(Lines(text.baOut), qslText);
    // A profile carries no default viewer: that it is not compared is said.
    QCOMPARE(text.baErr.contains("carries no installation options"),
             qsB == Path(QStringLiteral("a.mobileconfig")) && qsA == m_qsSettings);
}

// settings --from a customized package writes the ProfStore.xml it carries; a vendor
// package carries none and is refused.
void tst_clipipeline::settingsOutOfCustomizedPackage()
{
    const QString qsCustom = Path(QStringLiteral("Custom.pkg"));
    const QString qsCopy = Path(QStringLiteral("copy.xml"));
    QVERIFY(BuildCustomized(qsCustom, qsCopy));

    const QString qsOut = Path(QStringLiteral("Out.xml"));
    const CliRun run = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsCustom, qsOut});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // Byte equality, so what comes out of the package is the file that went in, without a rewrite
    // that would show as a change under version control.
    QCOMPARE(ReadAll(qsOut), ReadAll(qsCopy));

    // A vendor package is bad input here, status 2, and the message begins with its path. The
    // check for the missing file shows that the refusal leaves no empty output behind.
    const CliRun vendor = RunCli(
        {QStringLiteral("settings"), QStringLiteral("--from"), m_qsEditorPackage, Path(QStringLiteral("Vendor.xml"))});
    QCOMPARE(vendor.nStatus, 2);
    QVERIFY2(vendor.baErr.contains(m_qsEditorPackage.toUtf8() + ": it carries no settings of this tool"),
             vendor.baErr.constData());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("Vendor.xml"))));
}

// package --settings OLD.pkg customizes a new vendor release as the old package was:
// the settings it carries and, from its install script, the default viewer and the
// iManage login method. The new release's version goes into the settings file.
void tst_clipipeline::upgradeToNewVendorRelease()
{
    const QString qsBsdtar = Program("bsdtar");
    const QString qsCpio = Program("cpio");
    // These two readers are needed by this test alone, so their absence skips it, unlike python3
    // and openssl, without which initTestCase() fails.
    if (qsBsdtar.isEmpty() || qsCpio.isEmpty())
        QSKIP("bsdtar and cpio are the independent readers (scripts/setup installs them)");
    EditorXmlData data = EditorSettings();
    // The opposite of what init() wrote, so the no has to travel from the old package to the new
    // one. Written before BuildCustomized(), which reads the file at m_qsSettings.
    data.m_bSetAsDefaultViewer = false;
    QVERIFY(WriteSettings(m_qsSettings, data));
    const QString qsOld = Path(QStringLiteral("Custom-2025.3.pkg"));
    QVERIFY(BuildCustomized(qsOld, Path(QStringLiteral("old.xml"))));

    PackageFixture::PackageOptions newRelease;
    // The new release is the same fixture with another version in its install script and nothing
    // else changed. The version 2025.4.0.18999 that the run has to report can therefore come just
    // from that script.
    newRelease.baPostinstall =
        PackageFixture::DefaultPostinstall(FixtureEdition::Editor).replace("2025.3.0.18450", "2025.4.0.18999");
    const QString qsVendorNew = Path(QStringLiteral("Vendor-2025.4.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(qsVendorNew, FixtureEdition::Editor, newRelease));
    const QString qsNew = Path(QStringLiteral("Custom-2025.4.pkg"));
    // The old package itself is given as --settings. No settings file is passed, so what reaches
    // the new package was read out of the old one.
    const CliRun run = RunCli(
        {QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"), qsOld, qsVendorNew, qsNew});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QVERIFY2(run.baOut.contains("\"version\": \"2025.4.0.18999\""), run.baOut.constData());

    // The settings file in the new package, read with bsdtar, python's gzip and GNU cpio,
    // is the old one with the new version.
    const QString qsExtract = Path(QStringLiteral("extract"));
    const QString qsScripts = Path(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(qsExtract) && QDir().mkpath(qsScripts));
    QVERIFY(RunCaptured(qsBsdtar, {QStringLiteral("-xf"), qsNew, QStringLiteral("-C"), qsExtract}).bSuccess);
    QByteArray baPython;
    // The package's Scripts entry is a gzip-compressed cpio archive. Python undoes the compression
    // and leaves a plain archive for cpio to unpack.
    QVERIFY2(Python(QStringLiteral("import gzip, sys\n"
                                   "open(sys.argv[2], 'wb').write(gzip.open(sys.argv[1]).read())\n"),
                    {qsExtract + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts"), Path(QStringLiteral("scripts.cpio"))},
                    &baPython),
             baPython.constData());
    // cpio extracts into its working directory, so it is started inside the scripts folder;
    // otherwise the files would land wherever the test was started.
    CommandOptions inScripts;
    inScripts.output = CommandOptions::Output::Capture;
    inScripts.qsWorkingDirectory = qsScripts;
    QVERIFY(RunBounded(qsCpio,
                       {QStringLiteral("-id"), QStringLiteral("--file=") + Path(QStringLiteral("scripts.cpio"))},
                       inScripts)
                .bSuccess);
    // Replacing the one version string in the old copy has to give the new file exactly. A setting
    // lost or rewritten during the upgrade would break the equality.
    QCOMPARE(ReadAll(qsScripts + QStringLiteral("/ProfStore.xml")),
             ReadAll(Path(QStringLiteral("old.xml"))).replace("2025.3.0.18450", "2025.4.0.18999"));
    const QByteArray baPostinstall = ReadAll(qsScripts + QStringLiteral("/postinstall"));
    // The script has to copy the settings file and leave the default viewer alone, the latter
    // because of the false set above. The iManage login method below was true in the settings and
    // appears as UseOAuth2:1.
    QVERIFY(baPostinstall.contains("editorXmlFileCopy=1") && baPostinstall.contains("setdefaultpdf=0"));
    QVERIFY(baPostinstall.contains("plistValue=\"iManage10/loginMethod/UseOAuth2:1;"));
    // The duti program has no task when the default viewer is not set, so the package is not
    // supposed to carry it.
    QVERIFY(!QFileInfo::exists(qsScripts + QStringLiteral("/duti")));

    // A vendor package is no settings source.
    const CliRun vendor = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsEditorPackage,
                                  qsVendorNew, Path(QStringLiteral("Refused.pkg"))});
    // Same refusal as for the settings command, again before an output exists.
    QCOMPARE(vendor.nStatus, 2);
    QVERIFY2(vendor.baErr.contains("it carries no settings of this tool"), vendor.baErr.constData());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("Refused.pkg"))));
}

// With --json a failure prints one object on standard output besides its line on
// standard error; its warnings list is always there.
void tst_clipipeline::jsonErrorObject_data()
{
    QTest::addColumn<QStringList>("qslArguments");
    QTest::addColumn<int>("nStatus");
    QTest::addColumn<QString>("qsFile"); // empty: null
    QTest::addColumn<QString>("qsReason");

    // --settings is the last argument, so there is nothing left to be its value. --json was read
    // before it, and the error still has to come as JSON.
    QTest::newRow("usage error") << QStringList{"profile", "--json", "--settings"} << 2 << QString()
                                 << "--settings needs a value (see orvex-customize profile --help)";
    // The first argument is taken as the command, so --json in that place is the unknown command.
    // The test still expects the JSON object on standard output, so the option has to be honoured
    // even when the parsing fails on it.
    QTest::newRow("unknown command") << QStringList{"--json", "build"} << 2 << QString()
                                     << "unknown command --json (see orvex-customize --help)";
    // When a file is at fault, it goes into "file" and the reason leaves the path out, so a script
    // can use the two separately.
    QTest::newRow("missing settings file")
        << QStringList{"settings", "--json", "--from", "@DIR@/none.xml", "@DIR@/out.xml"} << 2 << "@DIR@/none.xml"
        << "no such file";
    // Here "file" is null and the path is part of the reason, as it is a complaint about the
    // arguments and not about the content of a file.
    QTest::newRow("an output that is a folder") << QStringList{"settings", "--json", "--from", "@SET@", "@DIR@"} << 2
                                                << QString() << "@DIR@ is a folder; refusing to replace it";
    // The one row with status 1: the input is good and a step of the work fails. --via-pkgutil is
    // what brings the stub into play, and the stub's own words, "flatten failed", have to reach
    // the reason.
    QTest::newRow("the work fails") << QStringList{"package", "--json", "--via-pkgutil", "--settings",
                                                   "@SET@",   "@PKG@",  "@DIR@/o.pkg"}
                                    << 1 << "@DIR@/o.pkg"
                                    << "the package cannot be flattened: flatten failed";
}

void tst_clipipeline::jsonErrorObject()
{
    QFETCH(QStringList, qslArguments);
    QFETCH(int, nStatus);
    QFETCH(QString, qsFile);
    QFETCH(QString, qsReason);

    // A pkgutil that does all but flatten with ours.
    const QString qsStub = Path(QStringLiteral("pkgutil-stub"));
    QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\nif [ \"$1\" != --flatten ]; then exec \"" +
                                                  QFile::encodeName(StandInPath(QStringLiteral("pkgutil"))) +
                                                  "\" \"$@\"; fi\necho flatten failed >&2\nexit 1\n"));
    // The tool starts the stub as a program, so the owner needs the right to execute it.
    QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto fill = [&](QString qsText) {
        return qsText.replace(QLatin1String("@SET@"), m_qsSettings)
            .replace(QLatin1String("@PKG@"), m_qsEditorPackage)
            .replace(QLatin1String("@DIR@"), m_pDir->path());
    };
    for (QString& qsArgument : qslArguments)
        qsArgument = fill(qsArgument);
    // The variable points the tool at the stub. It is set for the rows that do not use pkgutil as
    // well, where it has no bearing on the result.
    const CliRun run = RunCli(qslArguments, {QStringLiteral("ORVEX_TOOL_PKGUTIL=") + qsStub});
    QCOMPARE(run.nStatus, nStatus);
    QCOMPARE(Lines(run.baErr).size(), 1);
    QVERIFY(WriteAll(Path(QStringLiteral("error.json")), run.baOut));
    QByteArray baPython;
    // Comparing the sorted keys makes the shape exact: a missing or additional key fails. An empty
    // qsFile becomes None through "or None", so the row demands null and not an empty string.
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert sorted(r) == ['error', 'warnings'], r\n"
                                   "e = r['error']\n"
                                   "assert sorted(e) == ['exit', 'file', 'reason'], e\n"
                                   "assert e['exit'] == int(sys.argv[2]), e\n"
                                   "assert e['file'] == (sys.argv[3] or None), e\n"
                                   "assert e['reason'] == sys.argv[4], e\n"
                                   "assert isinstance(r['warnings'], list), r\n"),
                    {Path(QStringLiteral("error.json")), QString::number(nStatus), fill(qsFile), fill(qsReason)},
                    &baPython),
             baPython.constData());
}

// --strict: a warning is bad input, told before anything is written.
void tst_clipipeline::strictRefusesWarnings_data()
{
    QTest::addColumn<QString>("qsCommand");

    QTest::newRow("package") << "package";
    QTest::newRow("profile") << "profile";
    QTest::newRow("settings") << "settings";
}

void tst_clipipeline::strictRefusesWarnings()
{
    QFETCH(QString, qsCommand);

    // A plugin name with a typo.
    EditorXmlData data = EditorSettings();
    // The name lacks the "e" of Numbering, so it is no plugin the tool knows. That gives a warning
    // and not an error, which is the case --strict has to turn into a refusal.
    data.m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumbring.dylib;");
    QVERIFY(WriteSettings(m_qsSettings, data));
    const QString qsOutput = Path(QStringLiteral("Out"));
    // The settings command takes its input with --from and the other two with --settings; the rest
    // of the run is the same for the three commands.
    QStringList qslArguments{
        qsCommand, QStringLiteral("--strict"), QStringLiteral("--json"),
        qsCommand == QLatin1String("settings") ? QStringLiteral("--from") : QStringLiteral("--settings"), m_qsSettings};
    if (qsCommand == QLatin1String("package"))
        qslArguments << m_qsEditorPackage;
    // Without an identifier the profile command warns about the default one as well, and that
    // warning could be the one --strict reports instead of the plugin's.
    if (qsCommand == QLatin1String("profile"))
        qslArguments << QStringLiteral("--identifier") << QStringLiteral("com.example.orvex");
    const CliRun strict = RunCli(qslArguments + QStringList{qsOutput});
    QCOMPARE(strict.nStatus, 2);
    QVERIFY(!QFileInfo::exists(qsOutput));
    // Entries with this prefix would be hidden work files next to the output. The Hidden filter is
    // needed because QDir leaves out names that begin with a dot by default.
    QVERIFY(QDir(m_pDir->path()).entryList({QStringLiteral(".orvex*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    QVERIFY(WriteAll(Path(QStringLiteral("strict.json")), strict.baOut));
    QByteArray baPython;
    // The error names the settings file, as that is where the typo is, and its reason repeats the
    // warning after "--strict: ". The warning is in the warnings list too, so a reader of the list
    // sees it whether or not the option was given.
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert r['error']['exit'] == 2 and r['error']['file'] == sys.argv[2], r\n"
                                   "assert r['error']['reason'].startswith('--strict: the plugin "
                                   "\"ovxBatesNumbring.dylib\"'), r\n"
                                   "assert any('ovxBatesNumbring.dylib' in w for w in r['warnings']), r\n"),
                    {Path(QStringLiteral("strict.json")), m_qsSettings}, &baPython),
             baPython.constData());

    // Without --strict the same run writes, with the warning.
    qslArguments.removeAll(QStringLiteral("--strict"));
    // The same arguments without --strict have to succeed. This shows that the refusal above came
    // from the option and not from some other flaw in the input.
    const CliRun lenient = RunCli(qslArguments + QStringList{qsOutput});
    QVERIFY2(lenient.nStatus == 0, lenient.baErr.constData());
    QVERIFY(lenient.baErr.contains("warning: the plugin \"ovxBatesNumbring.dylib\""));
    QVERIFY(QFileInfo::exists(qsOutput));
}

// A signature replaced as --sign asks is a note, which --strict lets pass; a signature
// lost is a warning, which it refuses.
void tst_clipipeline::strictTakesNotes()
{
    CTestIdentities identities;
    CTestIdentities::Cert root;
    CTestIdentities::Cert installer;
    QVERIFY(identities.Init(Path(QStringLiteral("material")), IdentitiesFolder()));
    // The null issuer makes this CA its own root, and the installer certificate is then issued by
    // it. Trusting the root below is what lets the tool accept the chain.
    QVERIFY(identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &root));
    QVERIFY(identities.MakeLeaf(QStringLiteral("installer"), QStringLiteral("/CN=") + kInstaller, &root,
                                CTestIdentities::kInstallerExtensions, &installer));
    QVERIFY(identities.Install(QStringLiteral("installer.pem"), installer));
    QVERIFY(identities.Trust(root));
    const QString qsVendor = Path(QStringLiteral("Signed Vendor.pkg"));
    const CommandResult sign = RunCaptured(StandInPath(QStringLiteral("productsign")),
                                           {QStringLiteral("--sign"), kInstaller, m_qsEditorPackage, qsVendor});
    QVERIFY2(sign.bSuccess, sign.baStdErr.constData());

    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    const CliRun signedAgain =
        RunCli({QStringLiteral("package"), QStringLiteral("--strict"), QStringLiteral("--settings"), m_qsSettings,
                QStringLiteral("--sign"), Sha1Fingerprint(identities, installer), qsVendor, qsOutput});
    QVERIFY2(signedAgain.nStatus == 0, signedAgain.baErr.constData());
    // The whole of standard error is compared, so the note has to be the only line there. It
    // quotes the identity's name although --sign was given a SHA-1.
    QCOMPARE(Lines(signedAgain.baErr),
             QStringList(QStringLiteral("orvex-customize: note: %1 is signed; its signature is replaced by one of "
                                        "\"%2\"")
                             .arg(qsVendor, kInstaller)));

    // The same input without --sign: nothing replaces the vendor's signature, the message becomes
    // a warning, and --strict refuses with status 2.
    const CliRun unsignedOutput =
        RunCli({QStringLiteral("package"), QStringLiteral("--strict"), QStringLiteral("--settings"), m_qsSettings,
                qsVendor, Path(QStringLiteral("Unsigned.pkg"))});
    QCOMPARE(unsignedOutput.nStatus, 2);
    QVERIFY2(unsignedOutput.baErr.contains("--strict: " + qsVendor.toUtf8() + " is signed; its signature is removed"),
             unsignedOutput.baErr.constData());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("Unsigned.pkg"))));
}

// --progress shows the steps on standard error when it is a pipe, as a CI log is;
// without it a pipe sees none of them.
void tst_clipipeline::progressWithoutTerminal()
{
    // A finished step is one line with its duration to two decimals, such as "orvex-customize:
    // expanding NAME ... 0.12 s". Anchoring both ends keeps other messages from being counted as
    // steps.
    const QRegularExpression step(
        QStringLiteral("^orvex-customize: (expanding|flattening) .* \\.\\.\\. \\d+\\.\\d\\d s$"));
    for (const bool bProgress : {true, false}) {
        QStringList qslArguments{QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                                 m_qsEditorPackage, Path(QStringLiteral("Custom.pkg"))};
        // Added behind the output path, so the run also shows that options are accepted after the
        // positional arguments.
        if (bProgress)
            qslArguments << QStringLiteral("--progress");
        const CliRun run = RunCli(qslArguments);
        QVERIFY2(run.nStatus == 0, run.baErr.constData());
        const QStringList qslSteps = Lines(run.baErr).filter(step);
        // Two steps are expected, one expanding and one flattening. The second round runs without
        // the option on the same input and has to give none, since standard error is a pipe in
        // both.
        QCOMPARE(qslSteps.size(), bProgress ? 2 : 0);
    }
}

// "-" as OUT writes the output, and nothing else, to standard output: the same bytes as
// a file. A path to standard output such as /dev/stdout is a path like any other, and no
// regular file.
void tst_clipipeline::standardOutput_data()
{
    QTest::addColumn<QString>("qsCommand");

    QTest::newRow("package") << "package";
    QTest::newRow("profile") << "profile";
    QTest::newRow("settings") << "settings";
}

void tst_clipipeline::standardOutput()
{
    QFETCH(QString, qsCommand);

    QStringList qslArguments{
        qsCommand, qsCommand == QLatin1String("settings") ? QStringLiteral("--from") : QStringLiteral("--settings"),
        m_qsSettings};
    if (qsCommand == QLatin1String("package"))
        qslArguments << m_qsEditorPackage;
    if (qsCommand == QLatin1String("profile"))
        qslArguments << QStringLiteral("--identifier") << QStringLiteral("com.example.orvex");
    // Used for the run to a file and the run to standard output, so the two can be compared byte
    // for byte even where the output holds a time.
    const QStringList qslEnvironment{QStringLiteral("SOURCE_DATE_EPOCH=1700000000")};
    const QString qsFile = Path(QStringLiteral("Out"));
    const CliRun file = RunCli(qslArguments + QStringList{QStringLiteral("--quiet"), qsFile}, qslEnvironment);
    QVERIFY2(file.nStatus == 0, file.baErr.constData());
    // The folder below the temporary directory that carries the user's numeric id in its name. The
    // test looks there for leftovers after the run with "-".
    const QString qsPrivate = QDir::tempPath() + QStringLiteral("/orvex-customization-") + QString::number(getuid());

    const CliRun out = RunCli(qslArguments + QStringList{QStringLiteral("-")}, qslEnvironment);
    QVERIFY2(out.nStatus == 0, out.baErr.constData());
    QVERIFY(!out.baOut.isEmpty());
    // Messages belong on standard error, so a single one on standard output would break this
    // equality. The run with "-" is made without --quiet, which leaves room for such a message.
    QCOMPARE(out.baOut, ReadAll(qsFile));
    // The package went through a folder of its own, which is gone.
    QCOMPARE(QDir(qsPrivate).entryList({QStringLiteral("stdout-*")}, QDir::AllEntries), QStringList());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("-"))));

    // A path to standard output, as /dev/stdout is: a link to /proc/self/fd/1. It is one of
    // our own, so that a fault that writes through it replaces nothing but it.
    const QString qsStdoutLink = Path(QStringLiteral("stdout"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/1"), qsStdoutLink));
    // Two refusals share the loop: an output path that is a link to standard output, and --json
    // together with "-", where the result object and the output would be mixed in one stream.
    for (const QStringList& qslRefused :
         {QStringList{qsStdoutLink}, QStringList{QStringLiteral("--json"), QStringLiteral("-")}}) {
        const CliRun refused = RunCli(qslArguments + qslRefused);
        QCOMPARE(refused.nStatus, 2);
        QCOMPARE(Lines(refused.baErr).size(), 1);
        QVERIFY2(refused.baErr.contains(qslRefused.contains(QStringLiteral("--json"))
                                            ? "--json and - as OUT both write to standard output"
                                            : qsStdoutLink.toUtf8() + " is a symbolic link; refusing to replace it"),
                 refused.baErr.constData());
        // The refusal has to come before output is written: neither the beginning of an XML file
        // nor "xar!", the first bytes of a package, may be in the stream. Other text is allowed,
        // because with --json an error object is printed.
        QVERIFY(!refused.baOut.contains("<?xml") && !refused.baOut.startsWith("xar!"));
    }
    // --save-settings exists for the package command alone. Its "-" is refused even though OUT is
    // a normal file here, so standard output stays reserved for OUT.
    if (qsCommand == QLatin1String("package")) {
        const CliRun copy = RunCli(qslArguments + QStringList{QStringLiteral("--save-settings"), QStringLiteral("-"),
                                                              Path(QStringLiteral("Other.pkg"))});
        QCOMPARE(copy.nStatus, 2);
        QVERIFY2(copy.baErr.contains("- (standard output) can only be OUT"), copy.baErr.constData());
    }
}

// --sign takes the SHA-1 that find-identity lists: of two identities of one name, the
// one given signs, a package through productsign and a profile through security cms
// -Z with its certificate's key identifier; the shared name is refused naming both.
void tst_clipipeline::signByHash()
{
    CTestIdentities identities;
    CTestIdentities::Cert root;
    CTestIdentities::Cert intermediate;
    CTestIdentities::Cert oldInstaller;
    CTestIdentities::Cert newInstaller;
    CTestIdentities::Cert oldSigner;
    CTestIdentities::Cert newSigner;
    QVERIFY(identities.Init(Path(QStringLiteral("material")), IdentitiesFolder()));
    QVERIFY(identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &root));
    QVERIFY(identities.MakeCa(QStringLiteral("intermediate"), QStringLiteral("/CN=Example Installer CA"), &root,
                              &intermediate));
    // Each pair holds a file name and the certificate to fill in. Both certificates get the same
    // common name from the same issuer, so just their fingerprints tell them apart. The
    // intermediate is installed with them because the chain to the trusted root runs through it.
    for (const auto& made : {qMakePair(QStringLiteral("installer-old"), &oldInstaller),
                             qMakePair(QStringLiteral("installer-new"), &newInstaller)}) {
        QVERIFY(identities.MakeLeaf(made.first, QStringLiteral("/CN=") + kInstaller, &intermediate,
                                    CTestIdentities::kInstallerExtensions, made.second));
        QVERIFY(identities.Install(made.first + QStringLiteral(".pem"), *made.second, {intermediate}));
    }
    // The code signers hang directly under the root, so no further certificate is installed with
    // them. Here too the two share one name.
    for (const auto& made :
         {qMakePair(QStringLiteral("signer-old"), &oldSigner), qMakePair(QStringLiteral("signer-new"), &newSigner)}) {
        QVERIFY(identities.MakeLeaf(made.first, QStringLiteral("/CN=") + kCodeSigner, &root,
                                    CTestIdentities::kCodeSigningExtensions, made.second));
        QVERIFY(identities.Install(made.first + QStringLiteral(".pem"), *made.second, {}));
    }
    QVERIFY(identities.Trust(root));
    const QString qsNewInstaller = Sha1Fingerprint(identities, newInstaller);
    const QString qsOldInstaller = Sha1Fingerprint(identities, oldInstaller);
    const QString qsNewSigner = Sha1Fingerprint(identities, newSigner);
    // Also catches a failed openssl call, which would leave an empty string; the later searches
    // for the fingerprint in the error text would pass on an empty one.
    QCOMPARE(qsNewInstaller.size(), 40);

    // By name: refused before anything is built, naming both SHA-1s.
    const QString qsPackage = Path(QStringLiteral("Signed.pkg"));
    const CliRun byName = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                                  QStringLiteral("--sign"), kInstaller, m_qsEditorPackage, qsPackage});
    QCOMPARE(byName.nStatus, 2);
    QVERIFY2(
        byName.baErr.contains(QStringLiteral("2 installer identities are named \"%1\"").arg(kInstaller).toUtf8()) &&
            byName.baErr.contains(qsNewInstaller.toUtf8()) && byName.baErr.contains(qsOldInstaller.toUtf8()),
        byName.baErr.constData());
    QVERIFY(!QFileInfo::exists(qsPackage));

    // By SHA-1, in lower case as well: the package carries the chosen certificate.
    const CliRun package =
        RunCli({QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"), m_qsSettings,
                QStringLiteral("--sign"), qsNewInstaller.toLower(), m_qsEditorPackage, qsPackage});
    // The fingerprint was given in lower case while the listing uses upper case, so the lookup has
    // to ignore case.
    QVERIFY2(package.nStatus == 0, package.baErr.constData());
    QByteArray baLeaf;
    // Reads the chosen certificate's SHA-256 independently of the tool. The JSON result shows its
    // chain with that digest, so a signature by the older certificate of the same name would be
    // noticed.
    QVERIFY(identities.Openssl({QStringLiteral("x509"), QStringLiteral("-in"), newInstaller.qsCert,
                                QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                               &baLeaf));
    const QString qsLeafSha256 =
        QString::fromLatin1(baLeaf).section(QLatin1Char('='), 1).trimmed().remove(QLatin1Char(':'));
    QVERIFY(WriteAll(Path(QStringLiteral("package.json")), package.baOut));
    QByteArray baPython;
    // The first entry of the chain is the signing certificate. The tool prints the digest with
    // spaces, which are taken out before the comparison with openssl's value, whose colons were
    // removed above.
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "s = json.load(open(sys.argv[1]))['signature']\n"
                                   "assert s['status'] == 'trusted', s\n"
                                   "assert s['chain'][0]['sha256'].replace(' ', '') == sys.argv[2], s\n"),
                    {Path(QStringLiteral("package.json")), qsLeafSha256}, &baPython),
             baPython.constData());

    // A profile by SHA-1: openssl finds the chosen certificate as its signer.
    const QString qsProfile = Path(QStringLiteral("Signed.mobileconfig"));
    const CliRun profileByName = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                                         QStringLiteral("--sign"), kCodeSigner, qsProfile});
    QCOMPARE(profileByName.nStatus, 2);
    QVERIFY2(profileByName.baErr.contains("2 code-signing identities are named"), profileByName.baErr.constData());
    const CliRun profile = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                                   QStringLiteral("--sign"), qsNewSigner, qsProfile});
    QVERIFY2(profile.nStatus == 0, profile.baErr.constData());
    const QString qsSignerOut = Path(QStringLiteral("signer.pem"));
    // The signature itself is checked, while -noverify leaves out the check of the certificate
    // chain, since openssl is not told about the test root. -signer writes the certificate that
    // signed to a file for the comparison below.
    QVERIFY(identities.Openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-noverify"),
                                QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), qsProfile,
                                QStringLiteral("-signer"), qsSignerOut, QStringLiteral("-out"),
                                Path(QStringLiteral("content.plist"))}));
    // Just the certificate path is filled in, because Sha1Fingerprint() reads nothing else of it.
    CTestIdentities::Cert signer{qsSignerOut, QString(), QString()};
    QCOMPARE(Sha1Fingerprint(identities, signer), qsNewSigner);
}

// identities lists both kinds with SHA-1, status and expiry as the certificates hold
// it (read here with openssl): valid, expired, untrusted.
void tst_clipipeline::identities()
{
    CTestIdentities identities;
    CTestIdentities::Cert root;
    CTestIdentities::Cert installer;
    CTestIdentities::Cert expired;
    CTestIdentities::Cert untrusted;
    QVERIFY(identities.Init(Path(QStringLiteral("material")), IdentitiesFolder()));
    QVERIFY(identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &root));
    QVERIFY(identities.MakeLeaf(QStringLiteral("installer"), QStringLiteral("/CN=") + kInstaller, &root,
                                CTestIdentities::kInstallerExtensions, &installer));
    // Issued by the trusted root, so the expiry is the one thing wrong with it and the status has
    // to be expired, not untrusted.
    QVERIFY(identities.MakeLeaf(QStringLiteral("expired"), QStringLiteral("/CN=Expired Signer"), &root,
                                CTestIdentities::kCodeSigningExtensions, &expired, CTestIdentities::Validity::Expired));
    // No issuer is given and the certificate is not passed to Trust(), so it leads to no trusted
    // root although its dates are in order.
    QVERIFY(identities.MakeLeaf(QStringLiteral("untrusted"), QStringLiteral("/CN=Untrusted Signer"), nullptr,
                                CTestIdentities::kCodeSigningExtensions, &untrusted));
    // The prefixes a, b and c follow the order of the expected list, which is compared in order.
    // One identity is stored as .p12 and two as .pem, so both formats are read.
    QVERIFY(identities.Install(QStringLiteral("a-installer.pem"), installer));
    QVERIFY(identities.Install(QStringLiteral("b-expired.p12"), expired));
    QVERIFY(identities.Install(QStringLiteral("c-untrusted.pem"), untrusted));
    QVERIFY(identities.Trust(root));

    const CliRun run = RunCli({QStringLiteral("identities"), QStringLiteral("--json")});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QStringList qslExpected;
    // A tuple holds the expected use, the certificate and the status. Installer certificates are
    // listed for packages and code-signing ones for profiles.
    for (const auto& entry : {std::make_tuple(QStringLiteral("package"), &installer, QStringLiteral("valid")),
                              std::make_tuple(QStringLiteral("profile"), &expired, QStringLiteral("expired")),
                              std::make_tuple(QStringLiteral("profile"), &untrusted, QStringLiteral("untrusted"))}) {
        QByteArray baEnd;
        QVERIFY(identities.Openssl({QStringLiteral("x509"), QStringLiteral("-in"), std::get<1>(entry)->qsCert,
                                    QStringLiteral("-noout"), QStringLiteral("-enddate")},
                                   &baEnd));
        // mid(4) drops the leading "/CN=" of the subject and leaves the bare name. The five fields
        // are joined with "|" so that one argument per identity reaches the Python script, which
        // splits it again.
        qslExpected << QStringList{std::get<0>(entry), Sha1Fingerprint(identities, *std::get<1>(entry)),
                                   std::get<1>(entry)->qsSubject.mid(4), std::get<2>(entry),
                                   QString::fromLatin1(baEnd).section(QLatin1Char('='), 1).trimmed()}
                           .join(QLatin1Char('|'));
    }
    QVERIFY(WriteAll(Path(QStringLiteral("identities.json")), run.baOut));
    QByteArray baPython;
    // openssl's date is rewritten in the tool's form: "Jun  1 12:00:00 2030 GMT" becomes
    // "2030-06-01 12:00:00 +0000". The lists are compared in order, and the warnings have to be
    // empty, so an expired or untrusted identity is just a status here.
    QVERIFY2(Python(QStringLiteral("import datetime, json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "got = [[i['use'], i['hash'], i['name'], i['status'], i['expires']] "
                                   "for i in r['identities']]\n"
                                   "expected = []\n"
                                   "for line in sys.argv[2:]:\n"
                                   "    use, sha1, name, status, end = line.split('|')\n"
                                   "    end = datetime.datetime.strptime(end, '%b %d %H:%M:%S %Y %Z')\n"
                                   "    expected.append([use, sha1, name, status, end.strftime('%Y-%m-%d %H:%M:%S "
                                   "+0000')])\n"
                                   "assert got == expected, (got, expected)\n"
                                   "assert r['warnings'] == [], r\n"),
                    QStringList{Path(QStringLiteral("identities.json"))} + qslExpected, &baPython),
             baPython.constData());
}

// What find-identity prints on macOS: statuses as the signing dialogs judge them;
// without -v only the first part of the listing counts. find-certificate of a stub
// fails, so the expiry is unknown, and a warning says so.
void tst_clipipeline::identitiesFromMacosListings_data()
{
    QTest::addColumn<QString>("qsFixture");
    QTest::addColumn<QStringList>("qslStatuses");

    // This listing repeats the valid identity in a second part. Expecting two statuses and not
    // three shows that the repetition is not counted.
    QTest::newRow("valid and untrusted, then the valid ones again")
        << "find-identity.txt" << QStringList{"valid", "untrusted"};
    QTest::newRow("valid, revoked") << "find-identity-v.txt" << QStringList{"valid", "revoked", "valid"};
    QTest::newRow("valid, expired") << "find-identity-v-expired.txt" << QStringList{"valid", "expired"};
}

void tst_clipipeline::identitiesFromMacosListings()
{
    QFETCH(QString, qsFixture);
    QFETCH(QStringList, qslStatuses);

    // Looks for the listing relative to the test's source or build folder and gives an empty
    // string when it is not found, which the next check reports.
    const QString qsListing = QFINDTESTDATA(QStringLiteral("../fixtures/macos/") + qsFixture);
    QVERIFY(!qsListing.isEmpty());
    const QString qsStub = Path(QStringLiteral("security-stub"));
    // The stub answers find-identity with the recorded listing whatever other arguments follow.
    // Another command gets one line on standard error and status 44, so no certificate can be
    // fetched and no expiry date read.
    QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\n[ \"$1\" = find-identity ] && exec cat '" +
                                                  QFile::encodeName(qsListing) +
                                                  "'\necho 'security: The specified item could not be found in the "
                                                  "keychain.' >&2\nexit 44\n"));
    QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const CliRun run = RunCli({QStringLiteral("identities"), QStringLiteral("--json")},
                              {QStringLiteral("ORVEX_TOOL_SECURITY=") + qsStub});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QVERIFY(WriteAll(Path(QStringLiteral("identities.json")), run.baOut));
    QByteArray baPython;
    // The stub gives the same listing whichever kind of identity is asked for, so packages and
    // profiles are expected to show the same statuses. Each identity has a 40-digit hash and a
    // null expiry, and there has to be at least one warning, each saying that something is not
    // known.
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "statuses = sys.argv[2:]\n"
                                   "for use in ('package', 'profile'):\n"
                                   "    got = [i for i in r['identities'] if i['use'] == use]\n"
                                   "    assert [i['status'] for i in got] == statuses, got\n"
                                   "    assert all(len(i['hash']) == 40 and i['expires'] is None for i in got), got\n"
                                   "assert r['warnings'] and all('is not known' in w for w in r['warnings']), r\n"),
                    QStringList{Path(QStringLiteral("identities.json"))} + qslStatuses, &baPython),
             baPython.constData());
}

// --pkginfo writes the pkginfo Munki imports the package with; plistlib reads every
// value back with its documented type.
void tst_clipipeline::pkginfo_data()
{
    QTest::addColumn<QString>("qsMinimumOs");

    QTest::newRow("the Distribution allows macOS 11.0 and later") << "11.0";
    // The null string leaves the Distribution as the fixture has it, and the key
    // minimum_os_version then has to be absent from the pkginfo, not empty.
    QTest::newRow("the Distribution allows every version") << QString();
}

void tst_clipipeline::pkginfo()
{
    QFETCH(QString, qsMinimumOs);

    PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor);
    // Items are taken by reference, so the edit reaches the tree that is archived below. The
    // version limit is put in front of the choices-outline element; were that text missing,
    // nothing would be inserted and the 11.0 row would fail.
    for (PackageFixture::TreeItem& item : tree) {
        if (item.qsPath == QLatin1String("Distribution") && !qsMinimumOs.isEmpty())
            item.baData.replace("<choices-outline>", "<allowed-os-versions><os-version min=\"" + qsMinimumOs.toUtf8() +
                                                         "\"/></allowed-os-versions>\n    <choices-outline>");
    }
    // Overwrites the package that init() built, so the run below reads the changed Distribution
    // under the same path.
    QVERIFY(PackageFixture::WriteFile(m_qsEditorPackage, PackageFixture::XarArchive(tree)));
    const QString qsOutput = Path(QStringLiteral("Orvex PDF Editor Custom.pkg"));
    const QString qsPkginfo = Path(QStringLiteral("Orvex PDF Editor Custom.plist"));
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"),
                               m_qsSettings, QStringLiteral("--pkginfo"), qsPkginfo, m_qsEditorPackage, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QVERIFY(run.baOut.contains(qsPkginfo.toUtf8()));
    QByteArray baPython;
    // The size is in whole kibibytes, rounded down: 300000 bytes give 292. After the description
    // is taken out, the two dicts have to be equal, so an additional key fails as well. Types are
    // compared separately because False == 0 in Python. The version has three parts, 2025.3.0,
    // without the build number that the install script carries.
    QVERIFY2(Python(QStringLiteral(
                        "import hashlib, os, plistlib, sys\n"
                        "pkginfo, package, identifier, minimum = sys.argv[1:5]\n"
                        "p = plistlib.load(open(pkginfo, 'rb'))\n"
                        "data = open(package, 'rb').read()\n"
                        "expected = {\n"
                        "    'name': 'OrvexPDFEditor', 'display_name': 'Orvex PDF Editor', 'version': '2025.3.0',\n"
                        "    'installer_item_location': os.path.basename(package),\n"
                        "    'installer_item_size': len(data) // 1024,\n"
                        "    'installer_item_hash': hashlib.sha256(data).hexdigest(),\n"
                        "    'receipts': [{'packageid': identifier, 'version': '2025.3.0'}],\n"
                        "    'unattended_install': False,\n"
                        "}\n"
                        "if minimum: expected['minimum_os_version'] = minimum\n"
                        "description = p.pop('description')\n"
                        "assert isinstance(description, str) and 'Orvex PDF Editor' in description, description\n"
                        "assert p == expected, (p, expected)\n"
                        "for key, value in expected.items():\n"
                        "    assert type(p[key]) is type(value), key\n"),
                    {qsPkginfo, qsOutput, PackageFixture::Identifier(FixtureEdition::Editor), qsMinimumOs}, &baPython),
             baPython.constData());

    // With - as OUT there is no file for the pkginfo to name.
    const CliRun refused = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                                   QStringLiteral("--pkginfo"), qsPkginfo, m_qsEditorPackage, QStringLiteral("-")});
    // installer_item_location and the hash describe a package file, and a stream has no name to
    // put there. Standard output has to stay empty, so the refusal comes before a byte of the
    // package is written.
    QCOMPARE(refused.nStatus, 2);
    QVERIFY(refused.baOut.isEmpty());
}

// Creates a QCoreApplication and no GUI application, so the test program itself needs no display
// either. The moc include below is required because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_clipipeline)
#include "tst_clipipeline.moc"
