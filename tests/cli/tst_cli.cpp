// Runs the real orvex-customize, with no display, on fixture packages, settings files
// and profiles, and checks what it writes with independent readers.

#include "formats/CXarReader.h"
#include "platform/CommandRunner.h"
#include "platform/FileOperations.h"
#include "platform/PrivateTempDir.h"
#include "platform/ToolLocations.h"
#include "platform/ToolVersion.h"
#include "profile/CProfileGenerator.h"
#include "profile/ProfileTestHelpers.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/PackageReaders.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"
#include "support/TestTimestampAuthority.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <ctime>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>

using FixtureEdition = PackageFixture::Edition;

namespace {

// Handed to the command as SOURCE_DATE_EPOCH by the tests that compare whole builds.
// CliEnvironment drops a value inherited from the shell, so a run has this fixed time only when
// its test passes the assignment itself.
const QByteArray kEpoch = "1700000000";
// Written to the output path before a run that must not replace it, then compared byte for byte
// afterwards. It is plain text, so no package, profile or settings file the command could write
// there would equal it.
const QByteArray kEarlierOutput = "an earlier output that a failure must leave as it was\n";

// What a test sees of one finished run. The two streams stay apart because many checks depend on
// which one a line went to: reports on standard output, errors and warnings on standard error.
struct CliRun
{
    // The value -1 is outside the exit statuses a program can return, so a run that did not end
    // normally fails each comparison with 0, 1, 2 or another expected status.
    int nStatus = -1;
    QByteArray baOut;
    QByteArray baErr;
};

// The command line runs as a pipeline runs it: without a display or a window system.
QProcessEnvironment CliEnvironment(const QStringList& qslEnvironment)
{
    // Starting from the test's own environment lets PATH, XDG_DATA_HOME and the like reach the
    // command, so both processes look in the same identities folder. It also means that a variable
    // set in the shell reaches the command unless it is removed below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The removal comes before the insertion, so a test can still set one of these names on
    // purpose, as the row with a malformed SOURCE_DATE_EPOCH does. In the other order that
    // assignment would be lost.
    for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SOURCE_DATE_EPOCH"})
        environment.remove(QString::fromLatin1(pszName));
    // The assignment is split at the first equals sign only: field 0 is the name and everything
    // from field 1 on is the value. "QT_LOGGING_RULES=*.debug=true" thus sets QT_LOGGING_RULES to
    // "*.debug=true", with the second equals sign kept.
    for (const QString& qsAssignment : qslEnvironment)
        environment.insert(qsAssignment.section(QLatin1Char('='), 0, 0), qsAssignment.section(QLatin1Char('='), 1));
    return environment;
}

// A run that does not end (an output or input that blocks) fails the test instead of hanging it.
CliRun RunCli(const QStringList& qslArguments, const QStringList& qslEnvironment = QStringList())
{
    // The timeout is what turns a blocked run into a failure. Tests that have to act while the
    // command is still running cannot use this function, because it returns only after the end;
    // they start a CCliProcess instead.
    const CommandResult result = RunCapturedWithin(TestHelperPath(QStringLiteral("orvex-customize")), qslArguments,
                                                   kCommandTimeoutMs, CliEnvironment(qslEnvironment));
    // A run that did not end normally (it could not start, was killed or took too long) says why.
    const bool bEnded = result.bStarted && result.nExitCode >= 0;
    // A negative exit code is folded into -1, and the reason is put after whatever the program had
    // written, so a check that prints baErr on failure shows both. Tests that count error lines
    // count that reason too.
    return CliRun{bEnded ? result.nExitCode : -1, result.baStdOut,
                  bEnded ? result.baStdErr : result.baStdErr + result.qsError.toUtf8()};
}

// For the helper programs around the command under test: readers, verifiers and signing tools.
// RunCli is not used for them, as it starts one fixed program and prepares that program's
// environment.
CommandResult Run(const QString& qsProgram, const QStringList& qslArguments)
{
    // Capturing is asked for so that callers can search baStdOut and put baStdErr into their
    // failure messages. A test that also needs a working directory, as the cpio step does, fills
    // its own CommandOptions.
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunBounded(qsProgram, qslArguments, options);
}

// Gives the full path of a program found on PATH, or an empty string when there is none. Tests use
// the empty result to skip themselves, so an optional tool that is not installed does not count as
// a failure.
QString Program(const char* pszName)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(pszName));
}

// Runs a python3 script (its asserts are the check) on the arguments.
bool Python(const QString& qsScript, const QStringList& qslArguments, QByteArray* pbaOutput)
{
    // With -c the script text takes the place of a file, so sys.argv[0] is "-c" and the first
    // element of qslArguments is sys.argv[1]. The scripts count their arguments from 1 for this
    // reason; adding one in the middle shifts the numbers after it.
    const CommandResult result = Run(Program("python3"), QStringList{QStringLiteral("-c"), qsScript} + qslArguments);
    *pbaOutput = result.baStdOut + result.baStdErr;
    // A failing assert raises an exception, which ends python with a nonzero status, so this is
    // false. The traceback and the value named in the assert are then in *pbaOutput, which the
    // callers show as the failure message.
    return result.bSuccess;
}

// "ab:cd:…", lower case: how certificate viewers show a fingerprint.
QString Paired(const QString& qsHex)
{
    // Takes two characters at a time: "AB12" becomes "ab" and "12" and then "ab:12". A SHA-256 of
    // 64 digits gives 32 pairs. The test of the vendor's signature uses it to show that
    // --expect-signer accepts a fingerprint written this way.
    QStringList qslPairs;
    for (int i = 0; i < qsHex.size(); i += 2)
        qslPairs << qsHex.mid(i, 2).toLower();
    return qslPairs.join(QLatin1Char(':'));
}

// Splits standard error into its lines for tests that count them or look at one of them. Warnings,
// notes and log lines are included, so a size of 1 means that the command said one thing in total.
QStringList ErrorLines(const CliRun& run)
{
    // Empty parts are dropped because the newline at the end of the last line would otherwise add
    // an empty string, and a single error line would be counted as two.
    return QString::fromUtf8(run.baErr).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Settings whose names are all in the editor's templates, with the edits that put
// more than ProfStore.xml into a package switched on.
EditorXmlData EditorSettings()
{
    // Later tests look for these values by their written form, so a change here has to be made
    // there too: the start page as Mode '0', the iManage choice as UseOAuth2 '1', and the default
    // viewer as setdefaultpdf=1 in the postinstall script.
    EditorXmlData data;
    data.m_bShowStartPage = false;
    data.m_bIManageUseOAuth2 = true;
    data.m_bSetAsDefaultViewer = true;
    // The semicolon ends the name inside the list. It is part of the stored text, while inspect
    // reports the plugin without it, as 'ovxBatesNumbering.dylib' in unloadPlugins.
    data.m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumbering.dylib;");
    QDomDocument doc;
    // The root element t exists only because an XML document has a single root and two elements
    // are needed. Category and panel have Hidden="0" and just the control has "1", which is why
    // inspect is expected to list exactly one hidden item, Ribbon_Action_Hand.
    doc.setContent(QStringLiteral("<t><RibbonUI><Category Text=\"Ribbon_Page_Home\" Hidden=\"0\">"
                                  "<Panel Text=\"Ribbon_Panel_Home_Tools\" Hidden=\"0\">"
                                  "<Control Text=\"Ribbon_Action_Hand\" Hidden=\"1\"/></Panel></Category></RibbonUI>"
                                  "<QuickAccessBar><control action=\"Ribbon_Action_Hand\" page=\"Ribbon_Page_Home\""
                                  " group=\"Ribbon_Panel_Home_Tools\"/></QuickAccessBar></t>"));
    // Both elements are looked up by name under the root, so the wrapper itself never reaches the
    // settings. A misspelled name would give a null element, which is how
    // quickAccessBarWithoutRibbonTree deliberately sets data without a ribbon tree.
    data.SetRibbonUI(doc.documentElement().firstChildElement(QStringLiteral("RibbonUI")));
    data.SetQuickAccessBar(doc.documentElement().firstChildElement(QStringLiteral("QuickAccessBar")));
    return data;
}

// The edition written into the file comes from bIsEditor alone and is not checked here against the
// data. unknownNamesAreWarnings relies on this to put editor settings into a reader file.
bool WriteSettings(const QString& qsPath, const EditorXmlData& data, bool bIsEditor)
{
    return CSettingsFile::WriteFile(
        CSettingsFile::Build(data, Edition::FromIsEditor(bIsEditor), QStringLiteral("2025.1.0")), qsPath);
}

// The editor package with one change to its table of contents or entries.
QByteArray EditorPackage(const PackageFixture::Tree& extra, const PackageFixture::XarOptions& options = {})
{
    // The extra entries are added after those of the editor tree, and the options change how the
    // archive around them is written, for example with a wrong checksum. With both left empty the
    // result is the plain package that inspect finds nothing to refuse in.
    return PackageFixture::XarArchive(PackageFixture::FlatTree(FixtureEdition::Editor) + extra, options);
}

// A pkgutil (or productsign) that runs ours for every step but the one it fails with
// baFailure, a piece of shell; empty when it cannot be written.
QString FailingStub(const QString& qsPath, const QString& qsTool, const char* pszStep, const QByteArray& baFailure)
{
    // The shell compares the first argument with the step. For another step it replaces itself
    // with our tool through exec, so the arguments and the exit status are the tool's own and
    // baFailure is not reached. For the chosen step the test is false and baFailure runs.
    const QByteArray baScript = "#!/bin/sh\nif [ \"$1\" != " + QByteArray(pszStep) + " ]; then exec \"" +
                                QFile::encodeName(StandInDirectory() + QLatin1Char('/') + qsTool) + "\" \"$@\"; fi\n" +
                                baFailure + "\n";
    // The owner needs the execute bit because the command starts the file directly. Without it the
    // run would fail with a reason about starting the program, not with the failure the stub is
    // meant to produce.
    if (!PackageFixture::WriteFile(qsPath, baScript) ||
        !QFile::setPermissions(qsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

// The editor package with its Scripts archive made of the default scripts and extra.
QByteArray EditorPackageWithScripts(const PackageFixture::Tree& extra)
{
    // The archive starts with an entry for the folder itself, and the loop below puts "./" before
    // the name of each default script. Entries in extra are used as given, so a test can pass
    // "../escape" or an absolute name unchanged.
    PackageFixture::Tree scripts{{QStringLiteral("."), PackageFixture::TreeItem::Kind::Directory, 0755, {}}};
    // The item is taken by value because its path is changed before it is appended.
    for (PackageFixture::TreeItem item : PackageFixture::ScriptsTree(FixtureEdition::Editor)) {
        item.qsPath.prepend(QStringLiteral("./"));
        scripts << item;
    }
    // The flat tree is rebuilt with only the data of the entry ending in "/Scripts" exchanged.
    // Since extra follows the default scripts inside the archive, a hard link such as "./again"
    // comes after "./postinstall", the file it refers to.
    PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor);
    for (PackageFixture::TreeItem& item : tree)
        if (item.qsPath.endsWith(QLatin1String("/Scripts")))
            item.baData = PackageFixture::CpioOdcGzip(scripts + extra);
    return PackageFixture::XarArchive(tree);
}

// The command line started as a shell starts a command in the foreground: SIGINT, SIGTERM
// and SIGHUP at their defaults and none blocked, whatever the test runner's are.
class CCliProcess : public QProcess
{
protected:
    // Qt 5 calls this in the child between fork and exec. Only async-signal-safe functions may be
    // used here, because the parent can have had other threads at the time of the fork; signal,
    // sigemptyset and sigprocmask are such functions.
    void setupChildProcess() override
    {
        // An ignored signal stays ignored across exec. If the test runner had SIGHUP ignored, as
        // under nohup, the command would inherit that, and the interruption tests would depend on
        // how the suite was started.
        for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(nSignal, SIG_DFL);
        // The set of blocked signals survives exec as well. An empty mask makes sure that the
        // signal sent by a test is delivered at once and does not stay pending.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    }
};

// A pkgutil that stands in for a long step. When it reaches the step ORVEX_STUB_WHEN, it
// writes its process id to ORVEX_STUB_PID and then
//   expand-during, flatten-during  runs our pkgutil for the step (under that process id);
//   expand-after                   runs our expansion first, then waits in a child of its own;
//   flatten-wait                   waits in a child of its own instead of flattening;
//   check-wait                     waits in a child of its own instead of checking the signature;
//   expand-killed                  runs our expansion first, then becomes the waiting program.
// Other steps are our pkgutil's.
QString LongStepStub(const QString& qsFolder)
{
    // The stub is steered by two variables that StartAtLongStep sets, so the same script serves
    // each interruption test. One stub file is written into each test folder.
    const QString qsPath = qsFolder + QStringLiteral("/pkgutil-long-step");
    // The process id is written to a ".part" file and renamed, so a test that sees the file finds
    // the whole number in it. The id stays right after exec, which keeps the process. "sleep 60 &
    // wait" leaves a shell and a child running, to show that what the step started ends too. Each
    // branch ends in exec or exit, so the last line is reached for other steps only.
    const QByteArray baScript =
        "#!/bin/sh\n"
        "real=\"" +
        QFile::encodeName(StandInPath(QStringLiteral("pkgutil"))) +
        "\"\n"
        "record() { echo $$ > \"$ORVEX_STUB_PID.part\" && mv \"$ORVEX_STUB_PID.part\" \"$ORVEX_STUB_PID\"; }\n"
        "case \"$1:$ORVEX_STUB_WHEN\" in\n"
        "--expand:expand-during | --flatten:flatten-during) record; exec \"$real\" \"$@\" ;;\n"
        "--expand:expand-after) \"$real\" \"$@\" || exit 1; record; sleep 60 & wait; exit 1 ;;\n"
        "--flatten:flatten-wait) record; sleep 60 & wait; exit 1 ;;\n"
        "--check-signature:check-wait) record; sleep 60 & wait; exit 1 ;;\n"
        "--expand:expand-killed) \"$real\" \"$@\" || exit 1; record; exec sleep 60 ;;\n"
        "esac\n"
        "exec \"$real\" \"$@\"\n";
    // The result is empty when the script cannot be written or made executable, and
    // StartAtLongStep then gives up before it starts the command.
    if (!PackageFixture::WriteFile(qsPath, baScript) ||
        !QFile::setPermissions(qsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

// Lists the names in a folder in a form that can be compared directly with an expected list:
// sorted by name, so the order in which the file system returns them does not matter. A folder
// that does not exist gives an empty list.
QStringList EntriesOf(const QString& qsFolder)
{
    // Hidden files are included because temporary files often have names that start with a dot,
    // and QDir::System adds named pipes, devices and broken links, which AllEntries alone leaves
    // out. Anything a build leaves behind should show up here.
    return QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row. The fixture members
// are made anew by init for each of these runs, while the time-stamp authority and the large
// package are shared by the whole test.
class tst_cli : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. When a check in it fails, Qt Test runs none of the tests,
    // so it holds what the others cannot do without.
    void initTestCase();
    // Runs before each test and before each row of a table, so a row may overwrite or damage the
    // package and settings without affecting the next one.
    void init();
    // Runs after each test or row, also when one of its checks failed and returned early. Removing
    // shared state therefore belongs here and not at the end of a test.
    void cleanup();

    void linksNoWidgetLibrary();
    void usage_data();
    void usage();
    void verboseLogsTheCommand();
    void packageIsReadByIndependentReaders();
    void sourceDateEpochGivesSameBytes();
    void packagePassesThroughWithoutPkgutil();
    void progressOnlyOnTerminal();
    void failureLeavesOutput_data();
    void failureLeavesOutput();
    void toolReasonToldOnce();
    void failedWriteIsFailedWork_data();
    void failedWriteIsFailedWork();
    void profileAndSettingsRoundTrip();
    void quickAccessBarWithoutRibbonTree();
    void signedProfile();
    void unknownNamesAreWarnings();
    void signedPackage();
    void signingRefused_data();
    void signingRefused();
    void timestampedPackage_data();
    void timestampedPackage();
    void inspectGenuinePackages_data();
    void inspectGenuinePackages();
    void vendorSignatureIsAGate_data();
    void vendorSignatureIsAGate();
    void inspectSaysWhatBuildRefuses_data();
    void inspectSaysWhatBuildRefuses();
    void logCarriesNoSettings_data();
    void logCarriesNoSettings();
    void interruptedBuild_data();
    void interruptedBuild();
    void killedBuildLeavesNothingRunning();

private:
    // Joins the name to the current test folder without creating anything; a test makes subfolders
    // such as "out" itself. It may only be called between init and cleanup, since m_pDir is null
    // outside them.
    QString Path(const QString& qsName) const { return m_pDir->filePath(qsName); }
    // The editor package with 32 MiB more of payload, made once.
    QString LargePackage();
    // Starts package with the long-step stub for pkgutil, the earlier output in place;
    // false when it did not reach the step.
    bool StartAtLongStep(CCliProcess& cli, const QString& qsWhen, const QString& qsInput, qint64* pnStep);

    // Kept apart from the folder of a single test, which cleanup deletes, so that the large
    // package made for one row is still there for the next.
    QTemporaryDir m_large;

    // A time-stamp authority on the loopback interface, for the whole test.
    QTemporaryDir m_authorityDir;
    // The authority's own keys and certificates, separate from the identities a signing test makes
    // in its own folder. It is declared before m_authority, and members are destroyed in reverse
    // order, so these and their folder outlive the authority that was started with them.
    CTestIdentities m_authorityIdentities;
    CTestTimestampAuthority m_authority;

    // A pointer, so that init can make a new folder for each run. Deleting the QTemporaryDir in
    // cleanup also removes the folder with everything in it.
    QTemporaryDir* m_pDir = nullptr;
    // The package as init built it, unsigned and unchanged. Tests may rewrite the file at this
    // path, as failedWriteIsFailedWork does to get a larger one.
    QString m_qsEditorPackage;
    // The settings file made from EditorSettings for the editor. logCarriesNoSettings writes other
    // values to the same path.
    QString m_qsSettings;
};

// The order matters: the folder must exist before the identities are made in it, and the authority
// needs those identities to start.
void tst_cli::initTestCase()
{
    // Checked first so that a command that was not built is reported once, by name, and not as a
    // failed start in each of the tests.
    QVERIFY2(QFileInfo(TestHelperPath(QStringLiteral("orvex-customize"))).isExecutable(), "orvex-customize is built");
    // Registers the resource collection in this process. Qt asks for this call when a collection
    // comes from a static library, where nothing else would pull in its registration.
    Q_INIT_RESOURCE(customizationtool);
    // A proxy set in the shell could take the requests meant for the loopback time-stamp
    // authority. CliEnvironment copies this process's environment, so removing the names here
    // removes them for the commands under test too.
    for (const char* pszProxy : {"http_proxy", "HTTP_PROXY"})
        qunsetenv(pszProxy);
    QVERIFY(m_authorityDir.isValid());
    QVERIFY(m_authorityIdentities.Init(m_authorityDir.filePath(QStringLiteral("material")),
                                       m_authorityDir.filePath(QStringLiteral("unused-identities"))));
    QVERIFY(m_authority.Start(m_authorityIdentities, m_authorityDir.filePath(QStringLiteral("authority"))));
}

void tst_cli::init()
{
    // The folder comes first because each path below is made from it. cleanup deletes it and
    // resets the pointer.
    m_pDir = new QTemporaryDir();
    QVERIFY(m_pDir->isValid());
    // The space in this file name is useful: commands that pass through a shell, as in
    // progressOnlyOnTerminal, work only if the path is quoted.
    m_qsEditorPackage = Path(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsEditorPackage, FixtureEdition::Editor));
    m_qsSettings = Path(QStringLiteral("ProfStore.xml"));
    QVERIFY(WriteSettings(m_qsSettings, EditorSettings(), true));
}

QString tst_cli::LargePackage()
{
    // Builds the package at the first call and returns the same path later, as the file's
    // existence is the only sign that it was made. An empty result means that the build failed,
    // and interruptedBuild checks for it before it starts anything.
    const QString qsPath = m_large.filePath(QStringLiteral("Large Editor.pkg"));
    PackageFixture::PackageOptions large;
    // 32 << 20 is 33554432 bytes. The rows that use this package run our pkgutil without an added
    // wait, so the size of the payload is what makes the step last long enough for a signal to
    // arrive during it.
    large.nPayloadFillBytes = 32 << 20;
    if (!QFileInfo::exists(qsPath) && !PackageFixture::BuildFlatPackage(qsPath, FixtureEdition::Editor, large))
        return QString();
    return qsPath;
}

// On success the command is still running when this returns, with its process id in cli and the id
// of the step in *pnStep. The caller has to send the signal and wait for the end. On failure the
// caller prints what the command wrote to standard error.
bool tst_cli::StartAtLongStep(CCliProcess& cli, const QString& qsWhen, const QString& qsInput, qint64* pnStep)
{
    // What the private temporary folder holds at the end is this build's.
    for (const QString& qsEntry : EntriesOf(PrivateTempDir()))
        RemoveTree(PrivateTempDir() + QLatin1Char('/') + qsEntry);
    // The stub and the file with its process id both lie in the test folder itself. The output
    // goes to the subfolder "out", so that its listing afterwards shows only what the build left
    // there.
    const QString qsStub = LongStepStub(m_pDir->path());
    const QString qsPid = Path(QStringLiteral("step.pid"));
    if (qsStub.isEmpty() || !QDir().mkpath(Path(QStringLiteral("out"))) ||
        !PackageFixture::WriteFile(Path(QStringLiteral("out/Custom.pkg")), kEarlierOutput))
        return false;
    // The stub sees these variables because the command hands its environment on to pkgutil. If it
    // did not, the stub would act as our pkgutil for each step and no process id would appear.
    cli.setProcessEnvironment(
        CliEnvironment({QStringLiteral("ORVEX_TOOL_PKGUTIL=") + qsStub, QStringLiteral("ORVEX_STUB_WHEN=") + qsWhen,
                        QStringLiteral("ORVEX_STUB_PID=") + qsPid}));
    // The option for pkgutil is inserted at index 1, directly after the command name. It is left
    // out for "check-wait", where the package is passed through and the signature check is the
    // long step.
    QStringList qslArguments{QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, qsInput,
                             Path(QStringLiteral("out/Custom.pkg"))};
    // The steps of expanding and flattening are pkgutil's in the window's flow.
    if (!qsWhen.startsWith(QLatin1String("check")))
        qslArguments.insert(1, QStringLiteral("--via-pkgutil"));
    cli.start(TestHelperPath(QStringLiteral("orvex-customize")), qslArguments);
    bool bOk = false;
    // Waits for one of two things: the stub has reached its step, or the command has ended without
    // getting there. The second condition keeps a command that failed early from using up the
    // whole waiting time.
    WaitUntil([&]() { return QFileInfo::exists(qsPid) || cli.state() == QProcess::NotRunning; });
    *pnStep = ReadAll(qsPid).trimmed().toLongLong(&bOk);
    // False when there was no process id to read, that is, when the command ended before the step.
    // *pnStep is not usable then.
    return bOk;
}

// The identities folder lies under XDG_DATA_HOME, outside the test folder, and is shared by all
// tests. A certificate or trust anchor left in it would change how the next test judges a
// signature.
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
    // ldd lists the libraries that are loaded through others as well as those linked directly. A
    // window library that comes in through some other dependency is therefore found too.
    const QString qsLdd = Program("ldd");
    if (qsLdd.isEmpty())
        QSKIP("ldd is not installed");
    const CommandResult ldd = Run(qsLdd, {TestHelperPath(QStringLiteral("orvex-customize"))});
    QVERIFY2(ldd.bSuccess, ldd.baStdErr.constData());
    // This check gives the next one its meaning: a listing without libQt5Core would not be the
    // expected listing at all, and the absence of the window libraries in it would prove nothing.
    QVERIFY2(ldd.baStdOut.contains("libQt5Core"), ldd.baStdOut.constData());
    QVERIFY2(!ldd.baStdOut.contains("libQt5Gui") && !ldd.baStdOut.contains("libQt5Widgets"), ldd.baStdOut.constData());
}

void tst_cli::usage_data()
{
    // The column "output" is a piece of text to look for, and "status" decides where: on standard
    // output for 0, in the single error line for anything else.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");

    QTest::newRow("help") << QStringList{"--help"} << QStringList() << 0 << "orvex-customize inspect    [--json] FILE";
    // The expected version comes from the function of the tool itself, so a new release does not
    // need a change here.
    QTest::newRow("version") << QStringList{"--version"} << QStringList() << 0
                             << QStringLiteral("orvex-customize %1\n").arg(ToolVersion());
    QTest::newRow("command help") << QStringList{"package", "--help"} << QStringList() << 0 << "--save-settings FILE";
    QTest::newRow("no command") << QStringList() << QStringList() << 2 << "no command given";
    QTest::newRow("unknown command") << QStringList{"build"} << QStringList() << 2 << "unknown command build";
    QTest::newRow("unknown option") << QStringList{"inspect", "--force", "x"} << QStringList() << 2
                                    << "unknown option --force";
    // The option is the last argument, so nothing follows that could be its value.
    QTest::newRow("option without its value") << QStringList{"package", "in.pkg", "out.pkg", "--settings"}
                                              << QStringList() << 2 << "--settings needs a value";
    // Here a value is given with the equals sign but is empty. It has to be refused in the same
    // words as a missing one, or the empty text would be used as a file name.
    QTest::newRow("empty value") << QStringList{"package", "--save-settings=", "in.pkg", "out.pkg"} << QStringList()
                                 << 2 << "--save-settings needs a value";
    QTest::newRow("missing operand") << QStringList{"package", "--settings", "s.xml", "in.pkg"} << QStringList() << 2
                                     << "package needs --settings FILE, IN.pkg and OUT.pkg";
    // The address is given as a separate argument after --timestamp here, and joined with an
    // equals sign in a later row; both ways of writing it are covered.
    QTest::newRow("time stamp without signing")
        << QStringList{"package", "--settings", "s.xml", "--timestamp", "http://tsa.example/", "in.pkg", "out.pkg"}
        << QStringList() << 2 << "--timestamp needs --sign NAME";
    // The argument after --timestamp is in.pkg. The expected error asks for a URL, so the name of
    // the package must not be taken as one.
    QTest::newRow("time stamp without URL off macOS")
        << QStringList{"package", "--settings", "s.xml", "--sign", "X", "--timestamp", "in.pkg", "out.pkg"}
        << QStringList() << 2 << "--timestamp: a time stamp needs the URL of a time-stamp authority here";
    QTest::newRow("time stamp of no authority URL")
        << QStringList{"package", "--settings", "s.xml", "--sign", "X", "--timestamp=ftp://tsa.example/",
                       "in.pkg",  "out.pkg"}
        << QStringList() << 2 << "\"ftp://tsa.example/\" is not the http:// or https:// URL";
    QTest::newRow("edition of no product") << QStringList{"settings", "--from", "s.xml", "--edition=pro", "o.xml"}
                                           << QStringList() << 2 << "--edition is \"pro\"";
    // The file "x" does not exist, yet the one expected error line is about the variable. A
    // malformed value is thus reported ahead of any problem with the operand, also for a command
    // that only reads.
    QTest::newRow("malformed SOURCE_DATE_EPOCH")
        << QStringList{"inspect", "x"} << QStringList{"SOURCE_DATE_EPOCH=yesterday"} << 2 << "SOURCE_DATE_EPOCH";
}

void tst_cli::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, output);

    // The files named in these rows are not created, since the refusal has to come from the
    // arguments or the environment alone.
    const CliRun run = RunCli(arguments, environment);
    QCOMPARE(run.nStatus, status);
    // Help and version are results that were asked for, so they belong on standard output and
    // standard error stays empty. A misuse is the reverse, which lets a pipeline read standard
    // output without having to filter messages from it.
    if (status == 0) {
        QVERIFY2(run.baOut.contains(output.toUtf8()), run.baOut.constData());
        QVERIFY(run.baErr.isEmpty());
    } else {
        QVERIFY(run.baOut.isEmpty());
        // One line exactly: a misuse must not be followed by the whole help text or by a second
        // message that results from the first.
        QCOMPARE(ErrorLines(run).size(), 1);
        QVERIFY2(run.baErr.startsWith("orvex-customize: ") && run.baErr.contains(output.toUtf8()),
                 run.baErr.constData());
    }
}

// --verbose shows the log, the command line's own lines among it; without it nothing.
void tst_cli::verboseLogsTheCommand()
{
    // A settings file is enough as input here, because the check is about the log and not about
    // what inspect reports.
    const CliRun verbose = RunCli({QStringLiteral("inspect"), QStringLiteral("--verbose"), m_qsSettings});
    QCOMPARE(verbose.nStatus, 0);
    QVERIFY2(verbose.baErr.contains("[orvex.cli] inspect ended with exit status 0"), verbose.baErr.constData());
    // The same command without the option, so a log line seen here could only come from logging
    // that is on by default.
    const CliRun quiet = RunCli({QStringLiteral("inspect"), m_qsSettings});
    QCOMPARE(quiet.nStatus, 0);
    QVERIFY2(quiet.baErr.isEmpty(), quiet.baErr.constData());
}

// package does what Save does in package mode; inspect reads back what it carries.
void tst_cli::packageIsReadByIndependentReaders()
{
    // All four programs are looked up before any work, so the test runs completely or is skipped.
    // A partial run would report success without having checked the install scripts.
    const QString qsPython = Program("python3");
    const QString qsBsdtar = Program("bsdtar");
    const QString qs7zz = Program("7zz");
    const QString qsCpio = Program("cpio");
    if (qsPython.isEmpty() || qsBsdtar.isEmpty() || qs7zz.isEmpty() || qsCpio.isEmpty())
        QSKIP("python3, bsdtar, 7zz and cpio are the independent readers (scripts/setup installs them)");

    const QString qsOutput = Path(QStringLiteral("out/Custom.pkg"));
    const QString qsCopy = Path(QStringLiteral("out/Copy.xml"));
    QVERIFY(QDir().mkpath(Path(QStringLiteral("out"))));
    // --save-settings gives a copy of the settings the package was built with, which is compared
    // further down with the file inside the package. --json puts the report on standard output, so
    // the warning must be found on standard error.
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                QStringLiteral("--save-settings"), qsCopy, QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // The vendor-like package is unsigned.
    QVERIFY2(ErrorLines(run) == QStringList(QStringLiteral("orvex-customize: warning: %1: it is not signed: nothing "
                                                           "shows who made it or that it is unchanged")
                                                .arg(m_qsEditorPackage)),
             run.baErr.constData());
    // The scripts take paths as arguments, so a report is first written to a file. The same path
    // is used again below for the report of inspect.
    const QString qsJson = Path(QStringLiteral("package.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    // The digest is computed again from the file on disk. This shows that the reported one belongs
    // to the finished output and not to an intermediate stage. The input is reported separately
    // with its own signature, here 'none'.
    QVERIFY2(Python(QStringLiteral("import hashlib, json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert r['output'] == sys.argv[2], r\n"
                                   "assert r['sha256'] == hashlib.sha256(open(sys.argv[2], 'rb').read()).hexdigest()\n"
                                   "assert (r['edition'], r['version']) == ('editor', '2025.3.0.18450'), r\n"
                                   "assert r['signed'] is False and r['changed'] is True, r\n"
                                   "assert len(r['warnings']) == 1 and 'is not signed' in r['warnings'][0], r\n"
                                   "assert r['signature'] is None, r\n"
                                   "assert r['input']['path'] == sys.argv[3], r\n"
                                   "assert r['input']['signature']['status'] == 'none', r\n"),
                    {qsJson, qsOutput, m_qsEditorPackage}, &baPython),
             baPython.constData());

    // The check script reads the archive on its own. Both its exit status and its closing "OK"
    // line are required, so a script that stopped early without an error would not pass.
    const CommandResult check = Run(qsPython, {QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsOutput});
    QVERIFY2(check.bSuccess && check.baStdOut.endsWith("OK\n"), check.baStdOut.constData());
    const CommandResult test = Run(qs7zz, {QStringLiteral("t"), qsOutput});
    QVERIFY2(test.bSuccess && test.baStdOut.contains("Everything is Ok"), test.baStdOut.constData());

    // The install scripts, through bsdtar, python's gzip and GNU cpio.
    const QString qsExtract = Path(QStringLiteral("extract"));
    // The folder has to exist before the call, because bsdtar changes into the folder given with
    // -C and does not create it.
    QVERIFY(QDir().mkpath(qsExtract));
    QVERIFY(Run(qsBsdtar, {QStringLiteral("-xf"), qsOutput, QStringLiteral("-C"), qsExtract}).bSuccess);
    const QString qsScripts = Path(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(qsScripts));
    // The Scripts entry is a cpio archive compressed with gzip. Python undoes the compression
    // only; the unpacking is left to cpio, so each layer is read by a different program.
    QVERIFY2(Python(QStringLiteral("import gzip, sys\n"
                                   "open(sys.argv[2], 'wb').write(gzip.open(sys.argv[1]).read())\n"),
                    {qsExtract + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts"), Path(QStringLiteral("scripts.cpio"))},
                    &baPython),
             baPython.constData());
    // cpio -i unpacks into its current folder, so the working directory decides where the scripts
    // go. Run has no parameter for that, which is why the options are filled in here. -d lets cpio
    // create folders as it needs them.
    CommandOptions inScripts;
    inScripts.output = CommandOptions::Output::Capture;
    inScripts.qsWorkingDirectory = qsScripts;
    const CommandResult cpio = RunBounded(
        qsCpio, {QStringLiteral("-id"), QStringLiteral("--file=") + Path(QStringLiteral("scripts.cpio"))}, inScripts);
    QVERIFY2(cpio.bSuccess, cpio.baStdErr.constData());
    // The file is compared byte for byte with the copy from --save-settings. The test for the XML
    // declaration comes first, because two empty results would also be equal.
    const QByteArray baCarried = ReadAll(qsScripts + QStringLiteral("/ProfStore.xml"));
    QVERIFY(baCarried.startsWith("<?xml"));
    QCOMPARE(baCarried, ReadAll(qsCopy));
    const QByteArray baPostinstall = ReadAll(qsScripts + QStringLiteral("/postinstall"));
    // Each text is one of the edits that EditorSettings switches on: copying the settings file,
    // setting the default viewer, and the login method of iManage. loginMethod is written with
    // slashes here, while the settings file joins the same words as iManage10loginMethod.
    for (const char* pszEdit :
         {"editorXmlFileCopy=1", "setdefaultpdf=1", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;"})
        QVERIFY2(baPostinstall.contains(pszEdit), pszEdit);
    // The program has to be executable after unpacking, so its mode must have come through the
    // rewritten scripts archive and not only its bytes.
    QVERIFY(QFileInfo(qsScripts + QStringLiteral("/duti")).isExecutable());

    // inspect reports the settings the package carries, and the vendor's package as it came.
    const CliRun inspect = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsOutput});
    // Both packages are read, because the vendor's is the control: it must show no customization,
    // or the positive answers for the built one would say nothing.
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    const CliRun vendor = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), m_qsEditorPackage});
    QVERIFY2(vendor.nStatus == 0, vendor.baErr.constData());
    QVERIFY(PackageFixture::WriteFile(qsJson, inspect.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("vendor.json")), vendor.baOut));
    // Hidden items and toolbar entries are compared as whole lists, so an additional name fails
    // just as a missing one does. 'refused' has to be None for both packages, which means that a
    // built package could be used as an input again.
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
                                   "assert v['signed'] is False and r['signed'] is False, v\n"
                                   "assert v['signature']['status'] == 'none', v\n"
                                   "assert r['signature']['status'] == 'none', r\n"
                                   "assert v['refused'] is None and r['refused'] is None, (v, r)\n"),
                    {qsJson, Path(QStringLiteral("vendor.json"))}, &baPython),
             baPython.constData());
}

// Twice the same inputs with SOURCE_DATE_EPOCH: the same bytes, and the second run
// leaves the output alone. Settings that differ in one value give a package of the
// same size, which replaces the output: it is judged by its bytes.
void tst_cli::sourceDateEpochGivesSameBytes()
{
    // Two output names are used so that the test also shows that the path of the output does not
    // get into its bytes.
    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    const QString qsOther = Path(QStringLiteral("Other.pkg"));
    const QStringList qslEnvironment{QStringLiteral("SOURCE_DATE_EPOCH=") + QString::fromLatin1(kEpoch)};
    // Only the target and the settings file vary between the builds. The input package and the
    // fixed time are the same each time, so any difference in the bytes comes from the settings.
    const auto build = [&](const QString& qsTarget, const QString& qsSettings) {
        return RunCli({QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"), qsSettings,
                       m_qsEditorPackage, qsTarget},
                      qslEnvironment);
    };

    const CliRun first = build(qsOutput, m_qsSettings);
    QVERIFY2(first.nStatus == 0, first.baErr.constData());
    const QByteArray baFirst = ReadAll(qsOutput);
    // Taken before the wait, so that a rewrite with equal bytes would still be noticed through a
    // newer time.
    const QDateTime modified = QFileInfo(qsOutput).lastModified();
    // Longer than one second, so that a second write would get a different time even on a file
    // system that keeps whole seconds only.
    QTest::qWait(1100);
    const CliRun second = build(qsOutput, m_qsSettings);
    QVERIFY2(second.nStatus == 0, second.baErr.constData());
    const CliRun other = build(qsOther, m_qsSettings);
    QVERIFY2(other.nStatus == 0, other.baErr.constData());

    // Three separate statements: a second build gives the same bytes, a build to another name
    // gives them too, and the existing file was not written again. Equal bytes alone would not
    // show the last one.
    QCOMPARE(ReadAll(qsOutput), baFirst);
    QCOMPARE(ReadAll(qsOther), baFirst);
    QCOMPARE(QFileInfo(qsOutput).lastModified(), modified);

    // Settings that differ in one value: a package of the same size but other bytes,
    // which must replace the output. Which value gives the same size depends on the
    // compressor, so the first of these that does is taken.
    const QVector<std::function<void(EditorXmlData*)>> oneValueChanged{
        [](EditorXmlData* pData) { pData->m_bHideMyApps = true; },
        [](EditorXmlData* pData) { pData->m_bShowStartPage = true; },
        [](EditorXmlData* pData) { pData->m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumberinG.dylib;"); },
    };
    // Declared outside the loop because the checks after it need the report and bytes of the last
    // build, the one whose size matched.
    CliRun third;
    QByteArray baThird;
    for (const auto& change : oneValueChanged) {
        EditorXmlData data = EditorSettings();
        change(&data);
        const QString qsChanged = Path(QStringLiteral("Changed.xml"));
        QVERIFY(WriteSettings(qsChanged, data, true));
        // The first package is put back for each candidate. Otherwise the second round would
        // replace the output of the first one, and the comparison with baFirst would no longer
        // describe what the build found in place.
        QVERIFY(PackageFixture::WriteFile(qsOutput, baFirst));
        third = build(qsOutput, qsChanged);
        QVERIFY2(third.nStatus == 0, third.baErr.constData());
        baThird = ReadAll(qsOutput);
        // Equal size is the interesting case: a command that compared only sizes would take the
        // new package for the old one and leave the output alone. Candidates with another size do
        // not show this and are passed over.
        if (baThird.size() == baFirst.size())
            break;
    }
    // Fails with its own message when none of the candidates fits, since the check of the bytes
    // below would otherwise pass without having tested the case it is there for.
    QVERIFY2(baThird.size() == baFirst.size(), "no change of one value gave a package of the same size");
    QVERIFY(baThird != baFirst);

    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("first.json")), first.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("second.json")), second.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("third.json")), third.baOut));
    QByteArray baPython;
    // The field 'changed' has to agree with what was seen on disk: true for the first build, false
    // for the repeated one, true again after the changed setting. The last digest is computed from
    // the file that now stands at the output path.
    QVERIFY2(
        Python(QStringLiteral("import hashlib, json, sys\n"
                              "a, b, c = (json.load(open(p)) for p in sys.argv[1:4])\n"
                              "assert a['changed'] is True and b['changed'] is False, (a, b)\n"
                              "assert a['sha256'] == b['sha256'], (a, b)\n"
                              "assert c['changed'] is True and c['sha256'] != a['sha256'], (a, c)\n"
                              "assert c['sha256'] == hashlib.sha256(open(sys.argv[4], 'rb').read()).hexdigest()\n"),
               {Path(QStringLiteral("first.json")), Path(QStringLiteral("second.json")),
                Path(QStringLiteral("third.json")), qsOutput},
               &baPython),
        baPython.constData());
}

// package passes the vendor's package through without pkgutil (a pkgutil that cannot
// flatten does not matter), and gives a package that expands to what --via-pkgutil's does.
void tst_cli::packagePassesThroughWithoutPkgutil()
{
    // Only flattening fails in this stub; the other steps reach our pkgutil. A build that passes
    // the package through must therefore succeed with it, while one that flattens would end with
    // status 1.
    const QString qsStub = FailingStub(Path(QStringLiteral("pkgutil-flatten")), QStringLiteral("pkgutil"), "--flatten",
                                       "echo flatten failed >&2\nexit 1");
    QVERIFY(!qsStub.isEmpty());
    const QString qsPassedThrough = Path(QStringLiteral("PassedThrough.pkg"));
    const QString qsViaPkgutil = Path(QStringLiteral("ViaPkgutil.pkg"));
    const QString qsEpoch = QStringLiteral("SOURCE_DATE_EPOCH=") + QString::fromLatin1(kEpoch);
    const CliRun passedThrough = RunCli(
        {QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, m_qsEditorPackage, qsPassedThrough},
        {qsEpoch, QStringLiteral("ORVEX_TOOL_PKGUTIL=") + qsStub});
    QVERIFY2(passedThrough.nStatus == 0, passedThrough.baErr.constData());
    // This run gets the same fixed time but not the stub, because --via-pkgutil really does
    // flatten.
    const CliRun viaPkgutil = RunCli({QStringLiteral("package"), QStringLiteral("--via-pkgutil"),
                                      QStringLiteral("--settings"), m_qsSettings, m_qsEditorPackage, qsViaPkgutil},
                                     {qsEpoch});
    QVERIFY2(viaPkgutil.nStatus == 0, viaPkgutil.baErr.constData());

    // Both packages are expanded by the same reader into separate folders, and the descriptions of
    // the trees are compared. The archives themselves need not be equal byte for byte, as
    // different programs wrote them.
    PackageFixture::Tree passedTree;
    PackageFixture::Tree viaTree;
    QString qsError;
    QVERIFY2(PackageReaders::Expand(QStringLiteral("pkgutil"), qsPassedThrough, Path(QStringLiteral("passed")),
                                    &passedTree, &qsError),
             qPrintable(qsError));
    QVERIFY2(PackageReaders::Expand(QStringLiteral("pkgutil"), qsViaPkgutil, Path(QStringLiteral("via")), &viaTree,
                                    &qsError),
             qPrintable(qsError));
    QCOMPARE(PackageFixture::Describe(passedTree), PackageFixture::Describe(viaTree));
}

// On a terminal the long steps print their time; --quiet and a pipe see none of it.
void tst_cli::progressOnlyOnTerminal()
{
    // The command prints its progress only when it is attached to a terminal, which a captured run
    // is not. The script program starts it on a pseudo terminal and passes on what it prints
    // there.
    const QString qsScript = Program("script");
    if (qsScript.isEmpty())
        QSKIP("script (util-linux) gives the command a terminal");
    // script hands the command line to a shell, and the name of the package contains a space.
    // Single quotes keep such a path together; a path that itself contained a single quote would
    // not survive this.
    const auto quoted = [](const QString& qsText) { return QLatin1Char('\'') + qsText + QLatin1Char('\''); };
    const auto onTerminal = [&](const QString& qsOptions) {
        const QString qsCommand =
            QStringLiteral("%1 package %2 --settings %3 %4 %5")
                .arg(quoted(TestHelperPath(QStringLiteral("orvex-customize"))), qsOptions, quoted(m_qsSettings),
                     quoted(m_qsEditorPackage), quoted(Path(QStringLiteral("Custom.pkg"))));
        // -q suppresses the messages of script itself, -e makes it return the exit status of the
        // command, without which bSuccess would say nothing about the build, and -c gives the
        // command line. The recording goes to /dev/null, as the output is captured anyway.
        return Run(qsScript, {QStringLiteral("-qec"), qsCommand, QStringLiteral("/dev/null")});
    };

    const CommandResult shown = onTerminal(QString());
    QVERIFY2(shown.bSuccess, shown.baStdOut.constData());
    // A terminal turns a line feed into carriage return and line feed, so the carriage return is
    // optional in the pattern. The dot does not match a line feed, which keeps each match within
    // one line, and the time must have two decimals, as in "0.42 s".
    const QRegularExpression step(
        QStringLiteral("orvex-customize: (expanding|flattening) .* \\.\\.\\. \\d+\\.\\d\\d s\\r?\\n"));
    // Two matches are required for the two long steps of a build. A line that was started but
    // never completed with its time would not be counted.
    QCOMPARE(QString::fromUtf8(shown.baStdOut).count(step), 2);
    const CommandResult quiet = onTerminal(QStringLiteral("--quiet"));
    QVERIFY2(quiet.bSuccess, quiet.baStdOut.constData());
    // The whole output has to be empty with --quiet, which also covers any warning about the
    // unsigned input.
    QVERIFY2(quiet.baStdOut.trimmed().isEmpty(), quiet.baStdOut.constData());
}

void tst_cli::failureLeavesOutput_data()
{
    // The status tells the two kinds of failure apart: 2 for an input or argument that is refused,
    // 1 for work that was begun and failed, such as a pkgutil that ends with an error.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("status");
    // What the error line says: the file it names and the reason, as far as the row checks it.
    QTest::addColumn<QString>("named");

    // Placeholders, replaced in the test: @PKG@ the editor package, @SET@ the settings
    // file, @DIR@ the test folder, @OUT@ the output, @LINK@ a link to it, @FIFO@ a named
    // pipe, @DEV@ a character device; @FLATTEN@, @EXPAND@ and @KILLED@ pkgutils that fail
    // to flatten, fail to expand and are killed while expanding.
    const QStringList qslPackage{"package", "--settings", "@SET@", "@PKG@", "@OUT@"};
    // These helpers build the argument lists with a single part exchanged: the input package here,
    // the output in the three that follow. Everything else in the row is valid, so the failure can
    // be traced to that part.
    const auto package = [](const QString& qsInput) {
        return QStringList{"package", "--settings", "@SET@", qsInput, "@OUT@"};
    };
    const auto packageTo = [](const QString& qsOutput) {
        return QStringList{"package", "--settings", "@SET@", "@PKG@", qsOutput};
    };
    const auto settingsTo = [](const QString& qsOutput) {
        return QStringList{"settings", "--from", "@SET@", qsOutput};
    };
    const auto profileTo = [](const QString& qsOutput) {
        return QStringList{"profile", "--settings", "@SET@", qsOutput};
    };
    // A pattern with two kinds of gaps: arg fills in the name of the package when the row is made,
    // while @DIR@ stays until the test knows its folder.
    const QString qsExpand = QStringLiteral("@DIR@/%1.pkg: the package cannot be expanded: ");
    // What the install scripts hold is checked before the build, as inspect checks it.
    const QString qsRefused = QStringLiteral("@DIR@/%1.pkg: ");
    const QString qsScripts = qsRefused + QStringLiteral("The scripts archive Orvex_PDF_Editor.pkg/Scripts");
    QTest::newRow("missing package") << package("@DIR@/missing.pkg") << QStringList() << 2 << "missing.pkg";
    QTest::newRow("not a package") << package("@DIR@/notes.txt") << QStringList() << 2 << "notes.txt";
    QTest::newRow("truncated package") << package("@DIR@/truncated.pkg") << QStringList() << 2 << "truncated.pkg";
    QTest::newRow("hostile entry name") << package("@DIR@/escape.pkg") << QStringList() << 2 << "escape.pkg";
    // The same package appears in this row and the next. Passed through, the command reads the
    // payload and finds the wrong checksum itself; with --via-pkgutil the expansion finds it. Both
    // end with status 2, as the fault is in the input, but the wording differs.
    QTest::newRow("payload that fails its checksum")
        << package("@DIR@/checksum.pkg") << QStringList() << 2
        << "@DIR@/checksum.pkg: the package cannot be read: Orvex_PDF_Editor.pkg/Payload does not match its archived "
           "checksum";
    QTest::newRow("payload that fails its checksum, through pkgutil")
        << (package("@DIR@/checksum.pkg") + QStringList{"--via-pkgutil"}) << QStringList() << 2
        << qsExpand.arg("checksum") + "Orvex_PDF_Editor.pkg/Payload does not match its archived checksum";
    QTest::newRow("named pipe in Scripts")
        << package("@DIR@/scripts-fifo.pkg") << QStringList() << 2
        << qsScripts.arg("scripts-fifo") + " holds pipe, which is neither a file, a folder nor a symbolic link";
    QTest::newRow("device in Scripts") << package("@DIR@/scripts-device.pkg") << QStringList() << 2
                                       << qsScripts.arg("scripts-device") +
                                              " holds null, which is neither a file, a folder nor a symbolic link";
    QTest::newRow("hard link in Scripts") << package("@DIR@/scripts-hardlink.pkg") << QStringList() << 2
                                          << qsScripts.arg("scripts-hardlink") + " holds the hard link again";
    QTest::newRow("name with .. in Scripts")
        << package("@DIR@/scripts-dotdot.pkg") << QStringList() << 2
        << qsScripts.arg("scripts-dotdot") + ": The entry \"../escape\" contains \"..\"";
    QTest::newRow("absolute name in Scripts")
        << package("@DIR@/scripts-absolute.pkg") << QStringList() << 2
        << qsScripts.arg("scripts-absolute") + ": The entry \"@DIR@/escape\" has an absolute path";
    // The filler is 70 << 20 = 73400320 bytes and the limit is 64 << 20 = 67108864. The message
    // says "declares", so the size given in the archive is what gets compared with the limit.
    // Spaces compress well, so the package file itself stays small.
    QTest::newRow("Scripts inflating beyond 64 MiB")
        << package("@DIR@/scripts-big.pkg") << QStringList() << 2
        << qsRefused.arg("scripts-big") +
               "Orvex_PDF_Editor.pkg/Scripts/filler, which declares 73400320 bytes, is refused: the compressed "
               "entries and install-scripts archives of a package may inflate to at most 67108864 bytes";
    QTest::newRow("package of another product") << package("@DIR@/other.pkg") << QStringList() << 2 << "other.pkg";
    // The package here is the reader's and the settings are the editor's. The error names the
    // settings file, whereas the row with a contradicting --edition names the package.
    QTest::newRow("wrong edition") << package("@DIR@/reader.pkg") << QStringList() << 2 << "ProfStore.xml";
    QTest::newRow("install script the tool does not know")
        << package("@DIR@/unknown-script.pkg") << QStringList() << 2 << "editorXmlFileCopy=0";
    QTest::newRow("contradicting --edition")
        << (qslPackage + QStringList{"--edition", "reader"}) << QStringList() << 2 << "Orvex Editor.pkg";
    QTest::newRow("malformed settings") << QStringList{"package", "--settings", "@DIR@/broken.xml", "@PKG@", "@OUT@"}
                                        << QStringList() << 2 << "broken.xml";
    QTest::newRow("missing settings") << QStringList{"package", "--settings", "@DIR@/none.xml", "@PKG@", "@OUT@"}
                                      << QStringList() << 2 << "none.xml";
    // The stub prints "pkgutil: cannot read the disk", and the expected line has only the part
    // after the program's name. The command therefore removes that prefix before it adds its own
    // text with the path of the output.
    QTest::newRow("expansion fails") << (qslPackage + QStringList{"--via-pkgutil"})
                                     << QStringList{"ORVEX_TOOL_PKGUTIL=@EXPAND@"} << 1
                                     << "@OUT@: the package cannot be expanded: cannot read the disk";
    // A program ended by a signal has no exit status to report, so the message says that it
    // crashed and names its path.
    QTest::newRow("pkgutil killed while expanding")
        << (qslPackage + QStringList{"--via-pkgutil"}) << QStringList{"ORVEX_TOOL_PKGUTIL=@KILLED@"} << 1
        << "@OUT@: the package cannot be expanded: @KILLED@ crashed";
    // This stub also writes a line to standard output. The reason has to be taken from standard
    // error, and the total of one error line shows that the other text is not passed on.
    QTest::newRow("flattening fails") << (qslPackage + QStringList{"--via-pkgutil"})
                                      << QStringList{"ORVEX_TOOL_PKGUTIL=@FLATTEN@"} << 1
                                      << "@OUT@: the package cannot be flattened: flatten failed";
    // Replacing a link could change either the link or the file it points to, so the command
    // refuses it. The test checks afterwards that the link is still one and that its target is
    // unchanged.
    QTest::newRow("package OUT a symbolic link to a regular file")
        << packageTo("@LINK@") << QStringList() << 2 << "@LINK@ is a symbolic link; refusing to replace it";
    QTest::newRow("package --save-settings a symbolic link")
        << (qslPackage + QStringList{"--save-settings", "@LINK@"}) << QStringList() << 2
        << "@LINK@ is a symbolic link; refusing to replace it";
    QTest::newRow("settings OUT a named pipe")
        << settingsTo("@FIFO@") << QStringList() << 2 << "@FIFO@ is a named pipe; refusing to replace it";
    QTest::newRow("settings OUT a character device")
        << settingsTo("@DEV@") << QStringList() << 2 << "@DEV@ is a character device; refusing to replace it";
    QTest::newRow("settings OUT a symbolic link to a regular file")
        << settingsTo("@LINK@") << QStringList() << 2 << "@LINK@ is a symbolic link; refusing to replace it";
    // An entry in /proc/self/fd is a symbolic link, so it falls under the same rule as an ordinary
    // link. The path is not in the test folder and needs no placeholder.
    QTest::newRow("profile OUT a /proc/self/fd path") << profileTo("/proc/self/fd/1") << QStringList() << 2
                                                      << "/proc/self/fd/1 is a symbolic link; refusing to replace it";
    QTest::newRow("profile OUT a folder")
        << profileTo("@DIR@") << QStringList() << 2 << "@DIR@ is a folder; refusing to replace it";
    QTest::newRow("profile from malformed settings")
        << QStringList{"profile", "--settings", "@DIR@/broken.xml", "@OUT@"} << QStringList() << 2 << "broken.xml";
    QTest::newRow("profile signed by nobody")
        << QStringList{"profile", "--settings", "@SET@", "--sign", "Nobody", "@OUT@"} << QStringList() << 2 << "Nobody";
    QTest::newRow("settings for the other edition")
        << QStringList{"settings", "--from", "@SET@", "--edition", "reader", "@OUT@"} << QStringList() << 2
        << "ProfStore.xml";

    // An output that is also an input, under another name, is refused before any work:
    // @LINKPKG@ and @LINKSET@ are links to the package and to the settings file.
    QTest::newRow("output is the package, through ./")
        << QStringList{"package", "--settings", "@SET@", "@PKG@", "@DIR@/./Orvex Editor.pkg"} << QStringList() << 2
        << "@DIR@/./Orvex Editor.pkg";
    // The two names differ as text but lead to one file, so a comparison of the strings would not
    // find it. Without the refusal the input would be overwritten by its own result.
    QTest::newRow("output is a link to the package")
        << QStringList{"package", "--settings", "@SET@", "@PKG@", "@LINKPKG@"} << QStringList() << 2 << "@LINKPKG@";
    QTest::newRow("--save-settings is the package, through ./")
        << (qslPackage + QStringList{"--save-settings", "@DIR@/./Orvex Editor.pkg"}) << QStringList() << 2
        << "@DIR@/./Orvex Editor.pkg";
    QTest::newRow("--save-settings is a link to the settings file")
        << (qslPackage + QStringList{"--save-settings", "@LINKSET@"}) << QStringList() << 2 << "@LINKSET@";
    // Two outputs of one run with the same name: whichever was written last would replace the
    // other, although the command had reported both.
    QTest::newRow("--save-settings is the output")
        << (qslPackage + QStringList{"--save-settings", "@OUT@"}) << QStringList() << 2 << "@OUT@";
    QTest::newRow("profile over its settings file, through ./")
        << QStringList{"profile", "--settings", "@SET@", "@DIR@/./ProfStore.xml"} << QStringList() << 2
        << "@DIR@/./ProfStore.xml";
    QTest::newRow("settings over its source, through a link")
        << QStringList{"settings", "--from", "@SET@", "@LINKSET@"} << QStringList() << 2 << "@LINKSET@";
}

void tst_cli::failureLeavesOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, named);
    // Checked while the arguments still hold the placeholder, because after the replacement the
    // device is an ordinary path. Rows without a device also run for other users.
    if (arguments.contains(QStringLiteral("@DEV@")) && ::geteuid() != 0)
        QSKIP("only root can make a device node");

    using Kind = PackageFixture::TreeItem::Kind;
    // The files for all rows are made each time, whichever row is running. This keeps the table
    // free of file handling and gives each run the same folder to compare with afterwards.
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("notes.txt")), "not a package\n"));
    // The first 3000 bytes only, so the file begins as a real package does and then stops short.
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("truncated.pkg")), ReadAll(m_qsEditorPackage).left(3000)));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("escape.pkg")),
                                      EditorPackage({{QStringLiteral("../escape"), Kind::File, 0644, "x"}})));
    PackageFixture::XarOptions wrongChecksum;
    wrongChecksum.qsWrongArchivedChecksum = QStringLiteral("Orvex_PDF_Editor.pkg/Payload");
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("checksum.pkg")), EditorPackage({}, wrongChecksum)));
    // Each entry gets a package of its own, named after the first member, so "fifo" becomes
    // scripts-fifo.pkg. For the pipe and the device the type bits are part of the mode. The
    // absolute name points into the test folder, so if it were ever unpacked the comparison of the
    // folder's entries would show it.
    const QVector<QPair<QString, PackageFixture::TreeItem>> hostileScripts{
        {QStringLiteral("fifo"), {QStringLiteral("./pipe"), Kind::File, S_IFIFO | 0644, {}}},
        {QStringLiteral("device"), {QStringLiteral("./null"), Kind::File, S_IFCHR | 0644, {}}},
        {QStringLiteral("hardlink"), {QStringLiteral("./again"), Kind::Hardlink, 0755, "./postinstall"}},
        {QStringLiteral("dotdot"), {QStringLiteral("../escape"), Kind::File, 0644, "x"}},
        {QStringLiteral("absolute"), {m_pDir->path() + QStringLiteral("/escape"), Kind::File, 0644, "x"}},
        {QStringLiteral("big"), {QStringLiteral("./filler"), Kind::File, 0644, QByteArray(70 << 20, ' ')}}};
    for (const auto& hostile : hostileScripts)
        QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("scripts-%1.pkg").arg(hostile.first)),
                                          EditorPackageWithScripts({hostile.second})));
    // A valid package, but one built as a component only, which the command does not take for a
    // package of its product.
    PackageFixture::PackageOptions componentOnly;
    componentOnly.bComponentOnly = true;
    QVERIFY(PackageFixture::BuildFlatPackage(Path(QStringLiteral("other.pkg")), FixtureEdition::Editor, componentOnly));
    QVERIFY(PackageFixture::BuildFlatPackage(Path(QStringLiteral("reader.pkg")), FixtureEdition::Reader));
    PackageFixture::PackageOptions unknownScript;
    // A postinstall script that runs without error but has none of the lines the command edits.
    // The expected error names the first one it misses, editorXmlFileCopy=0.
    unknownScript.baPostinstall = "#!/bin/sh\nexit 0\n";
    QVERIFY(PackageFixture::BuildFlatPackage(Path(QStringLiteral("unknown-script.pkg")), FixtureEdition::Editor,
                                             unknownScript));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("broken.xml")), "<OrvexPDFEditor><Profstore>"));
    const QString qsFlatten = FailingStub(Path(QStringLiteral("pkgutil-flatten")), QStringLiteral("pkgutil"),
                                          "--flatten", "echo noise on stdout\necho flatten failed >&2\nexit 1");
    const QString qsExpand = FailingStub(Path(QStringLiteral("pkgutil-expand")), QStringLiteral("pkgutil"), "--expand",
                                         "echo 'pkgutil: cannot read the disk' >&2\nexit 1");
    // The stub writes a line and then kills itself with a signal that cannot be caught, so the
    // command sees a program that neither finished nor reported a status.
    const QString qsKilled = FailingStub(Path(QStringLiteral("pkgutil-killed")), QStringLiteral("pkgutil"), "--expand",
                                         "echo 'pkgutil: about to die' >&2\nkill -KILL $$");
    QVERIFY(!qsFlatten.isEmpty() && !qsExpand.isEmpty() && !qsKilled.isEmpty());

    QVERIFY(QFile::link(m_qsEditorPackage, Path(QStringLiteral("link.pkg"))));
    QVERIFY(QFile::link(m_qsSettings, Path(QStringLiteral("link.xml"))));
    // The inputs are kept in memory because some rows name them as outputs. Comparing them
    // afterwards shows that the refusal came before anything was written.
    const QByteArray baPackage = ReadAll(m_qsEditorPackage);
    const QByteArray baSettings = ReadAll(m_qsSettings);

    const QString qsOutput = Path(QStringLiteral("Existing output"));
    // The output exists before the run, so each row tests what happens to an earlier result and
    // not only that no new file appears.
    QVERIFY(PackageFixture::WriteFile(qsOutput, kEarlierOutput));
    const QString qsLink = Path(QStringLiteral("out-link"));
    const QString qsFifo = Path(QStringLiteral("out-fifo"));
    const QString qsDevice = Path(QStringLiteral("out-device"));
    QVERIFY(QFile::link(qsOutput, qsLink));
    QCOMPARE(::mkfifo(QFile::encodeName(qsFifo).constData(), 0600), 0);
    // Only root may create a device node, so it is missing for other users. The rows that need it
    // were skipped above.
    if (::geteuid() == 0)
        QCOMPARE(::mknod(QFile::encodeName(qsDevice).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    // Taken once everything the test makes itself is in place, so that the same listing after the
    // run differs only if the command added or removed something.
    const QStringList qslBefore =
        QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The text is taken by value because replace changes it. The placeholders are closed by @ on
    // both sides, so @LINK@ does not match inside @LINKPKG@, and no replacement depends on the
    // order.
    const auto fill = [&](QString qsText) {
        return qsText.replace(QLatin1String("@PKG@"), m_qsEditorPackage)
            .replace(QLatin1String("@SET@"), m_qsSettings)
            .replace(QLatin1String("@LINKPKG@"), Path(QStringLiteral("link.pkg")))
            .replace(QLatin1String("@LINKSET@"), Path(QStringLiteral("link.xml")))
            .replace(QLatin1String("@DIR@"), m_pDir->path())
            .replace(QLatin1String("@OUT@"), qsOutput)
            .replace(QLatin1String("@LINK@"), qsLink)
            .replace(QLatin1String("@FIFO@"), qsFifo)
            .replace(QLatin1String("@DEV@"), qsDevice)
            .replace(QLatin1String("@FLATTEN@"), qsFlatten)
            .replace(QLatin1String("@EXPAND@"), qsExpand)
            .replace(QLatin1String("@KILLED@"), qsKilled);
    };
    for (QString& qsArgument : arguments)
        qsArgument = fill(qsArgument);
    // The environment needs the same treatment, since the assignments name the failing stubs,
    // whose paths exist only in this test's folder.
    for (QString& qsAssignment : environment)
        qsAssignment = fill(qsAssignment);

    const CliRun run = RunCli(arguments, environment);
    QCOMPARE(run.nStatus, status);
    QVERIFY(run.baOut.isEmpty());
    const QStringList qslLines = ErrorLines(run);
    // One line even though the input package is unsigned and a successful build would warn about
    // that: when a run fails, only the reason is told.
    QVERIFY2(qslLines.size() == 1, run.baErr.constData());
    QVERIFY2(qslLines.first().startsWith(QLatin1String("orvex-customize: ")) && qslLines.first().contains(fill(named)),
             qPrintable(qslLines.first()));
    // Checked in each row, also where the output was not the file in question. The two input files
    // follow for the same reason.
    QCOMPARE(ReadAll(qsOutput), kEarlierOutput);
    QCOMPARE(ReadAll(m_qsEditorPackage), baPackage);
    QCOMPARE(ReadAll(m_qsSettings), baSettings);
    // Nothing is left beside the output, and what stood in its place is as it was.
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             qslBefore);
    // A rename onto the link would have left a regular file here, with the target still holding
    // its old content, so the check of the output alone would not notice it.
    QVERIFY(QFileInfo(qsLink).isSymLink());
    QVERIFY(QFileInfo(qsFifo).exists() && !QFileInfo(qsFifo).isFile());
}

// The reason of a tool is told once, in the error line; the tool's own lines do not reach
// the terminal, not even with --verbose.
void tst_cli::toolReasonToldOnce()
{
    // The package whose payload fails its archived checksum is used because the reason then comes
    // from the tool that expands it and has to travel through the command to the user.
    PackageFixture::XarOptions wrongChecksum;
    wrongChecksum.qsWrongArchivedChecksum = QStringLiteral("Orvex_PDF_Editor.pkg/Payload");
    const QString qsPackage = Path(QStringLiteral("checksum.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsPackage, EditorPackage({}, wrongChecksum)));
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--via-pkgutil"), QStringLiteral("--verbose"),
                               QStringLiteral("--settings"), m_qsSettings, qsPackage, Path(QStringLiteral("Out.pkg"))});
    QCOMPARE(run.nStatus, 2);
    const QStringList qslLines = ErrorLines(run);
    // Counted over all lines of standard error, the log included. A log line that repeated the
    // reason would make this 2.
    QCOMPARE(qslLines.filter(QStringLiteral("does not match its archived checksum")).size(), 1);
    QVERIFY2(qslLines.filter(QRegularExpression(QStringLiteral("^pkgutil: "))).isEmpty(), run.baErr.constData());
    // The error line, once; with --verbose the command's end is logged after it.
    const QString qsErrorStart = QStringLiteral("orvex-customize: %1: the package cannot be expanded: ").arg(qsPackage);
    QVERIFY2(std::count_if(qslLines.cbegin(), qslLines.cend(),
                           [&](const QString& qsLine) { return qsLine.startsWith(qsErrorStart); }) == 1,
             run.baErr.constData());
}

// A write the system refuses is failed work (status 1), with the system's reason; an
// existing output stays. A full disk and a read-only one are small file systems of their
// own; a read-only folder refuses only a user other than root.
void tst_cli::failedWriteIsFailedWork_data()
{
    // The column qsDisk names the situation and not a path: "full", "full temporary" and
    // "read-only" are set up as small file systems, "locked" as a folder without write permission.
    QTest::addColumn<QString>("qsCommand");
    QTest::addColumn<QString>("qsDisk");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("package onto a full disk") << "package"
                                              << "full"
                                              << "No space left on device";
    QTest::newRow("package expanded in a full temporary folder") << "package"
                                                                 << "full temporary"
                                                                 << "No space left on device";
    QTest::newRow("package onto a read-only disk") << "package"
                                                   << "read-only"
                                                   << "Read-only file system";
    QTest::newRow("settings onto a read-only disk") << "settings"
                                                    << "read-only"
                                                    << "Read-only file system";
    QTest::newRow("profile into a read-only folder") << "profile"
                                                     << "locked"
                                                     << "Permission denied";
    QTest::newRow("package into a read-only folder") << "package"
                                                     << "locked"
                                                     << "Permission denied";
}

void tst_cli::failedWriteIsFailedWork()
{
    QFETCH(QString, qsCommand);
    QFETCH(QString, qsDisk);
    QFETCH(QString, qsReason);
    if (qsDisk == QLatin1String("locked") && ::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    // 1 << 20 adds 1048576 bytes of payload to the package that init made, so that the rows for a
    // full disk run out of space while the command writes. The new package replaces the one at the
    // same path.
    PackageFixture::PackageOptions large;
    large.nPayloadFillBytes = 1 << 20;
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsEditorPackage, FixtureEdition::Editor, large));
    const QString qsMount = Path(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(qsMount));
    const QString qsEarlier = Path(QStringLiteral("Out"));
    QVERIFY(PackageFixture::WriteFile(qsEarlier, kEarlierOutput));
    // This row differs from the others in where the small disk is used: it is the temporary folder
    // of the command, not the place of the output. The checks at the end have to look at another
    // file accordingly.
    const bool bTemporary = qsDisk == QLatin1String("full temporary");
    // With the temporary folder on the small disk, the output is the earlier one outside it.
    const QString qsOutput = bTemporary ? qsEarlier : qsMount + QStringLiteral("/Out");
    QStringList qslArguments{qsCommand};
    // Passed through, only the install scripts reach the temporary folder: pkgutil expands the whole package there.
    if (bTemporary)
        qslArguments << QStringLiteral("--via-pkgutil");
    // The three commands take their input differently: package needs settings and a package,
    // settings reads through --from, and profile takes settings only. The output is last in each
    // of them.
    if (qsCommand == QLatin1String("package"))
        qslArguments << QStringLiteral("--settings") << m_qsSettings << m_qsEditorPackage << qsOutput;
    else if (qsCommand == QLatin1String("settings"))
        qslArguments << QStringLiteral("--from") << m_qsSettings << qsOutput;
    else
        qslArguments << QStringLiteral("--settings") << m_qsSettings << qsOutput;

    CliRun run;
    QByteArray baLeft;
    QStringList qslLeft;
    if (qsDisk == QLatin1String("locked")) {
        // The earlier output is copied in before the folder is locked, since afterwards the test
        // itself could not create a file there either.
        QVERIFY(QFile::copy(qsEarlier, qsOutput));
        // Mode 0555 still allows listing and reading the folder but not creating, renaming or
        // removing a name in it. The mode is set back directly after the run, before any check can
        // end the test, because the temporary folder could not be deleted otherwise.
        QCOMPARE(::chmod(QFile::encodeName(qsMount).constData(), 0555), 0);
        run = RunCli(qslArguments);
        ::chmod(QFile::encodeName(qsMount).constData(), 0755);
        baLeft = ReadAll(qsOutput);
        qslLeft = QDir(qsMount).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    } else {
        const QStringList qslEnvironment =
            bTemporary ? QStringList{QStringLiteral("TMPDIR=") + qsMount} : QStringList();
        // The earlier output is handed over as a file to place on the disk before the command
        // runs, except when the disk serves as the temporary folder. What the disk held at the end
        // comes back in baSeed and qslEntries, as the test reads it from there and not from the
        // folder.
        const SmallDiskRun small =
            RunOnSmallDisk(qsMount, 256, qsDisk == QLatin1String("read-only"), bTemporary ? QString() : qsEarlier,
                           QStringList{TestHelperPath(QStringLiteral("orvex-customize"))} + qslArguments,
                           CliEnvironment(qslEnvironment));
        // Making a file system needs rights that not each machine gives. When it is not possible
        // the row is skipped with the reason, so the missing right is not taken for a failure of
        // the command.
        if (!small.bSetUp)
            QSKIP(qPrintable(small.qsWhyNot));
        // Built by hand because this run did not go through RunCli. The reason of a run that did
        // not end is not appended here, so standard error holds only what the command wrote.
        run = CliRun{small.result.nExitCode, small.result.baStdOut, small.result.baStdErr};
        baLeft = bTemporary ? ReadAll(qsEarlier) : small.baSeed;
        qslLeft = small.qslEntries;
    }
    // The status is 1, not 2: the arguments and inputs are in order and it is the work that fails.
    // The error line has to contain the system's own words for the reason.
    QCOMPARE(run.nStatus, 1);
    QVERIFY(run.baOut.isEmpty());
    const QStringList qslLines = ErrorLines(run);
    QVERIFY2(qslLines.size() == 1 && qslLines.first().contains(qsReason), run.baErr.constData());
    QCOMPARE(baLeft, kEarlierOutput);
    // Only the earlier output is left on the small disk (which the full temporary folder does not hold).
    if (!bTemporary)
        QCOMPARE(qslLeft, QStringList{QStringLiteral("Out")});
}

// A profile made from a settings file, made again from that profile, and turned back
// into a settings file keeps its identity and its settings.
void tst_cli::profileAndSettingsRoundTrip()
{
    if (Program("python3").isEmpty())
        QSKIP("python3 is the independent reader (scripts/setup installs it)");
    // Passed to the command in lower case and expected in upper case in the report and in both
    // profiles, so the test also covers that the command writes the identifier in one form.
    const QString qsUuid = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    const QString qsProfile = Path(QStringLiteral("Deploy.mobileconfig"));
    const CliRun first = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings,
                                 QStringLiteral("--identifier"), QStringLiteral("com.example.orvex"),
                                 QStringLiteral("--uuid"), qsUuid.toLower(), QStringLiteral("--json"), qsProfile});
    QVERIFY2(first.nStatus == 0, first.baErr.constData());
    const QString qsAgain = Path(QStringLiteral("Again.mobileconfig"));
    // Neither an identifier nor a UUID is given here, so both can come only from the profile used
    // as the source. A new random UUID would fail the comparison in the script.
    const CliRun again = RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), qsProfile,
                                 QStringLiteral("--edition"), QStringLiteral("editor"), qsAgain});
    QVERIFY2(again.nStatus == 0, again.baErr.constData());
    const QString qsBack = Path(QStringLiteral("Back.xml"));
    // The second profile is the source, not the first, so a setting lost in either of the two
    // conversions is missing in the end.
    const CliRun back = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsAgain, qsBack});
    QVERIFY2(back.nStatus == 0, back.baErr.constData());
    // The original file and the one that came back are compared through the reports of inspect,
    // that is by their settings and not by their bytes.
    const CliRun original = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), m_qsSettings});
    const CliRun converted = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsBack});
    QVERIFY2(original.nStatus == 0 && converted.nStatus == 0, original.baErr + converted.baErr);

    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("first.json")), first.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("original.json")), original.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("converted.json")), converted.baOut));
    QByteArray baPython;
    // The loop checks both profiles against the same identity and values. The choice of default
    // viewer is taken out of the two reports before the comparison, so all settings but that one
    // have to be equal.
    QVERIFY2(
        Python(QStringLiteral(
                   "import hashlib, json, plistlib, sys\n"
                   "r = json.load(open(sys.argv[1]))\n"
                   "assert (r['identifier'], r['uuid'], r['edition']) == "
                   "('com.example.orvex', sys.argv[2], 'editor'), r\n"
                   "assert r['sha256'] == hashlib.sha256(open(sys.argv[3], 'rb').read()).hexdigest(), r\n"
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

// A settings file with a Quick Access Toolbar and no ribbon-category tree keeps its
// toolbar through settings and package, read back by python and by inspect.
void tst_cli::quickAccessBarWithoutRibbonTree()
{
    if (Program("python3").isEmpty())
        QSKIP("python3 is the independent reader (scripts/setup installs it)");
    // The common settings are used and only the ribbon is taken away, so the toolbar entry is the
    // same one that other tests find together with a ribbon tree.
    EditorXmlData data = EditorSettings();
    // A null element stands for "no tree". It also removes the hidden control, so ribbonHidden is
    // expected to be empty in the report below.
    data.SetRibbonUI(QDomElement());
    const QString qsSettings = Path(QStringLiteral("QuickOnly.xml"));
    QVERIFY(WriteSettings(qsSettings, data, true));

    const QString qsConverted = Path(QStringLiteral("Converted.xml"));
    // Two ways are tested with the same file: the conversion to another settings file, which
    // python reads directly, and the package, which inspect reads.
    const CliRun settings = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsSettings, qsConverted});
    QVERIFY2(settings.nStatus == 0, settings.baErr.constData());
    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    const CliRun package =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), qsSettings, m_qsEditorPackage, qsOutput});
    QVERIFY2(package.nStatus == 0, package.baErr.constData());
    const CliRun inspect = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("inspect.json")), inspect.baOut));

    QByteArray baPython;
    // The category element must be present and without children, while the toolbar under the other
    // element still has its single entry. An empty tree must not cause the toolbar to be dropped
    // with it.
    QVERIFY2(
        Python(QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                              "root = ET.parse(sys.argv[1]).getroot()\n"
                              "assert list(root.find('Profstore/RibbonSetRibbonCategory')) == []\n"
                              "bar = root.find('Profstore/RibbonSetTabElements/QuickAccessBar')\n"
                              "assert [c.get('action') for c in bar] == ['Ribbon_Action_Hand'], ET.tostring(root)\n"
                              "s = json.load(open(sys.argv[2]))['settings']\n"
                              "assert s['quickAccessBar'] == ['Ribbon_Action_Hand'], s\n"
                              "assert s['ribbonHidden'] == [], s\n"),
               {qsConverted, Path(QStringLiteral("inspect.json"))}, &baPython),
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
    // With the variable empty the path would be taken relative to the current folder, and the
    // mkpath below would create folders there.
    QVERIFY(!qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
    QVERIFY(QDir().mkpath(qsIdentities));
    QString qsCert;
    QString qsKey;
    QVERIFY(MakeSigningIdentity(qsIdentities, &qsCert, &qsKey));
    // The security tool takes only identity files that nobody else can read.
    QVERIFY(QFile::setPermissions(qsCert, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(qsKey, QFile::ReadOwner | QFile::WriteOwner));

    // The security tool, with each of its commands recorded.
    const QString qsSecurity = Path(QStringLiteral("security-stub"));
    // The stub writes the first argument of each call to a log and then becomes our security tool,
    // with arguments and exit status untouched. The paths are put in single quotes for the shell.
    QVERIFY(PackageFixture::WriteFile(
        qsSecurity, "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(Path(QStringLiteral("security.log"))) +
                        "'\nexec '" + QFile::encodeName(StandInDirectory() + QStringLiteral("/security")) +
                        "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(qsSecurity, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString qsProfile = Path(QStringLiteral("Signed.mobileconfig"));
    const CliRun run =
        RunCli({QStringLiteral("profile"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                QStringLiteral("Orvex Test Signer"), QStringLiteral("--json"), qsProfile},
               {QStringLiteral("ORVEX_TOOL_SECURITY=") + qsSecurity});
    // Removed directly after the run, before the first check, because a failing check returns from
    // the function at once and would leave the key in place until cleanup.
    QFile::remove(qsCert);
    QFile::remove(qsKey);
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    QVERIFY(run.baOut.contains("\"signed\": true"));
    // The identities are listed once: the name check and the signing share the listing.
    QCOMPARE(
        QString::fromUtf8(ReadAll(Path(QStringLiteral("security.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({"find-identity", "cms", "cms"}));

    // openssl writes the signed content to this file when it verifies the signature, so the script
    // below reads what was signed and not the profile around it.
    const QString qsContent = Path(QStringLiteral("content.plist"));
    // -verify checks the signature against the content, and -noverify leaves out the chain of the
    // signer's certificate, which was made for this test and ends at no root that openssl knows.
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
    // Replaces the ribbon tree of the common settings by a single hidden category. The toolbar
    // entry stays and must cause no warning, since exactly two lines are expected below.
    QDomDocument doc;
    doc.setContent(QStringLiteral("<RibbonUI><Category Text=\"Ribbon_Page_Edit\" Hidden=\"1\"/></RibbonUI>"));
    data.SetRibbonUI(doc.documentElement());
    const QString qsReaderSettings = Path(QStringLiteral("Reader.xml"));
    // The last argument makes this a file for the reader, although the data was made for the
    // editor.
    QVERIFY(WriteSettings(qsReaderSettings, data, false));

    const QString qsOutput = Path(QStringLiteral("Out.xml"));
    const CliRun run = RunCli({QStringLiteral("settings"), QStringLiteral("--from"), qsReaderSettings, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    const QStringList qslLines = ErrorLines(run);
    // One warning for the plugin and one for the ribbon item, in this order. The status is still
    // 0, as an unknown name does not stop the conversion.
    QCOMPARE(qslLines.size(), 2);
    QVERIFY2(qslLines.at(0).contains(QLatin1String("warning: the plugin \"ovxBatesNumbering.dylib\"")) &&
                 qslLines.at(1).contains(QLatin1String("the ribbon item \"Ribbon_Page_Edit\"")),
             run.baErr.constData());
    const QByteArray baWritten = ReadAll(qsOutput);
    // The written file keeps the edition of its source, and the names follow unchanged. The
    // command must neither switch to the editor nor leave out what it does not know.
    QVERIFY(baWritten.contains("<OrvexPDFReader"));
    QVERIFY(baWritten.contains("ovxBatesNumbering.dylib;"));
    QVERIFY(baWritten.contains("Ribbon_Page_Edit"));

    // --quiet keeps them off the terminal but not out of the report.
    const CliRun quiet = RunCli({QStringLiteral("settings"), QStringLiteral("--quiet"), QStringLiteral("--json"),
                                 QStringLiteral("--from"), qsReaderSettings, qsOutput});
    // Nothing may be on standard error, while the report on standard output still has the warning.
    // The output already holds the same bytes from the run before, hence "changed": false in the
    // next check.
    QVERIFY2(quiet.nStatus == 0 && quiet.baErr.isEmpty(), quiet.baErr.constData());
    QVERIFY(quiet.baOut.contains("\"changed\": false"));
    // The digest is of the bytes the output holds, also when they were there already.
    QVERIFY2(quiet.baOut.contains("\"sha256\": \"" +
                                  QCryptographicHash::hash(ReadAll(qsOutput), QCryptographicHash::Sha256).toHex() +
                                  '"'),
             quiet.baOut.constData());
    QVERIFY(quiet.baOut.contains("ovxBatesNumbering.dylib"));
}

namespace {

// The common name of the certificates made below and at the same time the name passed to --sign
// and --expect-signer. The part in parentheses is the team identifier, which the tests also use
// alone in the form team:ABCDE12345.
const QString kInstaller = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");

// An installer identity of the team ABCDE12345 under a root CA that is trusted, in the
// identities folder the stand-ins read; the root's certificate goes to *pqsRoot, the
// SHA-256 of the leaf's DER to *pqsLeafSha256 when given. With bRenewed, a second
// identity of the same name stands beside it, as a renewed certificate beside the old.
bool InstallInstallerIdentity(CTestIdentities* pIdentities, const QString& qsMaterial, QString* pqsRoot,
                              QString* pqsLeafSha256 = nullptr, bool bRenewed = false)
{
    // The chain is made from the top down, as each certificate is signed by the one before it. The
    // calls are joined by ||, so the first one that fails ends the sequence and the function
    // returns false without making the rest.
    CTestIdentities::Cert root;
    CTestIdentities::Cert intermediate;
    CTestIdentities::Cert leaf;
    if (!pIdentities->Init(qsMaterial, QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                           .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities"))) ||
        !pIdentities->MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &root) ||
        !pIdentities->MakeCa(QStringLiteral("intermediate"), QStringLiteral("/CN=Example Installer CA"), &root,
                             &intermediate) ||
        !pIdentities->MakeLeaf(QStringLiteral("installer"),
                               QStringLiteral("/CN=%1/OU=ABCDE12345/O=Example Org").arg(kInstaller), &intermediate,
                               CTestIdentities::kInstallerExtensions, &leaf) ||
        !pIdentities->Install(QStringLiteral("installer.pem"), leaf, {intermediate}) || !pIdentities->Trust(root))
        return false;
    // The second leaf has the same common name and the same issuer but is a certificate of its
    // own, with another SHA-1. Choosing by name is then ambiguous, which is what one row of
    // signingRefused needs.
    CTestIdentities::Cert renewed;
    if (bRenewed && (!pIdentities->MakeLeaf(QStringLiteral("renewed"), QStringLiteral("/CN=") + kInstaller,
                                            &intermediate, CTestIdentities::kInstallerExtensions, &renewed) ||
                     !pIdentities->Install(QStringLiteral("renewed.pem"), renewed, {intermediate})))
        return false;
    *pqsRoot = root.qsCert;
    if (pqsLeafSha256)
        *pqsLeafSha256 =
            QString::fromLatin1(QCryptographicHash::hash(pIdentities->Der(leaf), QCryptographicHash::Sha256).toHex());
    // Only now are both results set: *pqsRoot for the external check of the signature, and the
    // digest as lower-case hexadecimal. Callers that compare it with a report convert it to upper
    // case.
    return true;
}

} // namespace

// package --sign builds and signs headless, with the engine the window uses; the
// report shows the new signature.
void tst_cli::signedPackage()
{
    // The identities live in the shared folder only until cleanup, and their key material lies in
    // the test folder, which goes at the same time.
    CTestIdentities identities;
    QString qsRoot;
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot));
    const QString qsOutput = Path(QStringLiteral("Signed.pkg"));
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                kInstaller, QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // The one line is about the input, which has no signature. That the output will be signed does
    // not make this warning unnecessary, as the signature says nothing about where the input came
    // from.
    QCOMPARE(ErrorLines(run), QStringList(QStringLiteral("orvex-customize: warning: %1: it is not signed: nothing "
                                                         "shows who made it or that it is unchanged")
                                              .arg(m_qsEditorPackage)));
    const QString qsJson = Path(QStringLiteral("signed.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    // The chain is expected from the leaf over the intermediate certificate to the root. Without
    // --timestamp the field must be present and None, and a fingerprint has 64 digits.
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
    // The script checks the signature on its own against the root made for this test, so the
    // result does not rest on the engine that signed the package.
    const CommandResult check =
        Run(Program("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOutput, qsRoot});
    QVERIFY2(check.bSuccess && check.baStdOut.endsWith("OK\n"), check.baStdOut.constData());

    // inspect reads the signature back, without a time stamp.
    const CliRun inspect = RunCli({QStringLiteral("inspect"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    // Split into lines and compared as whole lines, including the two leading spaces, so "no time
    // stamp" cannot be matched by a longer line that contains it.
    const QStringList qslLines = QString::fromUtf8(inspect.baOut).split(QLatin1Char('\n'));
    QVERIFY2(qslLines.contains(QStringLiteral("  signature: signed by a certificate trusted by the system")) &&
                 qslLines.contains(QStringLiteral("  signer: ") + kInstaller) &&
                 qslLines.contains(QStringLiteral("  no time stamp")),
             inspect.baOut.constData());
}

// A signing that cannot work is refused before anything is written; one that fails or
// does not verify after the build leaves an existing output byte for byte as it was.
void tst_cli::signingRefused_data()
{
    // "renewed" in the first column and "failing" or "copying" in the second are not passed on;
    // the test turns them into an installed second identity or a stub program. An empty second
    // column means that productsign is not replaced.
    QTest::addColumn<QString>("qsIdentity");
    QTest::addColumn<QString>("qsProductsign");
    QTest::addColumn<int>("nStatus");
    QTest::addColumn<QString>("qsError");

    // Status 2 applies when the name cannot be resolved to one identity, before a build starts.
    // The rows in which productsign is at fault end with 1.
    QTest::newRow("unknown identity") << "Nobody" << QString() << 2
                                      << "orvex-customize: no valid installer identity is named \"Nobody\"";
    // productsign could take either: refused before the build.
    QTest::newRow("two identities of the name")
        << "renewed" << QString() << 2
        << "orvex-customize: 2 installer identities are named \"" + kInstaller +
               "\" (SHA-1 @SHA1@, @SHA1@); name the one to sign with by its SHA-1";
    QTest::newRow("productsign missing") << kInstaller << "/nonexistent/productsign" << 1
                                         << "orvex-customize: /nonexistent/productsign: the program productsign is "
                                            "missing or cannot be run";
    // The word OUT is replaced by the path of the output. As with pkgutil, the name of the program
    // in front of its message is removed before the reason is shown.
    QTest::newRow("productsign fails") << kInstaller << "failing" << 1
                                       << "orvex-customize: OUT: the package cannot be signed: error: refused";
    // The stub copies the package and reports success, so the exit status gives no sign that
    // anything is wrong. Only the check of the finished file can find that there is no signature
    // in it.
    QTest::newRow("the signed copy does not verify")
        << kInstaller << "copying" << 1 << "orvex-customize: OUT: the signed package does not verify: no signature";
}

void tst_cli::signingRefused()
{
    QFETCH(QString, qsIdentity);
    QFETCH(QString, qsProductsign);
    QFETCH(int, nStatus);
    QFETCH(QString, qsError);
    CTestIdentities identities;
    QString qsRoot;
    // Noted before the marker is replaced by the real name, as it also decides below whether the
    // second identity is installed.
    const bool bRenewed = qsIdentity == QLatin1String("renewed");
    if (bRenewed)
        qsIdentity = kInstaller;
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot, nullptr, bRenewed));
    if (qsProductsign == QLatin1String("failing") || qsProductsign == QLatin1String("copying")) {
        // productsign is called as --sign, name, input, output, so $3 is the input and $4 the
        // output. The copying stub leaves a complete but unsigned package at the place where a
        // signed one is expected.
        const QByteArray baStep = qsProductsign == QLatin1String("failing")
                                      ? "echo 'productsign: error: refused' >&2\nexit 1\n"
                                      : "cp \"$3\" \"$4\"\n";
        qsProductsign = Path(QStringLiteral("productsign-stub"));
        QVERIFY(PackageFixture::WriteFile(qsProductsign, "#!/bin/sh\n" + baStep));
        QVERIFY(QFile::setPermissions(qsProductsign, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString qsOutput = Path(QStringLiteral("Refused.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, kEarlierOutput));
    // Taken after the stub and the earlier output were written, so that any further name
    // afterwards, such as a staging file, comes from the command.
    const QStringList qslBefore =
        QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const CliRun run =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, QStringLiteral("--sign"),
                qsIdentity, m_qsEditorPackage, qsOutput},
               qsProductsign.isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("ORVEX_TOOL_PRODUCTSIGN=") + qsProductsign});
    QCOMPARE(run.nStatus, nStatus);
    // @SHA1@ stands for a hash of an identity made here.
    const QString qsPattern = QRegularExpression::escape(QString(qsError).replace(QStringLiteral("OUT"), qsOutput))
                                  .replace(QStringLiteral("\\@SHA1\\@"), QStringLiteral("[0-9A-F]{40}"));
    // The whole message is escaped first, as paths and parentheses would otherwise act as parts of
    // the pattern; after that the escaped placeholder is exchanged for 40 hexadecimal digits. The
    // last line is used because the warning about the unsigned input can stand before the error.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1$").arg(qsPattern)).match(ErrorLines(run).last()).hasMatch(),
             qPrintable(ErrorLines(run).last()));
    QCOMPARE(ReadAll(qsOutput), kEarlierOutput);
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), qslBefore);
}

// package --sign --timestamp URL: the signature carries the authority's time stamp,
// which the report and inspect show, trusted while the authority's root is; an
// authority that refuses leaves the package unsigned.
void tst_cli::timestampedPackage_data()
{
    // The first column selects the authority's address, and an empty qsLine marks the row in which
    // signing must fail. TIME and NAME are filled in later, since the time is known only after the
    // signing.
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
    // Makes the root of the authority a trust anchor for this test, in addition to the installer
    // root. One row takes it away again after the signing.
    QVERIFY(identities.Trust(m_authority.Root()));
    const QString qsOutput = Path(QStringLiteral("Stamped.pkg"));
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings,
                               QStringLiteral("--sign"), kInstaller, QStringLiteral("--timestamp"),
                               m_authority.Url(qsAuthority), QStringLiteral("--json"), m_qsEditorPackage, qsOutput});
    // A refusal by the authority ends the run with status 1. The package is not delivered with a
    // signature that lacks the requested time stamp.
    if (qsLine.isEmpty()) {
        QCOMPARE(run.nStatus, 1);
        QVERIFY2(ErrorLines(run).first().startsWith(
                     QStringLiteral("orvex-customize: %1: the package cannot be signed: ").arg(qsOutput)) &&
                     run.baErr.contains("refused the time-stamp request"),
                 run.baErr.constData());
        // Signed in staging and put in place only when signed: nothing is written.
        QVERIFY(!QFileInfo::exists(qsOutput));
        return;
    }
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // With the authority's root as an extra argument the script checks the time stamp too and
    // prints its time.
    const CommandResult check = Run(Program("python3"), {QStringLiteral(ORVEX_XAR_SIGNATURE_CHECK_SCRIPT), qsOutput,
                                                         qsRoot, m_authority.Root().qsCert});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    // The expected time is read from the independent script and not from the command: everything
    // after "timestamp " up to the end of that line. If the words are missing the result is empty,
    // and the next check stops the test.
    const QString qsTime =
        QString::fromUtf8(check.baStdOut).section(QStringLiteral("timestamp "), 1).section('\n', 0, 0);
    QVERIFY(!qsTime.isEmpty());
    // The anchor is removed between signing and inspecting. The package stays the same, so a
    // different answer can come only from judging the time stamp anew against the roots present at
    // that moment.
    if (!bTrustedLater)
        QVERIFY(QFile::remove(identities.IdentitiesFolder() + QStringLiteral("/trusted/tsa-root.pem")));

    const CliRun inspect = RunCli({QStringLiteral("inspect"), qsOutput});
    QVERIFY2(inspect.nStatus == 0, inspect.baErr.constData());
    const QString qsExpected = QString(qsLine)
                                   .replace(QStringLiteral("TIME"), qsTime)
                                   .replace(QStringLiteral("NAME"), CTestTimestampAuthority::kAuthorityName);
    // The line must match in full, with the time, the name of the authority and the words for the
    // state of the chain.
    QVERIFY2(QString::fromUtf8(inspect.baOut).split(QLatin1Char('\n')).contains(qsExpected), inspect.baOut.constData());
    // The report of the signing itself, and inspect's, as JSON.
    const CliRun json = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsOutput});
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("package.json")), run.baOut));
    QVERIFY(PackageFixture::WriteFile(Path(QStringLiteral("inspect.json")), json.baOut));
    QByteArray baPython;
    // The report of the signing was made while the anchor was in place, so it has trusted=True in
    // both rows. The later report depends on the row. Time and authority have to agree in both.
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
    // A chain length of 0 goes with an invalid or absent signature; the test then expects no
    // signer and no line about a time stamp.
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
    // A changed signature is reported as invalid with an empty chain, so the certificates found in
    // the file are not shown as if they identified anyone.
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
    // The packages are read where they lie and are only inspected here, so nothing has to be
    // copied to the test folder.
    const QString qsPath = QStringLiteral(ORVEX_REAL_PACKAGES_DIR "/") + qsPackage;
    QVERIFY(QFileInfo::exists(qsPath));
    // The package's own root, the last certificate of its chain, made an anchor.
    if (bTrustRoot) {
        // The certificate is taken from the package itself, so no separate copy of the root has to
        // be kept. The first signature and the last certificate in its list are used.
        CXarReader reader;
        QVERIFY(reader.Open(qsPath));
        const QString qsTrusted = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                      .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities/trusted"));
        // The folder for anchors is below the identities folder that cleanup removes, so a row
        // that trusts the root does not influence one that does not.
        QVERIFY(QDir().mkpath(qsTrusted));
        QVERIFY(PackageFixture::WriteFile(qsTrusted + QStringLiteral("/apple-root.cer"),
                                          reader.Signatures().first().certificates.last()));
    }
    const CliRun text = RunCli({QStringLiteral("inspect"), qsPath});
    QVERIFY2(text.nStatus == 0, text.baErr.constData());
    const QStringList qslLines = QString::fromUtf8(text.baOut).split(QLatin1Char('\n'));
    // For the rows without a chain there is no expected line, and the check would otherwise look
    // for a line of two spaces.
    if (nChain > 0)
        QVERIFY2(qslLines.contains(QStringLiteral("  ") + qsTimestamp), text.baOut.constData());
    const CliRun run = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsPath});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    const QString qsJson = Path(QStringLiteral("genuine.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    // 'signed' is true for an invalid signature as well, because it says only that one is there;
    // the judgement is in 'status'. Fingerprints in the chain are in upper case, and the third
    // certificate is the root in both rows that have a chain.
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

// The vendor's signature decides before any work: one that does not verify is refused,
// an expected signer pins the vendor, an unsigned or untrusted package is built with a
// warning unless a signature is required. A refused package is never expanded, and an
// existing output stays as it was.
void tst_cli::vendorSignatureIsAGate_data()
{
    // The input is either the name of a file with the ending .pkg, taken from the genuine
    // packages, or a word for how the test makes one: "signed", "unsigned", "rsa", "payload" or
    // "broken".
    QTest::addColumn<QString>("qsInput");
    QTest::addColumn<bool>("bTrustRoot");
    QTest::addColumn<QStringList>("qslOptions");
    QTest::addColumn<int>("nStatus");
    // The error line, or the first warning line, after "orvex-customize: ".
    QTest::addColumn<QString>("qsMessage");

    const QString qsNoSignature =
        QStringLiteral("warning: @IN@: it is not signed: nothing shows who made it or that it is unchanged");
    const QString qsSignedBy = QStringLiteral("it is signed by \"%1\"").arg(kInstaller);
    // Even a verified input gives a message, because the build changes the package and its
    // signature can no longer apply. Without --sign this is a warning that the result is unsigned;
    // the next row has it as a note, since a new signature takes its place.
    QTest::newRow("trusted signer") << "signed" << true << QStringList() << 0
                                    << "warning: @IN@ is signed; its signature is removed: the customized package is "
                                       "unsigned";
    QTest::newRow("trusted signer, re-signed")
        << "signed" << true << QStringList{"--sign", kInstaller} << 0
        << "note: @IN@ is signed; its signature is replaced by one of \"" + kInstaller + "\"";
    QTest::newRow("expected by name") << "signed" << true << QStringList{"--expect-signer", kInstaller} << 0
                                      << "warning: @IN@ is signed; its signature is removed";
    // The option may be repeated, and one match among the given signers is enough. Both ways of
    // writing it, with a space and with an equals sign, are in this row.
    QTest::newRow("expected by team, after another")
        << "signed" << true << QStringList{"--expect-signer", "team:FGHIJ67890", "--expect-signer=team:ABCDE12345"} << 0
        << "warning: @IN@ is signed; its signature is removed";
    QTest::newRow("expected by fingerprint, lower case with colons")
        << "signed" << true << QStringList{"--expect-signer", "sha256:@LEAF@"} << 0
        << "warning: @IN@ is signed; its signature is removed";
    // The message gives the name, the team and the fingerprint, which are the three forms
    // --expect-signer accepts, so the user can copy the right one from it.
    QTest::newRow("another signer expected")
        << "signed" << true << QStringList{"--expect-signer", "team:FGHIJ67890", "--expect-signer", "Other Vendor"} << 2
        << "@IN@: " + qsSignedBy + " (team ABCDE12345, SHA-256 @LEAFHEX@), which is none of the expected signers";
    // An unknown root by itself is a warning and the build goes on; the next row shows that
    // --require-signature turns the same situation into a refusal.
    QTest::newRow("chain to no trusted root")
        << "signed" << false << QStringList() << 0
        << "warning: @IN@: " + qsSignedBy + ", but its certificate chain does not end at a root this system trusts";
    QTest::newRow("chain to no trusted root, signature required")
        << "signed" << false << QStringList{"--require-signature"} << 2
        << "@IN@: " + qsSignedBy +
               ", but its certificate chain does not end at a root this system trusts, and a trusted signature is "
               "required";
    // The expected signer matches, so the build is allowed, but the warning about the chain stays.
    // Naming a signer does not stand in for a root the system knows.
    QTest::newRow("chain to no trusted root, but the expected signer")
        << "signed" << false << QStringList{"--expect-signer", "team:ABCDE12345"} << 0
        << "warning: @IN@: " + qsSignedBy + ", but its certificate chain does not end at a root this system trusts";
    QTest::newRow("unsigned") << "unsigned" << true << QStringList() << 0 << qsNoSignature;
    QTest::newRow("unsigned, signature required") << "unsigned" << true << QStringList{"--require-signature"} << 2
                                                  << "@IN@: it is not signed, and a signature is required";
    // An unsigned package cannot match any expected signer, so --expect-signer alone is enough to
    // refuse it, without --require-signature.
    QTest::newRow("unsigned, signer expected")
        << "unsigned" << true << QStringList{"--expect-signer", kInstaller} << 2
        << "@IN@: it is not signed, but it must be signed by one of the expected signers";
    QTest::newRow("byte changed in the RSA signature")
        << "rsa" << true << QStringList() << 2
        << "@IN@: its signature does not verify (the RSA signature does not verify)";
    // The signature itself is intact here, and the change is in a file the table of contents has a
    // checksum for. The contents must therefore be checked as part of judging the signature.
    QTest::newRow("byte changed in the payload of a signed package")
        << "payload" << true << QStringList() << 2
        << "@IN@: its signature does not verify (Orvex_PDF_Editor.pkg/Payload does not match its archived checksum)";
    QTest::newRow("signature whose certificate is no certificate")
        << "broken" << true << QStringList() << 2
        << "@IN@: its signature does not verify (a certificate of the signature is malformed)";
    QTest::newRow("genuine package, RSA signature changed")
        << "goxar-bad_signature.pkg" << true << QStringList() << 2
        << "@IN@: its signature does not verify (the RSA signature does not verify)";
    QTest::newRow("genuine package, CMS signature changed")
        << "goxar-bad_x_signature.pkg" << true << QStringList() << 2
        << "@IN@: its signature does not verify (the CMS signature does not verify)";
    // A fingerprint that is too short is an error in the argument, so the message names the
    // option's value and not the package.
    QTest::newRow("expected signer that is no fingerprint")
        << "signed" << true << QStringList{"--expect-signer", "sha256:0123"} << 2
        << "the expected signer \"sha256:0123\" is no SHA-256 fingerprint (64 hexadecimal digits)";
}

void tst_cli::vendorSignatureIsAGate()
{
    QFETCH(QString, qsInput);
    QFETCH(bool, bTrustRoot);
    QFETCH(QStringList, qslOptions);
    QFETCH(int, nStatus);
    QFETCH(QString, qsMessage);
    CTestIdentities identities;
    QString qsRoot;
    QString qsLeafSha256;
    // The identity is installed for each row, also for unsigned and genuine packages, so the rows
    // differ only in their input and in the anchors.
    QVERIFY(InstallInstallerIdentity(&identities, Path(QStringLiteral("material")), &qsRoot, &qsLeafSha256));

    // The package: the vendor-like one, signed by productsign, with a byte changed, or genuine.
    QString qsPackage = Path(QStringLiteral("Vendor.pkg"));
    const QString qsProductsign = StandInDirectory() + QStringLiteral("/productsign");
    if (qsInput.endsWith(QLatin1String(".pkg"))) {
        qsPackage = QStringLiteral(ORVEX_REAL_PACKAGES_DIR "/") + qsInput;
    } else if (qsInput == QLatin1String("unsigned")) {
        qsPackage = m_qsEditorPackage;
    } else if (qsInput == QLatin1String("broken")) {
        PackageFixture::XarOptions broken;
        broken.bBrokenSignature = true;
        QVERIFY(PackageFixture::WriteFile(qsPackage, EditorPackage({}, broken)));
    } else {
        const CommandResult sign =
            Run(qsProductsign, {QStringLiteral("--sign"), kInstaller, m_qsEditorPackage, qsPackage});
        QVERIFY2(sign.bSuccess, sign.baStdErr.constData());
        QByteArray baSigned = ReadAll(qsPackage);
        CXarReader reader;
        QVERIFY(reader.Open(qsPackage));
        // The heap is the last part of a xar archive, so it begins at the file size less the heap
        // size, and offsets inside the archive count from there. With a file of 5000 bytes and a
        // heap of 4200 it begins at 800; a signature at offset 20 would then start at byte 820 of
        // the file.
        const qint64 nHeap = qint64(QFileInfo(qsPackage).size() - qint64(reader.HeapSize()));
        // -1 means that no byte is changed, which is the case for "signed". The added 100 and 10
        // move the change away from the first byte of the signature and of the payload.
        qint64 nFlip = -1;
        if (qsInput == QLatin1String("rsa"))
            nFlip = nHeap + qint64(reader.Signatures().first().nOffset) + 100;
        else if (qsInput == QLatin1String("payload"))
            nFlip = nHeap + qint64(reader.Find(QStringLiteral("Orvex_PDF_Editor.pkg/Payload"))->nOffset) + 10;
        if (nFlip >= 0) {
            // Exclusive or with 1 inverts the lowest bit, so the byte is different afterwards
            // whatever its value was, while the file keeps its length and its structure.
            baSigned[int(nFlip)] = char(baSigned.at(int(nFlip)) ^ 0x01);
            QVERIFY(PackageFixture::WriteFile(qsPackage, baSigned));
        }
    }
    // Done after the signing, so that the package is the same as in the other rows and only the
    // system's view of its root differs.
    if (!bTrustRoot)
        QVERIFY(QDir(identities.IdentitiesFolder() + QStringLiteral("/trusted")).removeRecursively());

    // Every run of pkgutil is recorded: a refused package is never expanded.
    const QString qsLog = Path(QStringLiteral("pkgutil.log"));
    const QString qsStub = Path(QStringLiteral("pkgutil-recording"));
    QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\necho \"$1\" >> \"" + QFile::encodeName(qsLog) +
                                                  "\"\nexec \"" + QFile::encodeName(StandInDirectory()) +
                                                  "/pkgutil\" \"$@\"\n"));
    QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, kEarlierOutput));

    QStringList qslArguments{QStringLiteral("package"), QStringLiteral("--json"), QStringLiteral("--settings"),
                             m_qsSettings};
    // The fingerprint is inserted in lower case with colons, whereas the messages show it in upper
    // case without them. The row passes only if the command treats both as the same value.
    for (const QString& qsOption : qAsConst(qslOptions))
        qslArguments << QString(qsOption).replace(QStringLiteral("@LEAF@"), Paired(qsLeafSha256));
    const CliRun run = RunCli(qslArguments << qsPackage << qsOutput, {QStringLiteral("ORVEX_TOOL_PKGUTIL=") + qsStub});
    QCOMPARE(run.nStatus, nStatus);
    const QString qsExpected =
        QStringLiteral("orvex-customize: ") + QString(qsMessage)
                                                  .replace(QStringLiteral("@IN@"), qsPackage)
                                                  .replace(QStringLiteral("@LEAFHEX@"), qsLeafSha256.toUpper());
    // value(0) gives an empty string when there is no line, so the check fails with a message;
    // first() on an empty list would stop the whole test program. Only the start is compared, as
    // some messages go on after the part given in the table.
    QVERIFY2(ErrorLines(run).value(0).startsWith(qsExpected), run.baErr.constData());
    const QStringList qslRuns = QString::fromUtf8(ReadAll(qsLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (nStatus != 0) {
        QCOMPARE(ErrorLines(run).size(), 1);
        QCOMPARE(ReadAll(qsOutput), kEarlierOutput);
        // The log shows the calls of pkgutil by their first argument. Other calls are allowed, for
        // instance the check of the signature, but none that unpacks the package.
        QVERIFY2(!qslRuns.contains(QStringLiteral("--expand")), qPrintable(qslRuns.join(QLatin1Char(' '))));
        return;
    }
    // For a successful row it is enough that the file was replaced. Its content is covered by the
    // tests that read packages with other programs.
    QVERIFY(ReadAll(qsOutput) != kEarlierOutput);
    // The report names the input's signature as pkgutil judged it.
    const QString qsJson = Path(QStringLiteral("gate.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, run.baOut));
    QByteArray baPython;
    // With the root among the anchors the chain has three certificates, without it two, the leaf
    // and the intermediate one. The digest in the report is in upper case and the argument in
    // lower case, so it is converted.
    QVERIFY2(
        Python(QStringLiteral(
                   "import json, sys\n"
                   "s = json.load(open(sys.argv[1]))['input']['signature']\n"
                   "if sys.argv[2] == 'unsigned':\n"
                   "    assert (s['status'], s['signer'], s['chain']) == ('none', None, []), s\n"
                   "else:\n"
                   "    assert s['status'] == ('trusted' if sys.argv[3] == '1' else 'untrusted'), s\n"
                   "    assert s['signer'] == sys.argv[4] and len(s['chain']) == (3 if sys.argv[3] == '1' else 2), s\n"
                   "    assert s['chain'][0]['sha256'] == sys.argv[5].upper(), s\n"),
               {qsJson, qsInput, bTrustRoot ? QStringLiteral("1") : QStringLiteral("0"), kInstaller, qsLeafSha256},
               &baPython),
        baPython.constData());
}

// inspect says what package refuses, in the same words where the refusal comes before the
// build; a package it finds nothing in builds.
void tst_cli::inspectSaysWhatBuildRefuses_data()
{
    // The rows carry the packages as bytes and not as paths, because the table is filled before
    // the test folder of a row can be relied on.
    QTest::addColumn<QByteArray>("baPackage");
    QTest::addColumn<QString>("qsRefusal");
    // Whether package refuses it with the same words, before the build.
    QTest::addColumn<bool>("bRefusedFirst");

    QTest::newRow("vendor's package") << EditorPackage({}) << QString() << false;
    // The scripts archive is built here from the default scripts with a named pipe after them. The
    // type is set through nCpioType, as the mode alone would describe an ordinary file.
    PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor);
    PackageFixture::TreeItem fifo{QStringLiteral("./pipe"), PackageFixture::TreeItem::Kind::File, 0644, QByteArray()};
    fifo.nCpioType = S_IFIFO;
    for (PackageFixture::TreeItem& item : tree) {
        if (item.qsPath.endsWith(QLatin1String(".pkg/Scripts")))
            item.baData = PackageFixture::CpioOdcGzip(PackageFixture::ScriptsTree(FixtureEdition::Editor) << fifo);
    }
    QTest::newRow("named pipe in the install scripts")
        << PackageFixture::XarArchive(tree)
        << "The scripts archive Orvex_PDF_Editor.pkg/Scripts holds pipe, which is neither a file, a folder nor a "
           "symbolic link"
        << true;
    // The wrong checksum is the one over the extracted data, which can be compared only after
    // decompressing the payload. The build meets it while it works, so its message is not required
    // to have the same words as that of inspect.
    PackageFixture::XarOptions payload;
    payload.qsWrongExtractedChecksum = QStringLiteral("Orvex_PDF_Editor.pkg/Payload");
    QTest::newRow("payload that fails its checksum")
        << EditorPackage({}, payload) << "Orvex_PDF_Editor.pkg/Payload does not match its extracted checksum" << false;
    PackageFixture::XarOptions broken;
    broken.bBrokenSignature = true;
    QTest::newRow("signature that does not verify")
        << EditorPackage({}, broken) << "its signature does not verify (a certificate of the signature is malformed)"
        << true;
}

void tst_cli::inspectSaysWhatBuildRefuses()
{
    QFETCH(QByteArray, baPackage);
    QFETCH(QString, qsRefusal);
    QFETCH(bool, bRefusedFirst);
    const QString qsPackage = Path(QStringLiteral("Inspected.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsPackage, baPackage));

    // inspect succeeds for a package that cannot be built, too. The refusal is part of its report,
    // not an error of its own.
    const CliRun json = RunCli({QStringLiteral("inspect"), QStringLiteral("--json"), qsPackage});
    QVERIFY2(json.nStatus == 0, json.baErr.constData());
    const QString qsJson = Path(QStringLiteral("inspect.json"));
    QVERIFY(PackageFixture::WriteFile(qsJson, json.baOut));
    QByteArray baPython;
    // An empty argument becomes None through "or", so one expression covers the packages that are
    // refused and the one that is not.
    QVERIFY2(Python(QStringLiteral("import json, sys\n"
                                   "r = json.load(open(sys.argv[1]))\n"
                                   "assert r['refused'] == (sys.argv[2] or None), r\n"),
                    {qsJson, qsRefusal}, &baPython),
             baPython.constData());
    const CliRun text = RunCli({QStringLiteral("inspect"), qsPackage});
    QCOMPARE(QString::fromUtf8(text.baOut).contains(QStringLiteral("\n  a build refuses it: ") + qsRefusal + '\n'),
             !qsRefusal.isEmpty());

    const QString qsOutput = Path(QStringLiteral("Custom.pkg"));
    const CliRun package =
        RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, qsPackage, qsOutput});
    // The build has to agree with the report: status 0 and a file when there was no refusal,
    // status 2 and no file otherwise. This holds for the row whose message differs as well.
    QCOMPARE(package.nStatus, qsRefusal.isEmpty() ? 0 : 2);
    QCOMPARE(QFileInfo::exists(qsOutput), qsRefusal.isEmpty());
    // Where the refusal precedes the build, the whole of standard error must be this one line,
    // made of the path and the text that inspect gave.
    if (bRefusedFirst)
        QCOMPARE(ErrorLines(package), QStringList(QStringLiteral("orvex-customize: %1: %2").arg(qsPackage, qsRefusal)));
}

// Creates the main function with a QCoreApplication, so the test program itself needs no display
// either. Its position does not matter, as the class is declared above.
QTEST_GUILESS_MAIN(tst_cli)
void tst_cli::logCarriesNoSettings_data()
{
    QTest::addColumn<QString>("qsCommand");
    QTest::addColumn<bool>("bVerbose");

    // Two rows for each of the four commands. The second of them checks the ordinary run, in which
    // no log line at all may appear.
    for (const char* pszCommand : {"package", "profile", "settings", "inspect"}) {
        QTest::addRow("%s, --verbose and every debug line", pszCommand) << pszCommand << true;
        QTest::addRow("%s, nothing asked for", pszCommand) << pszCommand << false;
    }
}

// Every command reads or writes the settings; its log, even with every debug line on,
// tells none of their values. Without --verbose no log line is printed at all.
void tst_cli::logCarriesNoSettings()
{
    QFETCH(QString, qsCommand);
    QFETCH(bool, bVerbose);
    // A value that is easy to search for and that nothing else in the fixtures contains. It goes
    // into the settings, and then it must be absent from the log but present in the result.
    const QByteArray baSecret = "@inner-4b8e2a61.example";
    EditorXmlData data = EditorSettings();
    data.m_qsLoginDomainMode = QStringLiteral("1");
    data.m_qsLoginDomainList = QString::fromLatin1(baSecret);
    QVERIFY(WriteSettings(m_qsSettings, data, true));
    const QString qsProfile = Path(QStringLiteral("Secret.mobileconfig"));
    // The profile carries the same value in the other file format, so the commands that start from
    // it also have to read a property list. Only the command "profile" starts from the settings
    // file.
    QVERIFY(CProfileGenerator::CreateProfile(data, qsProfile, true));

    QStringList qslArguments{qsCommand};
    if (qsCommand == QLatin1String("package"))
        qslArguments << QStringLiteral("--settings") << qsProfile << m_qsEditorPackage << Path(QStringLiteral("o.pkg"));
    else if (qsCommand == QLatin1String("profile"))
        qslArguments << QStringLiteral("--settings") << m_qsSettings << Path(QStringLiteral("o.mobileconfig"));
    else if (qsCommand == QLatin1String("settings"))
        qslArguments << QStringLiteral("--from") << qsProfile << Path(QStringLiteral("o.xml"));
    else
        qslArguments << qsProfile;
    // Qt reads this variable for its logging categories; the rule switches on the debug lines of
    // all of them. The value contains an equals sign, which CliEnvironment keeps.
    const QStringList qslEnvironment =
        bVerbose ? QStringList{QStringLiteral("QT_LOGGING_RULES=*.debug=true")} : QStringList();
    // Appended last, after the output. The position of the output in the list therefore depends on
    // this option, and the calculation of qsWritten below allows for it.
    if (bVerbose)
        qslArguments << QStringLiteral("--verbose");

    const CliRun run = RunCli(qslArguments, qslEnvironment);
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // Standard error holds the log and any warnings, so neither may quote the value. Standard
    // output is left out, because the report of inspect has to contain it.
    QVERIFY2(!run.baErr.contains(baSecret), run.baErr.constData());
    // The log was there to look at; or not at all.
    QCOMPARE(run.baErr.contains("orvex-customize: [orvex."), bVerbose);
    // What the command was asked for carries the settings.
    const QString qsWritten = qslArguments.value(qslArguments.size() - (bVerbose ? 2 : 1));
    // The value has to be found in what was asked for, or its absence from the log could simply
    // mean that it was never read. The package is not searched, since its settings are inside a
    // compressed scripts archive.
    if (qsCommand == QLatin1String("inspect"))
        QVERIFY(run.baOut.contains(baSecret));
    else if (qsCommand != QLatin1String("package"))
        QVERIFY(ReadAll(qsWritten).contains(baSecret));
}

void tst_cli::interruptedBuild_data()
{
    QTest::addColumn<int>("nSignal");
    QTest::addColumn<QString>("qsWhen");
    QTest::addColumn<bool>("bLarge");

    // In the first two rows pkgutil is really working when the signal arrives, which needs the
    // large package. The remaining rows use the small one, as their stub waits by itself.
    QTest::newRow("SIGINT while pkgutil expands a large package") << SIGINT << "expand-during" << true;
    QTest::newRow("SIGTERM while pkgutil flattens a large package") << SIGTERM << "flatten-during" << true;
    // The two stub steps in the loop are tried with each of the three signals, which gives six
    // rows. The names are needed for the titles of the rows.
    const QList<QPair<int, const char*>> signalNames{{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& signal : signalNames) {
        QTest::addRow("%s while a program that pkgutil started runs", signal.second)
            << signal.first << "expand-after" << false;
        QTest::addRow("%s while flattening", signal.second) << signal.first << "flatten-wait" << false;
    }
    QTest::newRow("SIGTERM while the signature of a package to pass through is checked")
        << SIGTERM << "check-wait" << false;
}

// A signal stops the build where it is: the program at work and what it started end, the
// work and staging folders go (with the expanded package, the scripts archive of a
// flattening), the earlier output stays, and the status is 128 plus the signal.
void tst_cli::interruptedBuild()
{
    QFETCH(int, nSignal);
    QFETCH(QString, qsWhen);
    QFETCH(bool, bLarge);
    // An empty path means that the large package could not be built. It is checked here, before
    // the command is started with an argument that would make it fail for another reason.
    const QString qsInput = bLarge ? LargePackage() : m_qsEditorPackage;
    QVERIFY(!qsInput.isEmpty());

    CCliProcess cli;
    qint64 nStep = 0;
    QVERIFY2(StartAtLongStep(cli, qsWhen, qsInput, &nStep), cli.readAllStandardError().constData());
    // The signal goes to the command alone and not to its process group, as a service manager
    // would send it. The step therefore ends only if the command sees to it.
    QCOMPARE(::kill(pid_t(cli.processId()), nSignal), 0);
    // 30 seconds are half of the stub's sleep of 60, so a command that merely waited until the
    // step was over would fail here.
    QVERIFY(cli.waitForFinished(30000));

    // The command has to end by itself after tidying up; death by the signal would be reported as
    // a crash. The status is then 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 128 + nSignal);
    const QString qsName = QString::fromLatin1(nSignal == SIGINT    ? "SIGINT"
                                               : nSignal == SIGTERM ? "SIGTERM"
                                                                    : "SIGHUP");
    // The complete text is compared, so neither a message about the interrupted pkgutil nor a
    // warning may come with it.
    QCOMPARE(cli.readAllStandardError(), ("orvex-customize: interrupted by " + qsName + "\n").toUtf8());
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    // The step's process id is used as the id of its process group, so a child such as the sleep
    // is found after the shell that started it is gone. The wait of up to 5 seconds allows for
    // processes that have been told to end but have not yet disappeared.
    WaitUntil([nStep]() { return ProcessesOfGroup(nStep).isEmpty(); }, 5000);
    QCOMPARE(ProcessesOfGroup(nStep), QStringList());
    // StartAtLongStep emptied the folder before the start, so anything in it now was left by this
    // build.
    QCOMPARE(EntriesOf(PrivateTempDir()), QStringList());
    // The listing includes hidden files, so a staging file next to the output would be noticed
    // even with a name that starts with a dot.
    QCOMPARE(EntriesOf(Path(QStringLiteral("out"))), QStringList{"Custom.pkg"});
    QCOMPARE(ReadAll(Path(QStringLiteral("out/Custom.pkg"))), kEarlierOutput);
}

// Killed outright, the command line takes the program at work with it; the folders it
// leaves are removed by a later build.
void tst_cli::killedBuildLeavesNothingRunning()
{
    CCliProcess cli;
    qint64 nStep = 0;
    // In this mode the stub has finished the expansion and turned into the sleeping program. The
    // folder of the build therefore has content, and there is a process that does not end by
    // itself for a minute.
    QVERIFY2(StartAtLongStep(cli, QStringLiteral("expand-killed"), m_qsEditorPackage, &nStep),
             cli.readAllStandardError().constData());
    // SIGKILL cannot be caught, so the command has no chance to stop its children or remove its
    // folders. Whatever ends the step has to work without the command's help.
    QCOMPARE(::kill(pid_t(cli.processId()), SIGKILL), 0);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
    WaitUntil([nStep]() { return ProcessesOfGroup(nStep).isEmpty(); }, 5000);
    QCOMPARE(ProcessesOfGroup(nStep), QStringList());

    // One folder is expected to remain, the one of the build. It is the material for the second
    // half of the test, and its prefix is checked so that another kind of leftover is not taken
    // for it.
    const QStringList qslLeft = EntriesOf(PrivateTempDir());
    QCOMPARE(qslLeft.size(), 1);
    QVERIFY2(qslLeft.first().startsWith(QLatin1String("build-")), qPrintable(qslLeft.first()));
    QCOMPARE(ReadAll(Path(QStringLiteral("out/Custom.pkg"))), kEarlierOutput);
    // A folder of a killed build is taken for a leftover once it has not changed for a minute;
    // so are those of the package's inspection and check, had it been killed there.
    const struct utimbuf old = {std::time(nullptr) - 120, std::time(nullptr) - 120};
    // The two other names imitate what an inspection and a signature check would leave. mkpath
    // also succeeds for a folder that exists, so the real leftover goes through the same steps.
    for (const QString& qsLeft : {qslLeft.first(), QStringLiteral("inspect-Kill12"), QStringLiteral("check-Kill12")}) {
        const QString qsPath = PrivateTempDir() + QLatin1Char('/') + qsLeft;
        QVERIFY(QDir().mkpath(qsPath) && PackageFixture::WriteFile(qsPath + QStringLiteral("/left"), "left"));
        // The time is set after the file was written, because creating a file in a folder renews
        // the folder's own time. 120 seconds back is past the minute after which a folder counts
        // as left over.
        QCOMPARE(::utime(QFile::encodeName(qsPath).constData(), &old), 0);
    }
    // An ordinary build, with nothing said about cleaning up. It also has to replace the earlier
    // output that the killed one left in place.
    const CliRun run = RunCli({QStringLiteral("package"), QStringLiteral("--settings"), m_qsSettings, m_qsEditorPackage,
                               Path("out/Custom.pkg")});
    QVERIFY2(run.nStatus == 0, run.baErr.constData());
    // Empty means that the three old folders are gone and that this build removed its own as well.
    QCOMPARE(EntriesOf(PrivateTempDir()), QStringList());
}

#include "tst_cli.moc"
