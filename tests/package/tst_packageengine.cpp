// The package build and the package report of the widget-free engine, which the window
// and the command line share, without widgets.

#include "package/CPackageBuilder.h"
#include "package/CPackageInspector.h"
#include "platform/PrivateTempDir.h"
#include "platform/ToolLocations.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

using FixtureEdition = PackageFixture::Edition;
using PackageFixture::TreeItem;

// Test columns and QFETCH hold their values in QVariant, so these types are declared to Qt's
// meta-type system, at global scope as the macro requires.
Q_DECLARE_METATYPE(PackageBuildResult::Failure)
Q_DECLARE_METATYPE(PackageFixture::Tree)
Q_DECLARE_METATYPE(PackageFixture::XarOptions)

namespace {

// The number identifies the file itself and not its contents: a new file moved over the old path
// has another inode even when the bytes are equal. Gives 0 when stat fails.
ino_t Inode(const QString& qsPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(qsPath).constData(), &st) == 0 ? st.st_ino : 0;
}

// The editor package with its install scripts replaced, when scripts holds any.
QByteArray WithScripts(const PackageFixture::Tree& scripts, const PackageFixture::XarOptions& options = {})
{
    // The scripts entry is found by the end of its path, and its bytes are replaced by a gzipped
    // cpio archive. With empty scripts the fixture's own archive stays, so a test can vary the
    // options alone.
    PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor);
    for (TreeItem& item : tree)
        if (item.qsPath.endsWith(QLatin1String(".pkg/Scripts")) && !scripts.isEmpty())
            item.baData = PackageFixture::CpioOdcGzip(scripts);
    return PackageFixture::XarArchive(tree, options);
}

} // namespace

// Each test works on a vendor package of its own, builds it through Build() with the settings in
// m_data, and changes the input by overwriting the file at m_qsInput.
class tst_PackageEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row as well as every plain test, so a
    // row that overwrites the input cannot affect the next one.
    void init();
    void cleanup();
    void buildReportsStepsAndKeepsSameOutput();
    void failureKinds_data();
    void failureKinds();
    void reportOfCustomizedPackage();
    void inspectRefusesWhatBuildRefuses_data();
    void inspectRefusesWhatBuildRefuses();

private:
    // Runs the builder on m_qsInput with m_data as both are at the time of the call. With
    // pqslSteps given, each progress call appends one line to it, such as "expand starts".
    PackageBuildResult Build(const QString& qsOutput, QStringList* pqslSteps = nullptr);

    // A pointer, so that each row can have a new folder; it is null between cleanup() and the next
    // init().
    QTemporaryDir* m_pDir = nullptr;
    QString m_qsInput;
    EditorXmlData m_data;
};

void tst_PackageEngine::init()
{
    // Resources linked in from a static library are not registered by themselves, so this is done
    // by hand before anything is built.
    Q_INIT_RESOURCE(customizationtool);
    m_pDir = new QTemporaryDir();
    m_qsInput = m_pDir->filePath(QStringLiteral("Vendor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsInput, FixtureEdition::Editor));
    m_data = EditorXmlData();
    // Two tests rest on this value: one reads false back from the built package, the other sets it
    // to true to get different bytes.
    m_data.m_bShowStartPage = false;
}

void tst_PackageEngine::cleanup()
{
    // Qt Test calls this after a failed test too. The variable may name a stub inside the folder
    // deleted next, so it must not outlive the test.
    qunsetenv("ORVEX_TOOL_PKGUTIL");
    delete m_pDir;
    m_pDir = nullptr;
}

PackageBuildResult tst_PackageEngine::Build(const QString& qsOutput, QStringList* pqslSteps)
{
    PackageBuildRequest request;
    request.qsInputPackage = m_qsInput;
    request.qsOutputPackage = qsOutput;
    request.pData = &m_data;
    // A null list is checked here and not by leaving the callback out, so the builder gets a
    // callback in every test.
    request.progress = [pqslSteps](PackageBuildStep step, bool bFinished) {
        if (pqslSteps)
            *pqslSteps << QStringLiteral("%1 %2").arg(step == PackageBuildStep::Expanding ? "expand" : "flatten",
                                                      bFinished ? "ends" : "starts");
    };
    return CPackageBuilder::Build(request);
}

// The long steps are told as they start and end; a build that would write the bytes
// the output has leaves the output file alone.
void tst_PackageEngine::buildReportsStepsAndKeepsSameOutput()
{
    // A fixed epoch keeps the clock out of the output. Without it, a second build of the same
    // input could differ by its times alone.
    const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000");
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QStringList qslSteps;
    PackageBuildResult result = Build(qsOutput, &qslSteps);
    QVERIFY2(result.bOk, qPrintable(result.qsReason));
    QVERIFY(result.bChanged);
    QCOMPARE(qslSteps, (QStringList{"expand starts", "expand ends", "flatten starts", "flatten ends"}));
    const QByteArray baFirst = ReadAll(qsOutput);
    // Taken before the second build, because equal bytes alone would not show whether the file was
    // written anew.
    const ino_t nInode = Inode(qsOutput);

    result = Build(qsOutput);
    QVERIFY(result.bOk);
    QVERIFY(!result.bChanged);
    QCOMPARE(Inode(qsOutput), nInode);
    QCOMPARE(ReadAll(qsOutput), baFirst);

    // One changed setting must reach the output. This rules out a build that finds every existing
    // output unchanged.
    m_data.m_bShowStartPage = true;
    result = Build(qsOutput);
    QVERIFY(result.bOk && result.bChanged);
    QVERIFY(ReadAll(qsOutput) != baFirst);
}

void tst_PackageEngine::failureKinds_data()
{
    // qsCase picks the sabotage in failureKinds(); steps is the complete list of progress lines
    // expected up to the failure.
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<PackageBuildResult::Failure>("failure");
    QTest::addColumn<QStringList>("steps");

    // A step that fails is told as started but not as ended, so the list stops at "expand starts".
    QTest::newRow("input that does not expand")
        << "input" << PackageBuildResult::Failure::BadInput << QStringList{"expand starts"};
    // The package expanded, so the input is not to blame and the failure kind is WorkFailed.
    QTest::newRow("flattening fails") << "flatten" << PackageBuildResult::Failure::WorkFailed
                                      << QStringList{"expand starts", "expand ends", "flatten starts"};
}

void tst_PackageEngine::failureKinds()
{
    QFETCH(QString, qsCase);
    QFETCH(PackageBuildResult::Failure, failure);
    QFETCH(QStringList, steps);

    if (qsCase == QLatin1String("input")) {
        QVERIFY(PackageFixture::WriteFile(m_qsInput, "not a package"));
    } else {
        const QString qsStub = m_pDir->filePath(QStringLiteral("pkgutil"));
        // The stub hands --expand to the real pkgutil and exits with 1 for any other option, so
        // expansion works and flattening fails. The real path is written into the script before
        // the variable is set below, so the stub does not call itself.
        QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\n[ \"$1\" = --expand ] && exec \"" +
                                                      QFile::encodeName(ToolPath(Tool::Pkgutil)) +
                                                      "\" \"$@\"\nexit 1\n"));
        // The shell has to read the script as well as execute it, so both permissions are needed.
        QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("ORVEX_TOOL_PKGUTIL", QFile::encodeName(qsStub));
    }
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    // An output from before gives the failing build something to damage; the last check expects
    // these bytes untouched.
    QVERIFY(PackageFixture::WriteFile(qsOutput, "earlier package"));
    QStringList qslSteps;
    const PackageBuildResult result = Build(qsOutput, &qslSteps);
    QVERIFY(!result.bOk);
    QCOMPARE(result.failure, failure);
    QVERIFY(!result.qsReason.isEmpty());
    QCOMPARE(qslSteps, steps);
    QCOMPARE(ReadAll(qsOutput), QByteArray("earlier package"));
}

// The report of a package we built: the titles' edition, the version, the edits, and the
// settings it carries, read from the table of contents and the install scripts alone.
void tst_PackageEngine::reportOfCustomizedPackage()
{
    // These two edits are read back below: the first through bIManageLogin, the second as the same
    // list with both domains and the semicolon.
    m_data.m_bIManageUseOAuth2 = true;
    m_data.m_qsLoginDomainList = QStringLiteral("example.com;example.org");
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QVERIFY(Build(qsOutput).bOk);

    PackageReport report;
    QString qsError;
    QVERIFY2(CPackageInspector::Inspect(qsOutput, &report, &qsError), qPrintable(qsError));
    QVERIFY(report.NamedEdition() == Edition::Editor);
    QCOMPARE(report.qsVersion, QStringLiteral("2025.3.0.18450"));
    QVERIFY(!report.bSigned);
    QVERIFY(report.IsCustomized() && report.bDefaultViewer && report.bIManageLogin);
    QVERIFY(report.bSettingsRead);
    QVERIFY(!report.settings.m_bShowStartPage);
    QCOMPARE(report.settings.m_qsLoginDomainList, m_data.m_qsLoginDomainList);

    // The vendor's package: not customized; signed when its table of contents has a signature.
    QVERIFY(CPackageInspector::Inspect(m_qsInput, &report, &qsError));
    // The same report object is filled again, so this also shows that the customized state and the
    // settings of the first inspection do not linger.
    QVERIFY(!report.bSigned && !report.IsCustomized() && !report.bSettingsRead);
    PackageFixture::XarOptions signature;
    // A broken signature is enough here: bSigned tells that one is present, not that it verifies.
    signature.bBrokenSignature = true;
    QVERIFY(PackageFixture::WriteFile(m_qsInput, WithScripts({}, signature)));
    QVERIFY(CPackageInspector::Inspect(m_qsInput, &report, &qsError));
    QVERIFY(report.bSigned && !report.IsCustomized() && report.qsVersion == QLatin1String("2025.3.0.18450"));
}

// The inspection runs a build's checks: a package a build refuses (entries that fail
// their checksums, install scripts with what the expansion refuses, install scripts the
// edits do not fit) is reported with the build's reason, and a build of it fails as bad
// input; one the inspection finds nothing in builds. Nothing in the scripts is followed.
void tst_PackageEngine::inspectRefusesWhatBuildRefuses_data()
{
    // Empty scripts mean the fixture's own. An empty qsRefusal means that the package builds;
    // otherwise it is a part of the expected reason.
    QTest::addColumn<PackageFixture::Tree>("scripts");
    QTest::addColumn<PackageFixture::XarOptions>("options");
    QTest::addColumn<QString>("qsRefusal");

    // The edits fit this script, so a row that adds one bad entry beside it is refused for that
    // entry and not for its postinstall.
    const QByteArray baPostinstall = PackageFixture::DefaultPostinstall(FixtureEdition::Editor);
    const TreeItem self{QStringLiteral("."), TreeItem::Kind::Directory, 0755, QByteArray()};
    const TreeItem postinstall{QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755, baPostinstall};
    const PackageFixture::XarOptions none;
    QTest::newRow("vendor's package") << PackageFixture::Tree() << none << QString();
    // Qt Test calls this function before init(), when m_pDir is still null, so the link targets
    // carry @DIR@ and the test fills in the folder.
    QTest::newRow("settings file and postinstall are links")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./ProfStore.xml"), TreeItem::Kind::Symlink, 0777,
                                 "@DIR@/settings.xml"},
                                {QStringLiteral("./postinstall"), TreeItem::Kind::Symlink, 0777, "@DIR@/postinstall"}}
        << none << "ProfStore.xml in the install scripts is a symbolic link";
    // 16 << 20 is 16777216, the limit itself, so the script in front of the padding takes the file
    // over it.
    QTest::newRow("postinstall larger than an install script may be")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755,
                                 baPostinstall + QByteArray(16 << 20, '#')}}
        << none << "Scripts/postinstall is larger than 16777216 bytes";
    // TreeItem::Kind is File here, and nCpioType gives the entry its real type in the archive. As
    // it exists only as an archive entry, no pipe has to be made on disk.
    TreeItem fifo{QStringLiteral("./pipe"), TreeItem::Kind::File, 0644, QByteArray()};
    fifo.nCpioType = S_IFIFO;
    QTest::newRow("named pipe in the install scripts")
        << PackageFixture::Tree{self, postinstall, fifo} << none
        << "holds pipe, which is neither a file, a folder nor a symbolic link";
    TreeItem device{QStringLiteral("./null"), TreeItem::Kind::File, 0666, QByteArray()};
    device.nCpioType = S_IFCHR;
    QTest::newRow("device in the install scripts")
        << PackageFixture::Tree{self, postinstall, device} << none
        << "holds null, which is neither a file, a folder nor a symbolic link";
    // The first entry would give version 1 and the second is the fixture's script; the repeated
    // name is refused, so neither wins.
    QTest::newRow("two postinstall files")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755, "bigversion=1\n"},
                                postinstall}
        << none << "postinstall exists already (the archive names it twice)";
    QTest::newRow("hard link in the install scripts")
        << PackageFixture::Tree{self,
                                postinstall,
                                {QStringLiteral("./again"), TreeItem::Kind::Hardlink, 0755, "./postinstall"}}
        << none << "holds the hard link again";
    TreeItem huge{QStringLiteral("./helper"), TreeItem::Kind::File, 0644, "short"};
    // 8 << 30 is 8589934592, and one less is the largest number that the 11 octal digits of the
    // cpio size field can hold. The data is five bytes, so the refusal has to come from the
    // declared size. The 64-bit constant keeps the shift from overflowing an int.
    huge.nDeclaredSize = (Q_INT64_C(8) << 30) - 1;
    QTest::newRow("install script that declares 8 GiB")
        << PackageFixture::Tree{self, postinstall, huge} << none
        << "helper, which declares 8589934591 bytes, is refused: the compressed entries and install-scripts "
           "archives of a package may inflate to at most 67108864 bytes";
    // The scripts stay as they were and the fault lies in the payload, which shows that the
    // inspection checks entries it takes no settings from.
    PackageFixture::XarOptions payload;
    payload.qsWrongArchivedChecksum =
        PackageFixture::ComponentFolder(FixtureEdition::Editor) + QStringLiteral("/Payload");
    QTest::newRow("payload that fails its checksum")
        << PackageFixture::Tree() << payload << "Payload does not match its archived checksum";
    // The version line is there, but not the text an edit looks for: the script can be read and
    // still not be customized.
    QTest::newRow("postinstall the edits do not know")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755,
                                 "#!/bin/sh\nbigversion=2025.1\n"}}
        << none << "the installer's postinstall does not contain editorXmlFileCopy=0";
    QTest::newRow("settings file that is not ours")
        << PackageFixture::Tree{self,
                                postinstall,
                                {QStringLiteral("./ProfStore.xml"), TreeItem::Kind::File, 0644, "<OrvexPDFEditor/>"}}
        << none << "already hold a ProfStore.xml that is not from a customization by this tool";
}

void tst_PackageEngine::inspectRefusesWhatBuildRefuses()
{
    QFETCH(PackageFixture::Tree, scripts);
    QFETCH(PackageFixture::XarOptions, options);
    QFETCH(QString, qsRefusal);

    // Were the links followed, these would give a settings file and a version.
    QVERIFY(PackageFixture::WriteFile(m_pDir->filePath(QStringLiteral("postinstall")), "x\nbigversion=9.9\n"));
    QVERIFY(PackageFixture::WriteFile(m_pDir->filePath(QStringLiteral("settings.xml")), "<OrvexPDFEditor/>"));
    // QFETCH gave a copy, so the row's own data keeps its placeholders.
    for (TreeItem& item : scripts)
        item.baData.replace("@DIR@", QFile::encodeName(m_pDir->path()));
    QVERIFY(PackageFixture::WriteFile(m_qsInput, WithScripts(scripts, options)));

    PackageReport report;
    QString qsError;
    // A refused package still makes Inspect() return true; the refusal is text in the report,
    // while qsError is for an inspection that fails.
    QVERIFY2(CPackageInspector::Inspect(m_qsInput, &report, &qsError, true), qPrintable(qsError));
    // The empty case is tested apart because contains() is true for an empty string, which would
    // let any refusal pass.
    QVERIFY2(qsRefusal.isEmpty() ? report.qsRefusal.isEmpty() : report.qsRefusal.contains(qsRefusal),
             qPrintable(report.qsRefusal));
    // Another row holds a regular ProfStore.xml, so the check on bHasSettingsFile is limited to
    // the row where it is a link.
    const bool bLinkedSettings = std::any_of(scripts.cbegin(), scripts.cend(), [](const TreeItem& item) {
        return item.qsPath == QLatin1String("./ProfStore.xml") && item.kind == TreeItem::Kind::Symlink;
    });
    QVERIFY(!bLinkedSettings || !report.bHasSettingsFile);
    QVERIFY(report.qsVersion != QLatin1String("9.9"));

    const PackageBuildResult result = Build(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    // The same file goes to the builder, which must succeed exactly when the inspection found
    // nothing to refuse.
    QCOMPARE(result.bOk, qsRefusal.isEmpty());
    if (!result.bOk)
        QCOMPARE(result.failure, PackageBuildResult::Failure::BadInput);
    // The work folder of the inspection is gone.
    QCOMPARE(QDir(PrivateTempDir()).entryList({QStringLiteral("inspect-*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// This main function creates a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_PackageEngine)
#include "tst_packageengine.moc"
