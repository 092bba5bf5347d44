// The pass-through build (the command line's) against the build through pkgutil (the
// window's): the packages they write expand, with every independent reader, to the same
// tree, and what one refuses as bad input the other refuses too.

#include "formats/CInflateBudget.h"
#include "formats/CScriptsArchive.h"
#include "formats/CXarPassThroughWriter.h"
#include "formats/CXarReader.h"
#include "formats/ComponentScripts.h"
#include "package/CPackageBuilder.h"
#include "platform/PrivateTempDir.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/PackageReaders.h"
#include "support/ScopedEnv.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using FixtureEdition = PackageFixture::Edition;
using PackageFixture::Tree;
using PackageFixture::TreeItem;
using Method = PackageBuildRequest::Method;

// The test data tables store these two types in QVariant, through addColumn() and QFETCH, so Qt
// needs their metatypes. The macro specialises a Qt template: it must stand at global scope and
// before the first use of the types as column types.
Q_DECLARE_METATYPE(PackageFixture::Tree)
Q_DECLARE_METATYPE(PackageFixture::XarOptions)

namespace {

// Put at the output path before a refused build and compared byte for byte afterwards. It is plain
// text and no package, so a build that wrote there, even for a moment without restoring it, is
// noticed.
const QByteArray kEarlierOutput = "an earlier output that a refused build must leave as it was\n";

// Settings that make every edit of the install scripts.
EditorXmlData Settings(bool bShowStartPage)
{
    EditorXmlData data;
    // The one value that differs between callers. The "customized" row builds first with true and
    // then with false, so its second round starts from a package whose settings are not the ones
    // it has to write.
    data.m_bShowStartPage = bShowStartPage;
    data.m_bSetAsDefaultViewer = true;
    data.m_bIManageUseOAuth2 = true;
    return data;
}

PackageBuildResult Build(Method method, const QString& qsInput, const QString& qsOutput, bool bIsEditor,
                         const EditorXmlData& data)
{
    PackageBuildRequest request;
    request.method = method;
    request.qsInputPackage = qsInput;
    request.qsOutputPackage = qsOutput;
    request.edition = Edition::FromIsEditor(bIsEditor);
    // The request keeps a pointer, not a copy: data must live until Build() returns. A temporary
    // such as Settings(false) in the caller's argument list is enough, because it lives to the end
    // of the full expression.
    request.pData = &data;
    return CPackageBuilder::Build(request);
}

QStringList Entries(const QString& qsFolder)
{
    // Hidden and System are both needed: without them QDir passes over dot files and, on Unix,
    // pipes, sockets and dangling links, and such a leftover would go unseen. Sorting by name
    // makes the list comparable with a fixed one.
    return QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The editor package's tree with the item at qsPath holding baData.
Tree EditorTreeWith(const QString& qsPath, const QByteArray& baData, const PackageFixture::PackageOptions& options = {})
{
    Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor, options);
    // A path that matches no item leaves the tree as it was. The refusal row using it would then
    // get an ordinary package, which builds, and the row would fail instead of passing for the
    // wrong reason.
    for (TreeItem& item : tree)
        if (item.qsPath == qsPath)
            item.baData = baData;
    return tree;
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so a row begins with an empty folder and
// a fixed SOURCE_DATE_EPOCH. The tests pass files to one another's steps by name through Path(),
// and a name is therefore unique within a row but free to recur in the next.
class tst_passthrough : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bothBuildsGiveTheSameTree_data();
    void bothBuildsGiveTheSameTree();
    void bothBuildsRefuse_data();
    void bothBuildsRefuse();
    void genuinePackages_data();
    void genuinePackages();

private:
    QString Path(const QString& qsName) const { return m_pDir->filePath(qsName); }
    // The fixture signed by the productsign stand-in with a vendor identity of its own.
    bool SignedPackage(const QString& qsInput, const QString& qsSigned);

    // Replaced for each row. Destroying a QTemporaryDir removes the folder with its content, so
    // packages and expanded trees of one row cannot be met by the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<ScopedEnv> m_pEpoch;
};

void tst_passthrough::initTestCase()
{
    // Registers the compiled-in resources by hand. Qt asks for this when they are linked in from a
    // static library, where their own initialiser may be dropped by the linker.
    Q_INIT_RESOURCE(customizationtool);
    const QString qsMissing = PackageReaders::Missing();
    // QSKIP in initTestCase() skips the test functions of the whole class, so a machine without
    // the readers reports a skip, with the names of what is missing, and not a failure.
    if (!qsMissing.isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("the independent readers are missing: %1 (scripts/setup installs them)").arg(qsMissing)));
}

void tst_passthrough::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // Both builds give the same install scripts only where times do not differ.
    m_pEpoch = std::make_unique<ScopedEnv>("SOURCE_DATE_EPOCH", "1700000000");
}

void tst_passthrough::cleanup()
{
    m_pEpoch.reset();
    m_pDir.reset();
}

bool tst_passthrough::SignedPackage(const QString& qsInput, const QString& qsSigned)
{
    CTestIdentities identities;
    CTestIdentities::Cert vendor;
    // The certificate's common name and the argument of --sign must be the same text, as the
    // identity is chosen by it; hence one variable for both.
    const QString qsName = QStringLiteral("Developer ID Installer: Orvex Vendor (VENDOR1234)");
    // The order matters: Init() sets the folders, MakeLeaf() fills vendor, and Install() and
    // Trust() then use it. The first step that fails ends the chain, and the caller's QVERIFY
    // reports it.
    if (!identities.Init(Path(QStringLiteral("material")),
                         QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                             .absoluteFilePath(QStringLiteral("orvex-customization-tool/identities"))) ||
        !identities.MakeLeaf(QStringLiteral("vendor"), QStringLiteral("/CN=") + qsName, nullptr,
                             CTestIdentities::kInstallerExtensions, &vendor) ||
        !identities.Install(QStringLiteral("vendor.pem"), vendor) || !identities.Trust(vendor))
        return false;
    const CommandResult signing =
        RunCaptured(StandInPath(QStringLiteral("productsign")), {QStringLiteral("--sign"), qsName, qsInput, qsSigned});
    // The identity was needed for this one signature. It is taken away before the builds under
    // test run, so they see an identities folder without it.
    identities.Clear();
    CXarReader reader;
    // A successful exit is not taken as proof: the result must also open as a xar archive and
    // carry a signature, otherwise the "signed" row would quietly test an unsigned package.
    return signing.bSuccess && reader.Open(qsSigned) && reader.IsSigned();
}

void tst_passthrough::bothBuildsGiveTheSameTree_data()
{
    // The keyword picks the branches in the test. "editor" and "reader" match none of them, so
    // those rows use the fixture as BuildFlatPackage() writes it.
    QTest::addColumn<QString>("qsInput");
    QTest::addColumn<bool>("bIsEditor");

    QTest::newRow("editor package") << "editor" << true;
    QTest::newRow("reader package") << "reader" << false;
    QTest::newRow("package customized before") << "customized" << true;
    QTest::newRow("signed vendor package") << "signed" << true;
    // Larger than one step of the direct copy: the kernel copy and its hashing threads.
    QTest::newRow("payload of some mebibytes") << "large" << true;
    // An expansion drops set-id and sticky bits; so does the pass-through.
    QTest::newRow("entries with set-id and sticky bits") << "set-id" << true;
}

void tst_passthrough::bothBuildsGiveTheSameTree()
{
    QFETCH(QString, qsInput);
    QFETCH(bool, bIsEditor);

    const QString qsVendor = Path(QStringLiteral("Vendor.pkg"));
    PackageFixture::PackageOptions options;
    // 5 << 20 is 5 * 1,048,576 = 5,242,880 bytes of filling in the payload.
    if (qsInput == QLatin1String("large"))
        options.nPayloadFillBytes = 5 << 20;
    QVERIFY(PackageFixture::BuildFlatPackage(qsVendor, bIsEditor ? FixtureEdition::Editor : FixtureEdition::Reader,
                                             options));
    // Overwrites the package just built with one that has two more entries. Mode 06755 is
    // set-user-ID and set-group-ID over 0755, and 01777 is the sticky bit over 0777; without those
    // bits 0755 and 0777 remain.
    if (qsInput == QLatin1String("set-id"))
        QVERIFY(PackageFixture::WriteFile(
            qsVendor,
            PackageFixture::XarArchive(PackageFixture::FlatTree(FixtureEdition::Editor) +
                                       Tree{{QStringLiteral("Resources/tool"), TreeItem::Kind::File, 06755, "x"},
                                            {QStringLiteral("Shared"), TreeItem::Kind::Directory, 01777, {}}})));
    QString qsPackage = qsVendor;
    if (qsInput == QLatin1String("customized")) {
        qsPackage = Path(QStringLiteral("Customized.pkg"));
        const PackageBuildResult first =
            Build(Method::PassThrough, qsVendor, qsPackage, bIsEditor, Settings(/*bShowStartPage=*/true));
        QVERIFY2(first.bOk, qPrintable(first.qsReason));
    } else if (qsInput == QLatin1String("signed")) {
        qsPackage = Path(QStringLiteral("Signed.pkg"));
        QVERIFY(SignedPackage(qsVendor, qsPackage));
    }

    const EditorXmlData data = Settings(/*bShowStartPage=*/false);
    const QString qsViaPkgutil = Path(QStringLiteral("ViaPkgutil.pkg"));
    const QString qsPassedThrough = Path(QStringLiteral("PassedThrough.pkg"));
    // The build through pkgutil gives the expected result. Both builds read the same qsPackage and
    // the same data object, so a difference between the outputs comes from the method alone.
    const PackageBuildResult viaPkgutil = Build(Method::Pkgutil, qsPackage, qsViaPkgutil, bIsEditor, data);
    QVERIFY2(viaPkgutil.bOk, qPrintable(viaPkgutil.qsReason));
    const PackageBuildResult passedThrough = Build(Method::PassThrough, qsPackage, qsPassedThrough, bIsEditor, data);
    QVERIFY2(passedThrough.bOk, qPrintable(passedThrough.qsReason));
    // The digest computed while writing is that of the file as it is on disk.
    QCOMPARE(
        passedThrough.qsSha256,
        QString::fromLatin1(QCryptographicHash::hash(ReadAll(qsPassedThrough), QCryptographicHash::Sha256).toHex()));
    CXarReader reader;
    QVERIFY2(reader.Open(qsPassedThrough), qPrintable(reader.ErrorString()));
    // This holds for the signed input as well: a signature covers the archive's table of contents,
    // which the edits change, so the old one must not be carried over.
    QVERIFY(!reader.IsSigned());

    // The folder name joins the reader's name with a suffix for the build, which gives each
    // expansion a folder of its own. The trees are compared in their described form, so a mismatch
    // prints what differs.
    for (const QString& qsReader : PackageReaders::Names()) {
        Tree expected;
        Tree actual;
        QString qsError;
        QVERIFY2(PackageReaders::Expand(qsReader, qsViaPkgutil, Path(qsReader + QStringLiteral("-via-pkgutil")),
                                        &expected, &qsError),
                 qPrintable(qsError));
        QVERIFY2(PackageReaders::Expand(qsReader, qsPassedThrough, Path(qsReader + QStringLiteral("-passed-through")),
                                        &actual, &qsError),
                 qPrintable(qsError));
        QCOMPARE(PackageFixture::Describe(actual), PackageFixture::Describe(expected));
        // Equal trees alone would also result if both builds had left out the edits. The paths
        // looked for lie below Scripts, which is a folder in the tree that pkgutil expands.
        if (qsReader == QLatin1String("pkgutil")) {
            // The edits are in it: the settings file beside the edited postinstall.
            const QString qsScripts =
                PackageFixture::ComponentFolder(bIsEditor ? FixtureEdition::Editor : FixtureEdition::Reader) +
                QStringLiteral("/Scripts/");
            const auto has = [&actual](const QString& qsPath) {
                return std::any_of(actual.begin(), actual.end(),
                                   [&qsPath](const TreeItem& item) { return item.qsPath == qsPath; });
            };
            QVERIFY(has(qsScripts + QStringLiteral("ProfStore.xml")) && has(qsScripts + QStringLiteral("duti")));
        }
    }
}

void tst_passthrough::bothBuildsRefuse_data()
{
    QTest::addColumn<PackageFixture::Tree>("tree");
    QTest::addColumn<PackageFixture::XarOptions>("xarOptions");

    const Tree editor = PackageFixture::FlatTree(FixtureEdition::Editor);
    PackageFixture::PackageOptions large;
    large.nPayloadFillBytes = 5 << 20;
    const QString qsPayload = QStringLiteral("Orvex_PDF_Editor.pkg/Payload");
    // A xar entry has two checksums: the archived one covers the bytes as stored, the extracted
    // one covers them after decoding. A build that copies stored bytes unchanged must still check
    // both, so each gets a row.
    PackageFixture::XarOptions wrongArchived;
    wrongArchived.qsWrongArchivedChecksum = qsPayload;
    PackageFixture::XarOptions wrongExtracted;
    wrongExtracted.qsWrongExtractedChecksum = qsPayload;
    PackageFixture::XarOptions wrongBom;
    wrongBom.qsWrongExtractedChecksum = QStringLiteral("Orvex_PDF_Editor.pkg/Bom");

    QTest::newRow("payload that fails its archived checksum") << editor << wrongArchived;
    QTest::newRow("payload that fails its extracted checksum") << editor << wrongExtracted;
    QTest::newRow("large payload that fails its archived checksum")
        << PackageFixture::FlatTree(FixtureEdition::Editor, large) << wrongArchived;
    QTest::newRow("compressed entry that fails its extracted checksum") << editor << wrongBom;
    QTest::newRow("entry outside the package")
        << (editor + Tree{{QStringLiteral("../escape"), TreeItem::Kind::File, 0644, "x"}})
        << PackageFixture::XarOptions();
    QTest::newRow("install script outside the scripts folder")
        << PackageFixture::FlatTreeWithScripts(FixtureEdition::Editor,
                                               {{QStringLiteral("../escape"), TreeItem::Kind::File, 0644, "x"}})
        << PackageFixture::XarOptions();
    // The script unpacks to 80 << 20 = 83,886,080 bytes, but its compressed form is small. Its
    // stored size tells nothing, so the bound has to apply to what comes out.
    QTest::newRow("install scripts that inflate beyond the bound")
        << EditorTreeWith(QStringLiteral("Orvex_PDF_Editor.pkg/Scripts"),
                          PackageFixture::InflatingScriptsArchive(QStringLiteral("postinstall"), 80 << 20))
        << PackageFixture::XarOptions();
    // 65 << 20 = 68,157,440 spaces, which compress to very little. This is an ordinary resource
    // and not an install script, so the bound is tested on entries of the archive itself too.
    QTest::newRow("compressed entry that inflates beyond the bound")
        << EditorTreeWith(QStringLiteral("Resources/en.lproj/License.rtf"), QByteArray(65 << 20, ' '))
        << PackageFixture::XarOptions();
    // Another component's install scripts are checked as the product package's are.
    QTest::newRow("hostile install scripts of another component")
        << (editor +
            Tree{{QStringLiteral("Helper.pkg"), TreeItem::Kind::Directory, 0755, {}},
                 {QStringLiteral("Helper.pkg/PackageInfo"), TreeItem::Kind::File, 0644, "<pkg-info/>"},
                 {QStringLiteral("Helper.pkg/Scripts"), TreeItem::Kind::File, 0644,
                  PackageFixture::CpioOdcGzip({{QStringLiteral("."), TreeItem::Kind::Directory, 0755, {}},
                                               {QStringLiteral("./../../escape"), TreeItem::Kind::File, 0644, "x"}})}})
        << PackageFixture::XarOptions();
}

// What the expansion refuses, the pass-through build refuses too, as bad input and
// before the output is touched; neither leaves anything behind.
void tst_passthrough::bothBuildsRefuse()
{
    QFETCH(PackageFixture::Tree, tree);
    QFETCH(PackageFixture::XarOptions, xarOptions);
    const QString qsInput = Path(QStringLiteral("Hostile.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsInput, PackageFixture::XarArchive(tree, xarOptions)));
    QVERIFY(QDir().mkdir(Path(QStringLiteral("out"))));
    const QString qsOutput = Path(QStringLiteral("out/Custom.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, kEarlierOutput));

    // The second method runs on the files as the first left them, so the earlier output and the
    // empty private folder are checked after both.
    for (const Method method : {Method::Pkgutil, Method::PassThrough}) {
        const PackageBuildResult result = Build(method, qsInput, qsOutput, true, Settings(false));
        // The kind of failure counts as well as the refusal: a build that stopped for some other
        // reason, such as a tool that is missing, would fail here and show its reason.
        QVERIFY2(
            !result.bOk && result.failure == PackageBuildResult::Failure::BadInput,
            qPrintable(QStringLiteral("%1: %2").arg(method == Method::Pkgutil ? "through pkgutil" : "passed through",
                                                    result.bOk ? QStringLiteral("built") : result.qsReason)));
        QCOMPARE(ReadAll(qsOutput), kEarlierOutput);
        // Looks for staging files beside the output, and the next line for work files in the
        // private folder. The latter must be empty, so nothing else may be using that folder while
        // the test runs.
        QCOMPARE(Entries(Path(QStringLiteral("out"))), QStringList{QStringLiteral("Custom.pkg")});
        QCOMPARE(Entries(PrivateTempDir()), QStringList());
    }
}

void tst_passthrough::genuinePackages_data()
{
    QTest::addColumn<QString>("qsFile");
    QTest::addColumn<int>("nScripts");
    QTest::newRow("signed by productsign, names repeated, install scripts") << "goxar-valid.pkg" << 1;
    QTest::newRow("unsigned, without install scripts") << "relic-dummy.pkg" << 0;
}

// Packages made by Apple's tools, passed through with their install scripts packed
// again, expand to what expanding and flattening them with pkgutil gives.
void tst_passthrough::genuinePackages()
{
    QFETCH(QString, qsFile);
    QFETCH(int, nScripts);
    const QString qsPackage = QStringLiteral(ORVEX_REAL_PACKAGES_DIR "/") + qsFile;
    const QString qsExpanded = Path(QStringLiteral("expanded"));
    const QString qsFlattened = Path(QStringLiteral("Flattened.pkg"));
    // The order is fixed: --flatten reads the folder that --expand makes. That folder is used once
    // more below, as the source from which the install scripts are packed.
    for (const QStringList& qslArguments : {QStringList{QStringLiteral("--expand"), qsPackage, qsExpanded},
                                            QStringList{QStringLiteral("--flatten"), qsExpanded, qsFlattened}}) {
        const CommandResult result = RunCaptured(StandInPath(QStringLiteral("pkgutil")), qslArguments);
        QVERIFY2(result.bSuccess, result.baStdErr.constData());
    }

    CXarReader reader;
    CInflateBudget budget(CInflateBudget::kPackageLimit);
    QVERIFY2(reader.Open(qsPackage) && reader.TakeInflatedSizes(budget), qPrintable(reader.ErrorString()));
    QVector<CXarPassThroughWriter::Replacement> replacements;
    for (const QString& qsScripts : ComponentScriptsArchives(reader)) {
        // Archives are numbered by the replacements gathered so far: 0.scripts, then 1.scripts.
        // The entry's own path would not do as a file name, since it may contain slashes.
        const QString qsArchive = Path(QString::number(replacements.size()) + QStringLiteral(".scripts"));
        QFile archive(qsArchive);
        QVERIFY(archive.open(QIODevice::WriteOnly));
        CScriptsArchive scripts;
        // Pack() writes through the descriptor, which the QFile owns and closes at the end of the
        // loop body. The replacement records the path, so the writer later reads a file that is
        // complete and closed.
        QVERIFY2(scripts.Pack(qsExpanded + QLatin1Char('/') + qsScripts, archive.handle()),
                 qPrintable(scripts.ErrorString()));
        replacements.append({qsScripts, qsArchive});
    }
    // Guards the loop above: with no scripts archive found it would do nothing, and the package
    // would be passed through without the repacking that the first row is meant to exercise.
    QCOMPARE(replacements.size(), nScripts);
    const QString qsPassedThrough = Path(QStringLiteral("PassedThrough.pkg"));
    QFile output(qsPassedThrough);
    QVERIFY(output.open(QIODevice::ReadWrite));
    CXarPassThroughWriter writer;
    QVERIFY2(writer.Write(reader, replacements, output.handle()), qPrintable(writer.ErrorString()));
    // Closed before the digest and the readers open the same path, so they see the finished file.
    output.close();
    QCOMPARE(writer.Sha256(), QCryptographicHash::hash(ReadAll(qsPassedThrough), QCryptographicHash::Sha256).toHex());

    for (const QString& qsReader : PackageReaders::Names()) {
        Tree expected;
        Tree actual;
        QString qsError;
        QVERIFY2(PackageReaders::Expand(qsReader, qsFlattened, Path(qsReader + QStringLiteral("-flattened")), &expected,
                                        &qsError),
                 qPrintable(qsError));
        QVERIFY2(PackageReaders::Expand(qsReader, qsPassedThrough, Path(qsReader + QStringLiteral("-passed-through")),
                                        &actual, &qsError),
                 qPrintable(qsError));
        QCOMPARE(PackageFixture::Describe(actual), PackageFixture::Describe(expected));
    }
}

// Starts a QCoreApplication, so no display is needed. The .moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_passthrough)
#include "tst_passthrough.moc"
