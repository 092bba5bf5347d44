// The package build and the package report of the widget-free engine, which the window
// and the command line share, without widgets.

#include "package/CPackageBuilder.h"
#include "package/CPackageInspector.h"
#include "platform/ToolLocations.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using PackageFixture::Edition;
using PackageFixture::TreeItem;

Q_DECLARE_METATYPE(PackageBuildResult::Failure)
Q_DECLARE_METATYPE(PackageFixture::Tree)

namespace {

// Gives 0 when stat fails, so a missing file has a value that a test can still compare.
ino_t Inode(const QString& qsPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(qsPath).constData(), &st) == 0 ? st.st_ino : 0;
}

// The editor package with its install scripts replaced.
QByteArray WithScripts(const PackageFixture::Tree& scripts)
{
    PackageFixture::Tree tree = PackageFixture::FlatTree(Edition::Editor);
    for (TreeItem& item : tree)
        if (item.qsPath.endsWith(QLatin1String(".pkg/Scripts")))
            item.baData = PackageFixture::CpioOdcGzip(scripts);
    return PackageFixture::XarArchive(tree);
}

} // namespace

// QtTest calls init and cleanup around each data row, so a row gets its own folder, vendor package
// and settings, and nothing that one row writes reaches the next.
class tst_PackageEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildReportsStepsAndKeepsSameOutput();
    void failureKinds_data();
    void failureKinds();
    void reportOfCustomizedPackage();
    void reportFollowsNoLink_data();
    void reportFollowsNoLink();

private:
    PackageBuildResult Build(const QString& qsOutput, QStringList* pqslSteps = nullptr);

    // Owned by the fixture from init to cleanup, and null while a _data function runs, because
    // QtTest fills the tables before it calls init.
    QTemporaryDir* m_pDir = nullptr;
    QString m_qsInput;
    EditorXmlData m_data;
};

void tst_PackageEngine::init()
{
    Q_INIT_RESOURCE(customizationtool);
    m_pDir = new QTemporaryDir();
    m_qsInput = m_pDir->filePath(QStringLiteral("Vendor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsInput, Edition::Editor));
    m_data = EditorXmlData();
    // Later steps rely on this value: the rebuild test flips it to get other bytes, and the report
    // test expects false to come back from the package.
    m_data.m_bShowStartPage = false;
}

void tst_PackageEngine::cleanup()
{
    // The override names a stub inside the folder deleted next. QtTest runs cleanup after a failed
    // check too, so the variable doesn't survive into a row whose stub is gone.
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
    // The callback copies the pointer, not the list, so the caller's list must outlive the build;
    // with a null pointer the steps are dropped. A finished expansion, for example, is recorded as
    // "expand ends".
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
    // By convention this variable fixes the time a build stamps into its output. Without it, two
    // builds a second apart could differ in bytes, and the same-output check would have nothing to
    // rest on.
    const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000");
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QStringList qslSteps;
    PackageBuildResult result = Build(qsOutput, &qslSteps);
    QVERIFY2(result.bOk, qPrintable(result.qsReason));
    QVERIFY(result.bChanged);
    QCOMPARE(qslSteps, (QStringList{"expand starts", "expand ends", "flatten starts", "flatten ends"}));
    const QByteArray baFirst = ReadAll(qsOutput);
    const ino_t nInode = Inode(qsOutput);

    result = Build(qsOutput);
    QVERIFY(result.bOk);
    QVERIFY(!result.bChanged);
    // Equal bytes would also follow from writing an identical file and renaming it over the old
    // one; the unchanged inode speaks against that.
    QCOMPARE(Inode(qsOutput), nInode);
    QCOMPARE(ReadAll(qsOutput), baFirst);

    m_data.m_bShowStartPage = true;
    result = Build(qsOutput);
    QVERIFY(result.bOk && result.bChanged);
    QVERIFY(ReadAll(qsOutput) != baFirst);
}

void tst_PackageEngine::failureKinds_data()
{
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<PackageBuildResult::Failure>("failure");
    QTest::addColumn<QStringList>("steps");

    // A step that fails is announced but not ended, so the list stops at "expand starts" for bad
    // input and at "flatten starts" when flattening fails.
    QTest::newRow("input that does not expand")
        << "input" << PackageBuildResult::Failure::BadInput << QStringList{"expand starts"};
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
        // The stub hands --expand to the real pkgutil, whose exit status exec passes on, and fails
        // for other arguments such as --flatten. The real path is looked up before the override is
        // set below; afterwards the lookup could name the stub, which would then start itself
        // without end.
        QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\n[ \"$1\" = --expand ] && exec \"" +
                                                      QFile::encodeName(ToolPath(Tool::Pkgutil)) +
                                                      "\" \"$@\"\nexit 1\n"));
        QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("ORVEX_TOOL_PKGUTIL", QFile::encodeName(qsStub));
    }
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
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
    m_data.m_bIManageUseOAuth2 = true;
    m_data.m_qsLoginDomainList = QStringLiteral("example.com;example.org");
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QVERIFY(Build(qsOutput).bOk);

    PackageReport report;
    QString qsError;
    QVERIFY2(CPackageInspector::Inspect(qsOutput, &report, &qsError), qPrintable(qsError));
    bool bIsEditor = false;
    QVERIFY(report.Edition(&bIsEditor) && bIsEditor);
    QCOMPARE(report.qsVersion, QStringLiteral("2025.3.0.18450"));
    QVERIFY(!report.bSigned);
    QVERIFY(report.IsCustomized() && report.bDefaultViewer && report.bIManageLogin);
    QVERIFY(report.bSettingsRead);
    QVERIFY(!report.settings.m_bShowStartPage);
    QCOMPARE(report.settings.m_qsLoginDomainList, m_data.m_qsLoginDomainList);

    // The vendor's package: signed, and not customized.
    QVERIFY(CPackageInspector::Inspect(m_qsInput, &report, &qsError));
    // The same report object is used again. After the first call it said customized and settings
    // read, so this also checks that Inspect leaves no earlier result behind.
    QVERIFY(report.bSigned && !report.IsCustomized() && !report.bSettingsRead);
}

void tst_PackageEngine::reportFollowsNoLink_data()
{
    QTest::addColumn<PackageFixture::Tree>("scripts");
    QTest::addColumn<bool>("bReadable");

    const QByteArray baPostinstall = PackageFixture::DefaultPostinstall(Edition::Editor);
    const TreeItem self{QStringLiteral("."), TreeItem::Kind::Directory, 0755, QByteArray()};
    // @DIR@ holds the place of the row's folder, whose path isn't known yet here; the test puts it
    // in before packing. A link's data is its target, so both entries point at real files on disk.
    QTest::newRow("settings file and postinstall are links")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./ProfStore.xml"), TreeItem::Kind::Symlink, 0777,
                                 "@DIR@/settings.xml"},
                                {QStringLiteral("./postinstall"), TreeItem::Kind::Symlink, 0777, "@DIR@/postinstall"}}
        << true;
    // The normal script is followed by 9 << 20 = 9,437,184 bytes of '#', so its size, not its
    // start, is what makes it fail. The repeated byte keeps the gzipped archive small.
    QTest::newRow("postinstall larger than a script")
        << PackageFixture::Tree{self,
                                {QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755,
                                 baPostinstall + QByteArray(9 << 20, '#')}}
        << false;
}

void tst_PackageEngine::reportFollowsNoLink()
{
    QFETCH(PackageFixture::Tree, scripts);
    QFETCH(bool, bReadable);

    // Were the links followed, these would give a settings file and a version.
    QVERIFY(PackageFixture::WriteFile(m_pDir->filePath(QStringLiteral("postinstall")), "x\nbigversion=9.9\n"));
    QVERIFY(PackageFixture::WriteFile(m_pDir->filePath(QStringLiteral("settings.xml")), "<OrvexPDFEditor/>"));
    for (TreeItem& item : scripts)
        item.baData.replace("@DIR@", QFile::encodeName(m_pDir->path()));
    QVERIFY(PackageFixture::WriteFile(m_qsInput, WithScripts(scripts)));
    PackageReport report;
    QString qsError;
    QCOMPARE(CPackageInspector::Inspect(m_qsInput, &report, &qsError), bReadable);
    if (!bReadable) {
        // The refusal must come from the size limit, so the message is checked as well as the
        // result; an archive broken in some other way could also return false.
        QVERIFY2(qsError.contains(QLatin1String("at most")), qPrintable(qsError));
        return;
    }
    QVERIFY(report.bHasProduct);
    QVERIFY(!report.bHasSettingsFile && !report.IsCustomized());
    // An empty version shows that the 9.9 in the linked postinstall was not picked up, while the
    // report itself still succeeds.
    QVERIFY(report.qsVersion.isEmpty());
}

QTEST_GUILESS_MAIN(tst_PackageEngine)
#include "tst_packageengine.moc"
