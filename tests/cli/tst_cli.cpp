// Runs the real orvex-customize, with no display, on fixture packages, settings files
// and profiles, and checks what it writes with independent readers.

#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "profile/ProfileTestHelpers.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "platform/CXarReader.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"
#include "support/TestTimestampAuthority.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using PackageFixture::Edition;

namespace {

const QByteArray kEpoch = "1700000000";
const QByteArray kEarlierOutput = "an earlier output that a failure must leave as it was\n";

struct CliRun
{
    int nStatus = -1;
    QByteArray baOut;
    QByteArray baErr;
};

// The command line runs as a pipeline runs it: without a display or a window system.
CliRun RunCli(const QStringList& qslArguments, const QStringList& qslEnvironment = QStringList())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SOURCE_DATE_EPOCH"})
        environment.remove(QString::fromLatin1(pszName));
    for (const QString& qsAssignment : qslEnvironment)
        environment.insert(qsAssignment.section(QLatin1Char('='), 0, 0), qsAssignment.section(QLatin1Char('='), 1));
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    options.environment = environment;
    const CommandResult result = RunCommand(TestHelperPath(QStringLiteral("orvex-customize")), qslArguments, options);
    return CliRun{result.bStarted ? result.nExitCode : -1, result.baStdOut, result.baStdErr};
}

CommandResult Run(const QString& qsProgram, const QStringList& qslArguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunCommand(qsProgram, qslArguments, options);
}

QString Program(const char* pszName)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(pszName));
}

// Runs a python3 script (its asserts are the check) on the arguments.
bool Python(const QString& qsScript, const QStringList& qslArguments, QByteArray* pbaOutput)
{
    const CommandResult result = Run(Program("python3"), QStringList{QStringLiteral("-c"), qsScript} + qslArguments);
    *pbaOutput = result.baStdOut + result.baStdErr;
    return result.bSuccess;
}

QStringList ErrorLines(const CliRun& run)
{
    return QString::fromUtf8(run.baErr).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Settings whose names are all in the editor's templates, with the edits that put
// more than ProfStore.xml into a package switched on.
EditorXmlData EditorSettings()
{
    EditorXmlData data;
    data.m_bShowStartPage = false;
    data.m_bIManageUseOAuth2 = true;
    data.m_bSetAsDefaultViewer = true;
    data.m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumbering.dylib;");
    QDomDocument doc;
    doc.setContent(QStringLiteral("<t><RibbonUI><Category Text=\"Ribbon_Page_Home\" Hidden=\"0\">"
                                  "<Panel Text=\"Ribbon_Panel_Home_Tools\" Hidden=\"0\">"
                                  "<Control Text=\"Ribbon_Action_Hand\" Hidden=\"1\"/></Panel></Category></RibbonUI>"
                                  "<QuickAccessBar><control action=\"Ribbon_Action_Hand\" page=\"Ribbon_Page_Home\""
                                  " group=\"Ribbon_Panel_Home_Tools\"/></QuickAccessBar></t>"));
    data.SetRibbonUI(doc.documentElement().firstChildElement(QStringLiteral("RibbonUI")));
    data.SetQuickAccessBar(doc.documentElement().firstChildElement(QStringLiteral("QuickAccessBar")));
    return data;
}

bool WriteSettings(const QString& qsPath, const EditorXmlData& data, bool bIsEditor)
{
    return CSettingsFile::WriteFile(CSettingsFile::Build(data, bIsEditor, QStringLiteral("2025.1.0")), qsPath);
}

// The editor package with one change to its table of contents or entries.
QByteArray EditorPackage(const PackageFixture::Tree& extra, const PackageFixture::XarOptions& options = {})
{
    return PackageFixture::XarArchive(PackageFixture::FlatTree(Edition::Editor) + extra, options);
}

// A pkgutil that expands with ours and fails to flatten, talking on both streams.
QString FailingFlattenStub(const QString& qsFolder)
{
    const QString qsPath = qsFolder + QStringLiteral("/pkgutil-stub");
    const QByteArray baScript = "#!/bin/sh\nif [ \"$1\" = --expand ]; then exec \"" +
                                QFile::encodeName(StandInDirectory() + QStringLiteral("/pkgutil")) +
                                "\" \"$@\"; fi\necho noise on stdout\necho flatten failed >&2\nexit 1\n";
    if (!PackageFixture::WriteFile(qsPath, baScript) ||
        !QFile::setPermissions(qsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

} // namespace

class tst_cli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linksNoWidgetLibrary();
    void usage_data();
    void usage();
    void packageIsReadByIndependentReaders();
    void sourceDateEpochGivesSameBytes();
    void progressOnlyOnTerminal();
    void failureLeavesOutput_data();
    void failureLeavesOutput();
    void profileAndSettingsRoundTrip();
    void signedProfile();
    void unknownNamesAreWarnings();
    void signedPackage();
    void signingRefused_data();
    void signingRefused();
    void timestampedPackage_data();
    void timestampedPackage();
    void inspectGenuinePackages_data();
    void inspectGenuinePackages();

private:
    QString Path(const QString& qsName) const { return m_pDir->filePath(qsName); }

    // A time-stamp authority on the loopback interface, for the whole test.
    QTemporaryDir m_authorityDir;
    CTestIdentities m_authorityIdentities;
    CTestTimestampAuthority m_authority;

    QTemporaryDir* m_pDir = nullptr;
    QString m_qsEditorPackage;
    QString m_qsSettings;
};

void tst_cli::initTestCase()
{
    QVERIFY2(QFileInfo(TestHelperPath(QStringLiteral("orvex-customize"))).isExecutable(), "orvex-customize is built");
    Q_INIT_RESOURCE(customizationtool);
    for (const char* pszProxy : {"http_proxy", "HTTP_PROXY"})
        qunsetenv(pszProxy);
    QVERIFY(m_authorityDir.isValid());
    QVERIFY(m_authorityIdentities.Init(m_authorityDir.filePath(QStringLiteral("material")),
                                       m_authorityDir.filePath(QStringLiteral("unused-identities"))));
    QVERIFY(m_authority.Start(m_authorityIdentities, m_authorityDir.filePath(QStringLiteral("authority"))));
}

void tst_cli::init()
{
    m_pDir = new QTemporaryDir();
    QVERIFY(m_pDir->isValid());
    m_qsEditorPackage = Path(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsEditorPackage, Edition::Editor));
    m_qsSettings = Path(QStringLiteral("ProfStore.xml"));
    QVERIFY(WriteSettings(m_qsSettings, EditorSettings(), true));
}

void tst_cli::cleanup()
{
    // The installer identities of a signing test go with it.
    QDir(QDir(qEnvironmentVariable("XDG_DATA_HOME"))
             .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities")))
        .removeRecursively();
    delete m_pDir;
    m_pDir = nullptr;
}

// The command line must run where no window system is: it links no QtGui or QtWidgets.
void tst_cli::linksNoWidgetLibrary()
{
    const QString qsLdd = Program("ldd");
    if (qsLdd.isEmpty())
        QSKIP("ldd is not installed");
    const CommandResult ldd = Run(qsLdd, {TestHelperPath(QStringLiteral("orvex-customize"))});
    QVERIFY2(ldd.bSuccess, ldd.baStdErr.constData());
    QVERIFY2(ldd.baStdOut.contains("libQt5Core"), ldd.baStdOut.constData());
    QVERIFY2(!ldd.baStdOut.contains("libQt5Gui") && !ldd.baStdOut.contains("libQt5Widgets"), ldd.baStdOut.constData());
}

void tst_cli::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");

    QTest::newRow("help") << QStringList{"--help"} << QStringList() << 0 << "orvex-customize inspect  [--json] FILE";
    QTest::newRow("version") << QStringList{"--version"} << QStringList() << 0 << "orvex-customize 2025.3.0\n";
    QTest::newRow("command help") << QStringList{"package", "--help"} << QStringList() << 0 << "--save-settings FILE";
    QTest::newRow("no command") << QStringList() << QStringList() << 2 << "no command given";
    QTest::newRow("unknown command") << QStringList{"build"} << QStringList() << 2 << "unknown command build";
    QTest::newRow("unknown option") << QStringList{"inspect", "--force", "x"} << QStringList() << 2
                                    << "unknown option --force";
    QTest::newRow("option without its value") << QStringList{"package", "in.pkg", "out.pkg", "--settings"}
                                              << QStringList() << 2 << "--settings needs a value";
    QTest::newRow("empty value") << QStringList{"package", "--save-settings=", "in.pkg", "out.pkg"} << QStringList()
                                 << 2 << "--save-settings needs a value";
    QTest::newRow("missing operand") << QStringList{"package", "--settings", "s.xml", "in.pkg"} << QStringList() << 2
                                     << "package needs --settings FILE, IN.pkg and OUT.pkg";
    QTest::newRow("time stamp without signing")
        << QStringList{"package", "--settings", "s.xml", "--timestamp", "http://tsa.example/", "in.pkg", "out.pkg"}
        << QStringList() << 2 << "--timestamp needs --sign NAME";
    QTest::newRow("time stamp without URL off macOS")
        << QStringList{"package", "--settings", "s.xml", "--sign", "X", "--timestamp", "in.pkg", "out.pkg"}
        << QStringList() << 2 << "--timestamp: a time stamp needs the URL of a time-stamp authority here";
    QTest::newRow("time stamp of no authority URL")
        << QStringList{"package", "--settings", "s.xml", "--sign", "X", "--timestamp=ftp://tsa.example/",
                       "in.pkg",  "out.pkg"}
        << QStringList() << 2 << "\"ftp://tsa.example/\" is not the http:// or https:// URL";
    QTest::newRow("edition of no product") << QStringList{"settings", "--from", "s.xml", "--edition=pro", "o.xml"}
                                           << QStringList() << 2 << "--edition is \"pro\"";
    QTest::newRow("malformed SOURCE_DATE_EPOCH")
        << QStringList{"inspect", "x"} << QStringList{"SOURCE_DATE_EPOCH=yesterday"} << 2 << "SOURCE_DATE_EPOCH";
}

void tst_cli::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, output);

    const CliRun run = RunCli(arguments, environment);
    QCOMPARE(run.nStatus, status);
    if (status == 0) {
        QVERIFY2(run.baOut.contains(output.toUtf8()), run.baOut.constData());
        QVERIFY(run.baErr.isEmpty());
    } else {
        QVERIFY(run.baOut.isEmpty());
        QCOMPARE(ErrorLines(run).size(), 1);
        QVERIFY2(run.baErr.startsWith("orvex-customize: ") && run.baErr.contains(output.toUtf8()),
                 run.baErr.constData());
    }
}

// package does what Save does in package mode; inspect reads back what it carries.
void tst_cli::packageIsReadByIndependentReaders()
{
    const QString qsPython = Program("python3");
    const QString qsBsdtar = Program("bsdtar");
    const QString qs7zz = Program("7zz");
    const QString qsCpio = Program("cpio");
    if (qsPython.isEmpty() || qsBsdtar.isEmpty() || qs7zz.isEmpty() || qsCpio.isEmpty())
        QSKIP("python3, bsdtar, 7zz and cpio are the independent readers (scripts/setup installs them)");

    const QString qsOutput = Path(QStringLiteral("out/Custom.pkg"));
    const QString qsCopy = Path(QStringLiteral("out/Copy.xml"));
    QVERIFY(QDir().mkpath(Path(QStringLiteral("out"))));
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                QStringLiteral("--save-settings"), qsCopy, QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // The vendor's signature does not survive the customization.
    QVERIFY2(ErrorLines(run) == QStringList(QStringLiteral("orvex-customize: warning: %1 is signed; its signature is "
                                                           "removed: the customized package is unsigned")
                                                .arg(m_qsEditorPackage)),
             run.baErr.constData());
    const QString qsJson = Path(QStringLiteral("package.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    QVERIFY2(Python(QStringLiteral("import hashlib, json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert r['output'] == sys.argv[2], r\n"
                                   "assert r['sha256'] == hashlib.sha256(open(sys.argv[2], 'rb').read()).hexdigest()\n"
                                   "assert (r['edition'], r['version']) == ('editor', '2025.3.0.18450'), r\n"
                                   "assert r['signed'] is False and r['changed'] is True, r\n"
                                   "assert len(r['warnings']) == 1 and 'is signed' in r['warnings'][0], r\n"
                                   "assert r['signature'] is None, r\n"),
                    {qsJson, qsOutput}, &baPython),
             baPython.constData());

    const CommandResult check = Run(qsPython, {QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsOutput});
    QVERIFY2(check.bSuccess && check.baStdOut.endsWith("OK\n"), check.baStdOut.constData());
    const CommandResult test = Run(qs7zz, {QStringLiteral("t"), qsOutput});
    QVERIFY2(test.bSuccess && test.baStdOut.contains("Everything is Ok"), test.baStdOut.constData());

    // The install scripts, through bsdtar, python's gzip and GNU cpio.
    const QString qsExtract = Path(QStringLiteral("extract"));
    QVERIFY(QDir().mkpath(qsExtract));
    QVERIFY(Run(qsBsdtar, {QStringLiteral("-xf"), qsOutput, QStringLiteral("-C"), qsExtract}).bSuccess);
    const QString qsScripts = Path(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(qsScripts));
    QVERIFY2(Python(QStringLiteral("import gzip, sys\n"
                                   "open(sys.argv[2], 'wb').write(gzip.open(sys.argv[1]).read())\n"),
                    {qsExtract + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts"), Path(QStringLiteral("scripts.cpio"))},
                    &baPython),
             baPython.constData());
    CommandOptions inScripts;
    inScripts.output = CommandOptions::Output::Capture;
    inScripts.qsWorkingDirectory = qsScripts;
    const CommandResult cpio = RunCommand(
        qsCpio, {QStringLiteral("-id"), QStringLiteral("--file=") + Path(QStringLiteral("scripts.cpio"))}, inScripts);
    QVERIFY2(cpio.bSuccess, cpio.baStdErr.constData());
    const QByteArray baCarried = ReadAll(qsScripts + QStringLiteral("/ProfStore.xml"));
    QVERIFY(baCarried.startsWith("<?xml"));
    QCOMPARE(baCarried, ReadAll(qsCopy));
    const QByteArray baPostinstall = ReadAll(qsScripts + QStringLiteral("/postinstall"));
    for (const char* pszEdit :
         {"editorXmlFileCopy=1", "setdefaultpdf=1", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;"})
        QVERIFY2(baPostinstall.contains(pszEdit), pszEdit);
    QVERIFY(QFileInfo(qsScripts + QStringLiteral("/duti")).isExecutable());

    // inspect reports the settings the package carries, and the vendor's package as it came.
    const CliRun inspect = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    const CliRun vendor = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), m_qsEditorPackage});
    QVERIFY2(vendor.nStatus == 0, vendor.baErr.constData());
    QVERIFY(PackageFixture::WriteFile(qsJson, inspect.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("vendor.json")), vendor.baOut));
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert (r['type'], r['edition'], r['version']) == "
                                   "('package', 'editor', '2025.3.0.18450'), r\n"
                                   "assert r['customized'] and r['defaultViewer'] and r['iManageLogin'], r\n"
                                   "assert r['signed'] is False and r['titles'][0] == 'Orvex PDF Editor', r\n"
                                   "s = r['settings']\n"
                                   "assert s['preferences']['StartPage'] == {'Mode': '0'}, s\n"
                                   "assert s['preferences']['iManage10loginMethod'] == {'UseOAuth2': '1'}, s\n"
                                   "assert s['unloadPlugins'] == ['ovxBatesNumbering.dylib'], s\n"
                                   "assert s['ribbonHidden'] == ['Ribbon_Action_Hand'], s\n"
                                   "assert s['quickAccessBar'] == ['Ribbon_Action_Hand'], s\n"
                                   "assert s['setAsDefaultViewer'] is True, s\n"
                                   "v = json.load(open(sys.argv[2]))\n"
                                   "assert v['customized'] is False and v['settings'] is None, v\n"
                                   "assert v['signed'] is True and r['signed'] is False, v\n"
                                   "assert v['signature']['status'] == 'invalid', v\n"
                                   "assert r['signature']['status'] == 'none', r\n"),
                    {qsJson, Path(QStringLiteral("vendor.json"))}, &baPython),
             baPython.constData());
}

// Twice the same inputs with SOURCE_DATE_EPOCH: the same bytes, and the second run
// leaves the output alone.
void tst_cli::sourceDateEpochGivesSameBytes()
{
    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    const QString qsOther = Path(QStringLiteral("Other.pkg"));
    const QStringList qslEnvironment{QStringLiteral("SOURCE_DATE_EPOCH=") + QString::fromLatin1(kEpoch)};
    const auto build = [&](const QString& qsTarget) {
        return RunCli({QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"), m_qsSettings,
                       m_qsEditorPackage, qsTarget},
                      qslEnvironment);
    };

    const CliRun first = build(qsOutput);
    QVERIFY2(first.nStatus == 0, first.baErr.constData());
    const QByteArray baFirst = ReadAll(qsOutput);
    const QDateTime modified = QFileInfo(qsOutput).lastModified();
    QTest::qWait(1100);
    const CliRun second = build(qsOutput);
    QVERIFY2(second.nStatus == 0, second.baErr.constData());
    const CliRun other = build(qsOther);
    QVERIFY2(other.nStatus == 0, other.baErr.constData());

    QCOMPARE(ReadAll(qsOutput), baFirst);
    QCOMPARE(ReadAll(qsOther), baFirst);
    QCOMPARE(QFileInfo(qsOutput).lastModified(), modified);
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("first.json")), first.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("second.json")), second.baOut));
    QByteArray baPython;
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "a, b = (json.load(open(p)) for p in sys.argv[1:3])\n"
                                   "assert a['changed'] is True and b['changed'] is False, (a, b)\n"
                                   "assert a['sha256'] == b['sha256'], (a, b)\n"),
                    {Path(QStringLiteral("first.json")), Path(QStringLiteral("second.json"))}, &baPython),
             baPython.constData());
}

// On a terminal the long steps print their time; --quiet and a pipe see none of it.
void tst_cli::progressOnlyOnTerminal()
{
    const QString qsScript = Program("script");
    if (qsScript.isEmpty())
        QSKIP("script (util-linux) gives the command a terminal");
    const auto quoted = [](const QString& qsText) { return QLatin1Char('\'') + qsText + QLatin1Char('\''); };
    const auto onTerminal = [&](const QString& qsOptions) {
        const QString qsCommand =
            QStringLiteral("%1 package %2 --settings %3 %4 %5")
                .arg(quoted(TestHelperPath(QStringLiteral("orvex-customize"))), qsOptions, quoted(m_qsSettings),
                     quoted(m_qsEditorPackage), quoted(Path(QStringLiteral("Custom.pkg"))));
        return Run(qsScript, {QStringLiteral("-qec"), qsCommand, QStringLiteral("/dev/null")});
    };

    const CommandResult shown = onTerminal(QString());
    QVERIFY2(shown.bSuccess, shown.baStdOut.constData());
    const QRegularExpression step(
        QStringLiteral("orvex-customize: (expanding|flattening) .* \\.\\.\\. \\d+\\.\\d\\d s\\r?\\n"));
    QCOMPARE(QString::fromUtf8(shown.baStdOut).count(step), 2);
    const CommandResult quiet = onTerminal(QStringLiteral("--quiet"));
    QVERIFY2(quiet.bSuccess, quiet.baStdOut.constData());
    QVERIFY2(quiet.baStdOut.trimmed().isEmpty(), quiet.baStdOut.constData());
}

void tst_cli::failureLeavesOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("status");
    // The file the error line names.
    QTest::addColumn<QString>("named");

    // Placeholders, replaced in the test: @PKG@ the editor package, @SET@ the settings
    // file, @DIR@ the test folder, @OUT@ the output, @STUB@ a pkgutil that cannot flatten.
    const QStringList qslPackage{"package", "--settings", "@SET@", "@PKG@", "@OUT@"};
    const auto package = [](const QString& qsInput) {
        return QStringList{"package", "--settings", "@SET@", qsInput, "@OUT@"};
    };
    QTest::newRow("missing package") << package("@DIR@/missing.pkg") << QStringList() << 2 << "missing.pkg";
    QTest::newRow("not a package") << package("@DIR@/notes.txt") << QStringList() << 2 << "notes.txt";
    QTest::newRow("truncated package") << package("@DIR@/truncated.pkg") << QStringList() << 2 << "truncated.pkg";
    QTest::newRow("hostile entry name") << package("@DIR@/escape.pkg") << QStringList() << 2 << "escape.pkg";
    QTest::newRow("payload that fails its checksum")
        << package("@DIR@/checksum.pkg") << QStringList() << 2 << "checksum.pkg";
    QTest::newRow("package of another product") << package("@DIR@/other.pkg") << QStringList() << 2 << "other.pkg";
    QTest::newRow("wrong edition") << package("@DIR@/reader.pkg") << QStringList() << 2 << "ProfStore.xml";
    QTest::newRow("install script the tool does not know")
        << package("@DIR@/unknown-script.pkg") << QStringList() << 2 << "editorXmlFileCopy=0";
    QTest::newRow("contradicting --edition")
        << (qslPackage + QStringList{"--edition", "reader"}) << QStringList() << 2 << "Orvex Editor.pkg";
    QTest::newRow("malformed settings") << QStringList{"package", "--settings", "@DIR@/broken.xml", "@PKG@", "@OUT@"}
                                        << QStringList() << 2 << "broken.xml";
    QTest::newRow("missing settings") << QStringList{"package", "--settings", "@DIR@/none.xml", "@PKG@", "@OUT@"}
                                      << QStringList() << 2 << "none.xml";
    QTest::newRow("flattening fails") << qslPackage << QStringList{"ORVEX_TOOL_PKGUTIL=@STUB@"} << 1 << "@OUT@";
    QTest::newRow("profile from malformed settings")
        << QStringList{"profile", "--settings", "@DIR@/broken.xml", "@OUT@"} << QStringList() << 2 << "broken.xml";
    QTest::newRow("profile signed by nobody")
        << QStringList{"profile", "--settings", "@SET@", "--sign", "Nobody", "@OUT@"} << QStringList() << 2 << "Nobody";
    QTest::newRow("settings for the other edition")
        << QStringList{"settings", "--from", "@SET@", "--edition", "reader", "@OUT@"} << QStringList() << 2
        << "ProfStore.xml";
}

void tst_cli::failureLeavesOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, named);

    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("notes.txt")), "not a package\n"));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("truncated.pkg")), ReadAll(m_qsEditorPackage).left(3000)));
    QVERIFY(PackageFixture::WriteFile(
        Path(QStringLiteral("escape.pkg")),
        EditorPackage({{QStringLiteral("../escape"), PackageFixture::TreeItem::Kind::File, 0644, "x"}})));
    PackageFixture::XarOptions wrongChecksum;
    wrongChecksum.qsWrongArchivedChecksum = QStringLiteral("Orvex_PDF_Editor.pkg/Payload");
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("checksum.pkg")), EditorPackage({}, wrongChecksum)));
    PackageFixture::PackageOptions componentOnly;
    componentOnly.bComponentOnly = true;
    QVERIFY(PackageFixture::BuildFlatPackage(Path(QStringLiteral("other.pkg")), Edition::Editor, componentOnly));
    QVERIFY(PackageFixture::BuildFlatPackage(Path(QStringLiteral("reader.pkg")), Edition::Reader));
    PackageFixture::PackageOptions unknownScript;
    unknownScript.baPostinstall = "#!/bin/sh\nexit 0\n";
    QVERIFY(
        PackageFixture::BuildFlatPackage(Path(QStringLiteral("unknown-script.pkg")), Edition::Editor, unknownScript));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("broken.xml")), "<OrvexPDFEditor><Profstore>"));
    const QString qsStub = FailingFlattenStub(m_pDir->path());
    QVERIFY(!qsStub.isEmpty());

    const QString qsOutput = Path(QStringLiteral("Existing output"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, kEarlierOutput));
    const auto fill = [&](QString qsText) {
        return qsText.replace(QLatin1String("@PKG@"), m_qsEditorPackage)
            .replace(QLatin1String("@SET@"), m_qsSettings)
            .replace(QLatin1String("@DIR@"), m_pDir->path())
            .replace(QLatin1String("@OUT@"), qsOutput)
            .replace(QLatin1String("@STUB@"), qsStub);
    };
    for (QString& qsArgument : arguments)
        qsArgument = fill(qsArgument);
    for (QString& qsAssignment : environment)
        qsAssignment = fill(qsAssignment);

    const CliRun run = RunCli(arguments, environment);
    QCOMPARE(run.nStatus, status);
    QVERIFY(run.baOut.isEmpty());
    const QStringList qslLines = ErrorLines(run);
    QVERIFY2(qslLines.size() == 1, run.baErr.constData());
    QVERIFY2(qslLines.first().startsWith(QLatin1String("orvex-customize: ")) && qslLines.first().contains(fill(named)),
             qPrintable(qslLines.first()));
    QCOMPARE(ReadAll(qsOutput), kEarlierOutput);
    // Nothing is left beside the output either.
    QVERIFY(QDir(m_pDir->path())
                .entryList({QStringLiteral(".orvex*"), QStringLiteral(".Existing*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
}

// A profile made from a settings file, made again from that profile, and turned back
// into a settings file keeps its identity and its settings.
void tst_cli::profileAndSettingsRoundTrip()
{
    if (Program("python3").isEmpty())
        QSKIP("python3 is the independent reader (scripts/setup installs it)");
    const QString qsUuid = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    const QString qsProfile = Path(QStringLiteral("Deploy.mobileconfig"));
    const CliRun first = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                                 QStringLiteral("--identifier"), QStringLiteral("com.example.orvex"),
                                 QStringLiteral("--uuid"), qsUuid.toLower(), QStringLiteral("--json"), qsProfile});
    QVERIFY2(first.nStatus == 0, first.baErr.constData());
    const QString qsAgain = Path(QStringLiteral("Again.mobileconfig"));
    const CliRun again = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), qsProfile,
                                 QStringLiteral("--edition"), QStringLiteral("editor"), qsAgain});
    QVERIFY2(again.nStatus == 0, again.baErr.constData());
    const QString qsBack = Path(QStringLiteral("Back.xml"));
    const CliRun back = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsAgain, qsBack});
    QVERIFY2(back.nStatus == 0, back.baErr.constData());
    const CliRun original = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), m_qsSettings});
    const CliRun converted = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsBack});
    QVERIFY2(original.nStatus == 0 && converted.nStatus == 0, original.baErr + converted.baErr);

    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("first.json")), first.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("original.json")), original.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("converted.json")), converted.baOut));
    QByteArray baPython;
    QVERIFY2(
        Python(QStringLiteral(
                   "import json, plistlib, sys\n"
                   "r = json.load(open(sys.argv[1]))\n"
                   "assert (r['identifier'], r['uuid'], r['edition']) == "
                   "('com.example.orvex', sys.argv[2], 'editor'), r\n"
                   "for path in sys.argv[3:5]:\n"
                   "    p = plistlib.load(open(path, 'rb'))\n"
                   "    assert (p['PayloadIdentifier'], p['PayloadUUID']) == ('com.example.orvex', sys.argv[2])\n"
                   "    c = p['PayloadContent'][0]\n"
                   "    assert c['PayloadType'] == 'com.orvex-software.Orvex.PDF.Editor.settings', c\n"
                   "    prefs = {e['Preference']['Text']: e['Preference'] for e in c['Preferences']}\n"
                   "    assert prefs['StartPage']['Mode'] == '0' and prefs['iManage10loginMethod']['UseOAuth2'] == "
                   "'1'\n"
                   "a, b = (json.load(open(p))['settings'] for p in sys.argv[5:7])\n"
                   "a.pop('setAsDefaultViewer'); b.pop('setAsDefaultViewer')\n"
                   "assert a == b, (a, b)\n"),
               {Path(QStringLiteral("first.json")), qsUuid, qsProfile, qsAgain, Path(QStringLiteral("original.json")),
                Path(QStringLiteral("converted.json"))},
               &baPython),
        baPython.constData());
}

// --sign signs through the security tool; openssl verifies the signed profile.
void tst_cli::signedProfile()
{
    const QString qsOpenSsl = Program("openssl");
    if (qsOpenSsl.isEmpty() || Program("python3").isEmpty())
        QSKIP("openssl and python3 are needed (scripts/setup installs them)");
    const QString qsIdentities = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                     .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities"));
    QVERIFY(!qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
    QVERIFY(QDir().mkpath(qsIdentities));
    QString qsCert;
    QString qsKey;
    QVERIFY(MakeSigningIdentity(qsIdentities, &qsCert, &qsKey));
    // The security tool takes only identity files that nobody else can read.
    QVERIFY(QFile::setPermissions(qsCert, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(qsKey, QFile::ReadOwner | QFile::WriteOwner));

    const QString qsProfile = Path(QStringLiteral("Signed.mobileconfig"));
    const CliRun run =
        RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                QStringLiteral("Orvex Test Signer"), QStringLiteral("--json"), qsProfile});
    QFile::remove(qsCert);
    QFile::remove(qsKey);
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QVERIFY(run.baOut.contains("\"signed\": true"));

    const QString qsContent = Path(QStringLiteral("content.plist"));
    const CommandResult verify =
        Run(qsOpenSsl,
            {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-noverify"), QStringLiteral("-inform"),
             QStringLiteral("DER"), QStringLiteral("-in"), qsProfile, QStringLiteral("-out"), qsContent});
    QVERIFY2(verify.bSuccess, verify.baStdErr.constData());
    QByteArray baPython;
    QVERIFY2(Python(QStringLiteral("import plistlib, sys\n"
                                   "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                   "assert p['PayloadDisplayName'] == 'Orvex PDF Editor', p\n"),
                    {qsContent}, &baPython),
             baPython.constData());
}

// Names the edition's templates do not hold are warnings, and are written as they are.
void tst_cli::unknownNamesAreWarnings()
{
    // The editor's settings in a reader file: Bates numbering and the Edit tab are editor-only.
    EditorXmlData data = EditorSettings();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<RibbonUI><Category Text=\"Ribbon_Page_Edit\" Hidden=\"1\"/></RibbonUI>"));
    data.SetRibbonUI(doc.documentElement());
    const QString qsReaderSettings = Path(QStringLiteral("Reader.xml"));
    QVERIFY(WriteSettings(qsReaderSettings, data, false));

    const QString qsOutput = Path(QStringLiteral("Out.xml"));
    const CliRun run = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsReaderSettings, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    const QStringList qslLines = ErrorLines(run);
    QCOMPARE(qslLines.size(), 2);
    QVERIFY2(qslLines.at(0).contains(QLatin1String("warning: the plugin \"ovxBatesNumbering.dylib\"")) &&
                 qslLines.at(1).contains(QLatin1String("the ribbon item \"Ribbon_Page_Edit\"")),
             run.baErr.constData());
    const QByteArray baWritten = ReadAll(qsOutput);
    QVERIFY(baWritten.contains("<OrvexPDFReader"));
    QVERIFY(baWritten.contains("ovxBatesNumbering.dylib;"));
    QVERIFY(baWritten.contains("Ribbon_Page_Edit"));

    // --quiet keeps them off the terminal but not out of the report.
    const CliRun quiet = RunCli({QStringLiteral("settings"), QStringLiteral("--quiet"), QStringLiteral("--json"),
                                 QStringLiteral("--from"), qsReaderSettings, qsOutput});
    QVERIFY2(quiet.nStatus == 0 && quiet.baErr.isEmpty(), quiet.baErr.constData());
    QVERIFY(quiet.baOut.contains("\"changed\": false"));
    QVERIFY(quiet.baOut.contains("ovxBatesNumbering.dylib"));
}

namespace {

const QString kInstaller = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");

// An installer identity under a root CA that is trusted, in the identities folder the
// stand-ins read; the root's certificate goes to *pqsRoot.
bool InstallInstallerIdentity(CTestIdentities* pIdentities, const QString& qsMaterial, QString* pqsRoot)
{
    CTestIdentities::Cert root;
    CTestIdentities::Cert intermediate;
    CTestIdentities::Cert leaf;
    if (!pIdentities->Init(qsMaterial, QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                           .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities"))) ||
        !pIdentities->MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &root) ||
        !pIdentities->MakeCa(QStringLiteral("intermediate"), QStringLiteral("/CN=Example Installer CA"), &root,
                             &intermediate) ||
        !pIdentities->MakeLeaf(QStringLiteral("installer"), QStringLiteral("/CN=") + kInstaller, &intermediate,
                               CTestIdentities::kInstallerExtensions, &leaf) ||
        !pIdentities->Install(QStringLiteral("installer.pem"), leaf, {intermediate}) || !pIdentities->Trust(root))
        return false;
    *pqsRoot = root.qsCert;
    return true;
}

} // namespace

// package --sign builds and signs headless, with the engine the window uses; the
// report says the vendor's signature was replaced and shows the new one.
void tst_cli::signedPackage()
{
    CTestIdentities identities;
    QString qsRoot;
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot));
    const QString qsOutput = Path(QStringLiteral("Signed.pkg"));
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                kInstaller, QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QCOMPARE(ErrorLines(run), QStringList(QStringLiteral("orvex-customize: warning: %1 is signed; its signature is "
                                                         "replaced by one of \"%2\"")
                                              .arg(m_qsEditorPackage, kInstaller)));
    const QString qsJson = Path(QStringLiteral("signed.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    QVERIFY2(Python(QStringLiteral("import hashlib, json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert r['signed'] is True and r['changed'] is True, r\n"
                                   "assert r['sha256'] == hashlib.sha256(open(sys.argv[2], 'rb').read()).hexdigest()\n"
                                   "s = r['signature']\n"
                                   "assert s['status'] == 'trusted' and s['signer'] == sys.argv[3], s\n"
                                   "assert [c['name'] for c in s['chain']] == "
                                   "[sys.argv[3], 'Example Installer CA', 'Example Root CA'], s\n"
                                   "assert s['timestamp'] is None and len(s['chain'][0]['sha256']) == 64, s\n"),
                    {qsJson, qsOutput, kInstaller}, &baPython),
             baPython.constData());
    const CommandResult check =
        Run(Program("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOutput, qsRoot});
    QVERIFY2(check.bSuccess && check.baStdOut.endsWith("OK\n"), check.baStdOut.constData());

    // inspect reads the signature back, without a time stamp.
    const CliRun inspect = RunCli({QStringLiteral("inspect"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    const QStringList qslLines = QString::fromUtf8(inspect.baOut).split(QLatin1Char('\n'));
    QVERIFY2(qslLines.contains(QStringLiteral("  signature: signed by a certificate trusted by the system")) &&
                 qslLines.contains(QStringLiteral("  signer: ") + kInstaller) &&
                 qslLines.contains(QStringLiteral("  no time stamp")),
             inspect.baOut.constData());
}

// A signing that cannot work is refused before anything is written; one that fails
// after the build leaves the unsigned package and says so.
void tst_cli::signingRefused_data()
{
    QTest::addColumn<QString>("qsIdentity");
    QTest::addColumn<QString>("qsProductsign");
    QTest::addColumn<int>("nStatus");
    QTest::addColumn<QString>("qsError");
    QTest::addColumn<bool>("bWritten");

    QTest::newRow("unknown identity") << "Nobody" << QString() << 2
                                      << "orvex-customize: no valid installer identity is named \"Nobody\"" << false;
    QTest::newRow("productsign missing") << kInstaller << "/nonexistent/productsign" << 1
                                         << "orvex-customize: /nonexistent/productsign: the program productsign is "
                                            "missing or cannot be run"
                                         << false;
    QTest::newRow("productsign fails")
        << kInstaller << "failing" << 1
        << "orvex-customize: OUT: written, but not signed: productsign failed: productsign: error: refused" << true;
}

void tst_cli::signingRefused()
{
    QFETCH(QString, qsIdentity);
    QFETCH(QString, qsProductsign);
    QFETCH(int, nStatus);
    QFETCH(QString, qsError);
    QFETCH(bool, bWritten);
    CTestIdentities identities;
    QString qsRoot;
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot));
    if (qsProductsign == QLatin1String("failing")) {
        qsProductsign = Path(QStringLiteral("productsign-stub"));
        QVERIFY(
            PackageFixture::WriteFile(qsProductsign, "#!/bin/sh\necho 'productsign: error: refused' >&2\nexit 1\n"));
        QVERIFY(QFile::setPermissions(qsProductsign, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString qsOutput = Path(QStringLiteral("Refused.pkg"));
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                qsIdentity, m_qsEditorPackage, qsOutput},
               qsProductsign.isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("ORVEX_TOOL_PRODUCTSIGN=") + qsProductsign});
    QCOMPARE(run.nStatus, nStatus);
    QCOMPARE(ErrorLines(run).last(), QString(qsError).replace(QStringLiteral("OUT"), qsOutput));
    QCOMPARE(QFileInfo::exists(qsOutput), bWritten);
    if (bWritten) {
        const CommandResult check =
            Run(StandInDirectory() + QStringLiteral("/pkgutil"), {QStringLiteral("--check-signature"), qsOutput});
        QVERIFY2(check.baStdOut.contains("Status: no signature"), check.baStdOut.constData());
    }
}

// package --sign --timestamp URL: the signature carries the authority's time stamp,
// which the report and inspect show, trusted while the authority's root is; an
// authority that refuses leaves the package unsigned.
void tst_cli::timestampedPackage_data()
{
    QTest::addColumn<QString>("qsAuthority");
    QTest::addColumn<bool>("bTrustedLater");
    QTest::addColumn<QString>("qsLine");

    QTest::newRow("authority trusted") << "good" << true << "  time stamp (trusted): TIME, authority NAME";
    QTest::newRow("authority no longer trusted") << "good" << false << "  time stamp not trusted: TIME, authority NAME";
    QTest::newRow("authority refuses") << "sha1-only" << true << QString();
}

void tst_cli::timestampedPackage()
{
    QFETCH(QString, qsAuthority);
    QFETCH(bool, bTrustedLater);
    QFETCH(QString, qsLine);
    CTestIdentities identities;
    QString qsRoot;
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot));
    QVERIFY(identities.Trust(m_authority.Root()));
    const QString qsOutput = Path(QStringLiteral("Stamped.pkg"));
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                               QStringLiteral("--sign"), kInstaller, QStringLiteral("--timestamp"),
                               m_authority.Url(qsAuthority), QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    if (qsLine.isEmpty()) {
        QCOMPARE(run.nStatus, 1);
        QVERIFY2(ErrorLines(run).first().startsWith(QStringLiteral("orvex-customize: %1: written, but not signed: "
                                                                   "productsign failed: ")
                                                        .arg(qsOutput)) &&
                     run.baErr.contains("refused the time-stamp request"),
                 run.baErr.constData());
        const CommandResult check =
            Run(StandInDirectory() + QStringLiteral("/pkgutil"), {QStringLiteral("--check-signature"), qsOutput});
        QVERIFY2(check.baStdOut.contains("Status: no signature"), check.baStdOut.constData());
        return;
    }
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    const CommandResult check = Run(Program("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOutput,
                                                         qsRoot, m_authority.Root().qsCert});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    const QString qsTime =
        QString::fromUtf8(check.baStdOut).section(QStringLiteral("timestamp "), 1).section('\n', 0, 0);
    QVERIFY(!qsTime.isEmpty());
    if (!bTrustedLater)
        QVERIFY(QFile::remove(identities.IdentitiesFolder() + QStringLiteral("/trusted/tsa-root.pem")));

    const CliRun inspect = RunCli({QStringLiteral("inspect"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    const QString qsExpected = QString(qsLine)
                                   .replace(QStringLiteral("TIME"), qsTime)
                                   .replace(QStringLiteral("NAME"), CTestTimestampAuthority::kAuthorityName);
    QVERIFY2(QString::fromUtf8(inspect.baOut).split(QLatin1Char('\n')).contains(qsExpected), inspect.baOut.constData());
    // The report of the signing itself, and inspect's, as JSON.
    const CliRun json = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsOutput});
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("package.json")), run.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("inspect.json")), json.baOut));
    QByteArray baPython;
    QVERIFY2(
        Python(QStringLiteral("import json, sys\n"
                              "signed = json.load(open(sys.argv[1]))['signature']['timestamp']\n"
                              "later = json.load(open(sys.argv[2]))['signature']['timestamp']\n"
                              "expected = {'time': sys.argv[3], 'authority': sys.argv[4]}\n"
                              "assert signed == dict(expected, trusted=True), signed\n"
                              "assert later == dict(expected, trusted=sys.argv[5] == 'yes'), later\n"),
               {Path(QStringLiteral("package.json")), Path(QStringLiteral("inspect.json")), qsTime,
                CTestTimestampAuthority::kAuthorityName, bTrustedLater ? QStringLiteral("yes") : QStringLiteral("no")},
               &baPython),
        baPython.constData());
}

// inspect reads what Apple's productsign wrote.
void tst_cli::inspectGenuinePackages_data()
{
    QTest::addColumn<QString>("qsPackage");
    QTest::addColumn<bool>("bTrustRoot");
    QTest::addColumn<QString>("qsStatus");
    QTest::addColumn<int>("nChain");
    QTest::addColumn<QString>("qsTimestamp");

    const QString qsStamp = QStringLiteral("2024-01-03 15:48:26 +0000, authority Timestamp Signer NWK1");
    QTest::newRow("signed, its root not trusted here")
        << "goxar-valid.pkg" << false << "untrusted" << 3 << QStringLiteral("time stamp not trusted: ") + qsStamp;
    QTest::newRow("signed, its root trusted")
        << "goxar-valid.pkg" << true << "trusted" << 3 << QStringLiteral("time stamp (trusted): ") + qsStamp;
    QTest::newRow("RSA signature changed") << "goxar-bad_signature.pkg" << false << "invalid" << 0 << QString();
    QTest::newRow("CMS signature changed") << "goxar-bad_x_signature.pkg" << false << "invalid" << 0 << QString();
    QTest::newRow("unsigned") << "relic-dummy.pkg" << false << "none" << 0 << QString();
}

void tst_cli::inspectGenuinePackages()
{
    QFETCH(QString, qsPackage);
    QFETCH(bool, bTrustRoot);
    QFETCH(QString, qsStatus);
    QFETCH(int, nChain);
    QFETCH(QString, qsTimestamp);
    const QString qsPath = QStringLiteral(ORVEX_REAL_PACKAGES_DIR "/") + qsPackage;
    QVERIFY(QFileInfo::exists(qsPath));
    // The package's own root, the last certificate of its chain, made an anchor.
    if (bTrustRoot) {
        CXarReader reader;
        QVERIFY(reader.Open(qsPath));
        const QString qsTrusted = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                      .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities/trusted"));
        QVERIFY(QDir().mkpath(qsTrusted));
        QVERIFY(PackageFixture::WriteFile(qsTrusted + QStringLiteral("/apple-root.cer"),
                                          reader.Signatures().first().certificates.last()));
    }
    const CliRun text = RunCli({QStringLiteral("inspect"), qsPath});
    QVERIFY2(text.nStatus == 0, text.baErr.constData());
    const QStringList qslLines = QString::fromUtf8(text.baOut).split(QLatin1Char('\n'));
    if (nChain > 0)
        QVERIFY2(qslLines.contains(QStringLiteral("  ") + qsTimestamp), text.baOut.constData());
    const CliRun run = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsPath});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    const QString qsJson = Path(QStringLiteral("genuine.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    QVERIFY2(
        Python(QStringLiteral("import json, sys\n"
                              "r = json.load(open(sys.argv[1]))\n"
                              "s = r['signature']\n"
                              "assert r['signed'] is (sys.argv[2] != 'none'), r\n"
                              "assert s['status'] == sys.argv[2] and len(s['chain']) == int(sys.argv[3]), s\n"
                              "if s['chain']:\n"
                              "    assert s['signer'] == 'Developer ID Installer: Mac Admins Open Source "
                              "(T4SK8ZXCXG)', s\n"
                              "    assert s['chain'][2]['sha256'] == "
                              "'B0B1730ECBC7FF4505142C49F1295E6EDA6BCAED7E2C68C5BE91B5A11001F024', s\n"
                              "    assert s['chain'][0]['expires'] == '2028-02-09 02:34:05 +0000', s\n"
                              "    assert s['timestamp'] == {'trusted': sys.argv[4] == 'yes', 'time': "
                              "'2024-01-03 15:48:26 +0000', 'authority': 'Timestamp Signer NWK1'}, s\n"
                              "elif s:\n"
                              "    assert s['timestamp'] is None, s\n"),
               {qsJson, qsStatus, QString::number(nChain), bTrustRoot ? QStringLiteral("yes") : QStringLiteral("no")},
               &baPython),
        baPython.constData());
}

QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
