#include "common/CCommon.h"
#include "package/CPackageBuilder.h"
#include "package/CPackageEdits.h"
#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each text that an edit looks for occurs more than once, in assignments, in a comment and twice
// on one line. This shows how far a replacement reaches: both flags change everywhere, while a
// preference entry goes only into the first plistValue=" of a line.
const QByteArray kPostinstall = "#!/bin/sh\n"
                                "editorXmlFileCopy=0\n"
                                "setdefaultpdf=0\n"
                                "plistValue=\"General/ShowTips:0;\"\n"
                                "# editorXmlFileCopy=0 again, setdefaultpdf=0 setdefaultpdf=0\n"
                                "other=\"x\" plistValue=\"a;\" plistValue=\"b;\"\n"
                                "bigversion=\"2025.3.0\"\n";

// Holds the same texts as the postinstall script, so an edit that also touched preinstall would
// show up in a comparison.
const QByteArray kPreinstall = "#!/bin/sh\neditorXmlFileCopy=0\nsetdefaultpdf=0\nplistValue=\"\"\n";

// Creates missing parent folders and sets the permissions last, so a read-only mode does not get
// in the way of writing the content. False means the file could not be opened, written in full or
// given its mode.
bool writeFile(const QString& qsPath, const QByteArray& baContent, QFile::Permissions permissions)
{
    // The result is not checked here: without the folder, the open below fails and reports it.
    QDir().mkpath(QFileInfo(qsPath).absolutePath());
    QFile file(qsPath);
    return file.open(QIODevice::WriteOnly) && file.write(baContent) == baContent.size() &&
           file.setPermissions(permissions);
}

// Mode 0755 as Qt flags, without the User bits that Qt adds when it reads permissions back.
const QFile::Permissions kScriptMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// An expanded product package: <root>/Orvex_PDF_Editor.pkg/Scripts/{pre,post}install.
struct ExpandedPackage
{
    // The order of these members matters: each initializer uses the one before it, so root must be
    // declared first. Its destructor removes the whole tree when the test ends.
    QTemporaryDir root;
    QString qsProduct = root.filePath(QStringLiteral("Orvex_PDF_Editor.pkg"));
    QString qsScripts = qsProduct + QStringLiteral("/Scripts/");

    // Nothing is on disk until this is called; writing the scripts also creates the package folder
    // and Scripts. A test passes its own postinstall to try a script with other contents, while
    // preinstall stays the same.
    bool make(const QByteArray& baPostinstall = kPostinstall)
    {
        return writeFile(qsScripts + QStringLiteral("postinstall"), baPostinstall, kScriptMode) &&
               writeFile(qsScripts + QStringLiteral("preinstall"), kPreinstall, kScriptMode);
    }
};

using FixtureEdition = PackageFixture::Edition;
using PackageFixture::TreeItem;

// For a link the data of the item is its target, encoded as a file name. The target is stored as
// given and need not exist.
TreeItem linkItem(const QString& qsPath, const QString& qsTarget)
{
    return {qsPath, TreeItem::Kind::Symlink, 0777, QFile::encodeName(qsTarget)};
}

TreeItem fileItem(const QString& qsPath, const QByteArray& baData, quint32 nMode = 0644)
{
    return {qsPath, TreeItem::Kind::File, nMode, baData};
}

// An editor package whose install scripts hold these items too.
QByteArray withScripts(const PackageFixture::Tree& extra, FixtureEdition edition = FixtureEdition::Editor)
{
    return PackageFixture::XarArchive(PackageFixture::FlatTreeWithScripts(edition, extra));
}

bool expand(const QString& qsPackage, const QString& qsFolder)
{
    return RunBounded(ToolPath(Tool::Pkgutil), {QStringLiteral("--expand"), qsPackage, qsFolder}).bSuccess;
}

} // namespace

// The tests share only m_outside, which they must leave unchanged: a later row takes it as its
// starting point. Everything else they need is in temporary folders of their own.
class tst_packageedits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, with initTestCase before all
    // others. A slot whose name ends in _data supplies the rows for the test of the same name.
    void initTestCase();
    void appVersion_data();
    void appVersion();
    void appVersionWithoutPostinstall();
    void settingsFileSwitchesItsFlag();
    void settingsFileNeverOverwrites();
    void registryEntryGoesFirstOnEachLine();
    void defaultViewer();
    void scriptsFolderLookup();
    void editNeedsItsText_data();
    void editNeedsItsText();
    void refusedBuildChangesNothingOutside_data();
    void refusedBuildChangesNothingOutside();
    void customizingAgainEqualsCustomizingOnce_data();
    void customizingAgainEqualsCustomizingOnce();
    void checkPkgMissingFileRunsNothing();
    void checkPkgPassesPathUnchanged();

private:
    // Gives an absolute path, so a link to it leads out of the package wherever a build expands
    // that package.
    QString outside(const QString& qsName) const { return m_outside.filePath(qsName); }

    // What hostile packages aim at: files and a scripts folder outside the package.
    QTemporaryDir m_outside;
};

void tst_packageedits::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    const QByteArray baPostinstall = PackageFixture::DefaultPostinstall(FixtureEdition::Editor);
    QVERIFY(writeFile(outside(QStringLiteral("postinstall")), baPostinstall, kScriptMode));
    QVERIFY(writeFile(outside(QStringLiteral("ProfStore.xml")), "outside settings", QFile::ReadOwner));
    QVERIFY(writeFile(outside(QStringLiteral("duti")), "outside duti", QFile::ReadOwner));
    QVERIFY(writeFile(outside(QStringLiteral("scripts/postinstall")), baPostinstall, kScriptMode));
}

// An empty version stands for a script in which no version is found.
void tst_packageedits::appVersion_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("version");

    QTest::newRow("quoted bigversion") << QByteArray("#!/bin/sh\nbigversion=\"2025.3.0\"\n") << "2025.3.0";
    QTest::newRow("CRLF line end drops the CR")
        << QByteArray("#!/bin/sh\r\nbigversion=\"2025.3.0\"\r\nx=1\r\n") << "2025.3.0";
    // The value has neither quotes nor a newline after it, so the end of the file has to end it
    // too.
    QTest::newRow("bigversion at the end") << QByteArray("#!/bin/sh\nbigversion=13.1") << "13.1";
    // newVersion keeps twice the length of its first component, in whole components.
    QTest::newRow("newVersion with build number")
        << QByteArray("#!/bin/sh\nnewVersion=\"2025.1.0.18735\"\n") << "2025.1.0";
    // The first component has four characters, so eight are kept: 2025.1.1. That cuts 10 in half,
    // so the partial component is dropped and 2025.1 remains.
    QTest::newRow("newVersion cut inside a component") << QByteArray("#!/bin/sh\nnewVersion=2025.1.10.5\n") << "2025.1";
    // Eight characters give "2025.10." here; the dot at the end goes and 2025.10 remains.
    QTest::newRow("newVersion two-digit minor") << QByteArray("#!/bin/sh\nnewVersion=2025.10.1.4567\n") << "2025.10";
    QTest::newRow("newVersion with CRLF line end")
        << QByteArray("#!/bin/sh\r\nnewVersion=\"2025.10.1.4567\"\r\n") << "2025.10";
    // A first component of two characters allows four in all, which is exactly 13.0.
    QTest::newRow("newVersion short first component") << QByteArray("#!/bin/sh\nnewVersion=13.0.1.9\n") << "13.0";
    // Shorter than the eight characters allowed, so it is kept whole.
    QTest::newRow("newVersion of two components") << QByteArray("#!/bin/sh\nnewVersion=2025.10\n") << "2025.10";
    // newVersion stands first in the script, so the choice depends on the name and not on the
    // order of the lines.
    QTest::newRow("bigversion wins") << QByteArray("#!/bin/sh\nnewVersion=1.2.3\nbigversion=9.9\n") << "9.9";
    QTest::newRow("at the very start does not count") << QByteArray("bigversion=1.0\n") << "";
    QTest::newRow("neither line") << QByteArray("#!/bin/sh\necho hello\n") << "";
    // The zero is added as a single char because a QByteArray made from a string literal ends at
    // the first zero byte. The bigversion line after it would count if reading went on.
    QTest::newRow("stops at a zero byte") << QByteArray("#!/bin/sh\n") + '\0' + QByteArray("bigversion=1.0\n") << "";
}

// The false passed here goes with the Reader package name; the tests on an Editor package pass
// true.
void tst_packageedits::appVersion()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, version);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Orvex_PDF_Reader.pkg/Scripts/postinstall")), script, kScriptMode));
    // Asked for the product package or for the whole tree above it.
    QCOMPARE(CCommon::GetAppVersion(dir.filePath(QStringLiteral("Orvex_PDF_Reader.pkg")), false), version);
    QCOMPARE(CCommon::GetAppVersion(dir.path(), false), version);
}

// The Scripts folder exists but is empty, so it is the missing script that must give an empty
// version. QCOMPARE treats a null and an empty QString as equal, so either passes.
void tst_packageedits::appVersionWithoutPostinstall()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Scripts")));
    QCOMPARE(CCommon::GetAppVersion(dir.path(), true), QString());
}

// The source is called settings.xml, yet it must arrive as ProfStore.xml, with its content
// unchanged and the flag in postinstall switched on.
void tst_packageedits::settingsFileSwitchesItsFlag()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QTemporaryDir source;
    const QString qsXml = source.filePath(QStringLiteral("settings.xml"));
    QVERIFY(writeFile(qsXml, "<OrvexPDFEditor/>\n", QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(CCommon::EditorXmlAddfileToPkg(qsXml, package.qsProduct, true));
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("ProfStore.xml")), QByteArray("<OrvexPDFEditor/>\n"));
    // replace changes every occurrence, so the expected script has the flag on in the assignment
    // and in the comment line as well.
    QByteArray baExpected = kPostinstall;
    baExpected.replace("editorXmlFileCopy=0", "editorXmlFileCopy=1");
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("postinstall")), baExpected);
    // On Unix, Qt also reports what the current user may do as User bits. They are masked out
    // because kScriptMode has only the owner, group and other bits; what is left must show that
    // the rewritten script kept mode 0755.
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFile::permissions(package.qsScripts + QStringLiteral("postinstall")) & ~userBits, kScriptMode);
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("preinstall")), kPreinstall);
}

// A ProfStore.xml that is already there makes the edit fail. Both the file and the flag must stay
// as they were: with the flag switched on, the script would go on to use a file that is not ours.
void tst_packageedits::settingsFileNeverOverwrites()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(writeFile(package.qsScripts + QStringLiteral("ProfStore.xml"), "vendor", QFile::ReadOwner));
    QTemporaryDir source;
    const QString qsXml = source.filePath(QStringLiteral("settings.xml"));
    QVERIFY(writeFile(qsXml, "<OrvexPDFEditor/>\n", QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(!CCommon::EditorXmlAddfileToPkg(qsXml, package.qsProduct, true));
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("ProfStore.xml")), QByteArray("vendor"));
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("postinstall")), kPostinstall);
}

// Path, key and value are joined as path/key:value; and put in front of the existing entries, so
// here iManage10/loginMethod/UseOAuth2:1; comes before General/ShowTips:0;.
void tst_packageedits::registryEntryGoesFirstOnEachLine()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(CCommon::RegistryToPkg(QStringLiteral("iManage10/loginMethod"), QStringLiteral("UseOAuth2"),
                                   QStringLiteral("1"), package.qsProduct, true));

    // Two replacements for three lists: plistValue="b;" is the second one on its line and must
    // stay as it is.
    QByteArray baExpected = kPostinstall;
    baExpected.replace("plistValue=\"General", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;General");
    baExpected.replace("plistValue=\"a;\"", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;a;\"");
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("postinstall")), baExpected);
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("preinstall")), kPreinstall);
}

// Adding the default viewer takes two steps that belong together: the duti program goes into
// Scripts and setdefaultpdf is switched on.
void tst_packageedits::defaultViewer()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(CCommon::SetDefaultPDF(package.qsProduct));

    const QString qsDuti = package.qsScripts + QStringLiteral("duti");
    // Files in Qt resources have no execute permission, so a plain copy could not be run; the edit
    // has to add it for owner, group and other.
    const QFile::Permissions permissions = QFile::permissions(qsDuti);
    QVERIFY(permissions & QFile::ExeOwner);
    QVERIFY(permissions & QFile::ExeGroup);
    QVERIFY(permissions & QFile::ExeOther);
    QFile resource(QStringLiteral(":/duti"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(ReadAll(qsDuti), resource.readAll());

    QByteArray baExpected = kPostinstall;
    // Changes three places: the assignment and both mentions in the comment line.
    baExpected.replace("setdefaultpdf=0", "setdefaultpdf=1");
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("postinstall")), baExpected);

    // A second copy would overwrite the first: refused.
    QVERIFY(!CCommon::SetDefaultPDF(package.qsProduct));
}

// SetDefaultPDF takes the product package only; the other edits also find it one level deeper.
void tst_packageedits::scriptsFolderLookup()
{
    // The tree is the folder above the product package, so it has no Scripts folder of its own.
    ExpandedPackage package;
    QVERIFY(package.make());
    const QString qsTree = package.root.path();

    // Tried before the registry edit on the same tree, so this failure comes from the lookup and
    // not from an earlier change.
    QVERIFY(!CCommon::SetDefaultPDF(qsTree));
    QVERIFY(!QFileInfo::exists(qsTree + QStringLiteral("/Scripts/duti")));
    QVERIFY(CCommon::RegistryToPkg(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("v"), qsTree, true));
    QVERIFY(ReadAll(package.qsScripts + QStringLiteral("postinstall")).contains("plistValue=\"p/k:v;General"));

    // No postinstall at all: the edit fails.
    QTemporaryDir empty;
    // Here Scripts lies directly in the folder that is passed, so the lookup has a place to look
    // and only the script is missing.
    QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("Scripts")));
    QVERIFY(!CCommon::RegistryToPkg(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("v"), empty.path(), true));
}

// The column missing also decides the expected outcome: with a text in it the edit must fail and
// name that text. In these rows the script comes out as it went in, either because the edit is
// refused or because the flag is on already.
void tst_packageedits::editNeedsItsText_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("missing"); // empty: the edit succeeds
    QTest::addColumn<QByteArray>("edited");

    // plistValue is present but has no quote after the equals sign, so the text plistValue=" that
    // the registry edit needs is not there.
    const QByteArray baNoFlags = "#!/bin/sh\nplistValue=none\n";
    QTest::newRow("settings file, no flag") << "settings" << baNoFlags << "editorXmlFileCopy=0" << baNoFlags;
    // A flag that is on already is no error: the edit still adds its file and leaves the script
    // alone.
    QTest::newRow("settings file, flag on already") << "settings" << QByteArray("#!/bin/sh\neditorXmlFileCopy=1\n")
                                                    << "" << QByteArray("#!/bin/sh\neditorXmlFileCopy=1\n");
    QTest::newRow("duti, no flag") << "duti" << baNoFlags << "setdefaultpdf=0" << baNoFlags;
    QTest::newRow("duti, flag on already")
        << "duti" << QByteArray("#!/bin/sh\nsetdefaultpdf=1\n") << "" << QByteArray("#!/bin/sh\nsetdefaultpdf=1\n");
    QTest::newRow("preference entry, no list") << "registry" << baNoFlags << "plistValue=\"" << baNoFlags;
}

// An edit that finds nothing to switch would leave a package that installs without it.
void tst_packageedits::editNeedsItsText()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, script);
    QFETCH(QString, missing);
    QFETCH(QByteArray, edited);

    ExpandedPackage package;
    QVERIFY(package.make(script));
    QTemporaryDir source;
    const QString qsXml = source.filePath(QStringLiteral("settings.xml"));
    QVERIFY(writeFile(qsXml, "<OrvexPDFEditor/>\n", QFile::ReadOwner | QFile::WriteOwner));

    PackageBuildResult result;
    QString qsAdded;
    if (edit == QLatin1String("settings")) {
        result = CPackageEdits::AddfileToPkg(qsXml, package.qsProduct, Edition::Editor);
        qsAdded = package.qsScripts + QStringLiteral("ProfStore.xml");
    } else if (edit == QLatin1String("duti")) {
        result = CPackageEdits::SetDefaultPDF(package.qsProduct);
        qsAdded = package.qsScripts + QStringLiteral("duti");
    } else {
        result = CPackageEdits::RegistryToPkg(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("v"),
                                              package.qsProduct, Edition::Editor);
    }

    QCOMPARE(result.bOk, missing.isEmpty());
    if (!result.bOk) {
        QVERIFY(result.failure == PackageBuildResult::Failure::BadInput);
        QVERIFY2(result.qsReason.contains(missing), qPrintable(result.qsReason));
        QVERIFY2(result.qsReason.contains(QStringLiteral("not an install script this tool knows")),
                 qPrintable(result.qsReason));
    }
    if (!qsAdded.isEmpty())
        QCOMPARE(QFileInfo::exists(qsAdded), result.bOk);
    QCOMPARE(ReadAll(package.qsScripts + QStringLiteral("postinstall")), edited);
}

void tst_packageedits::refusedBuildChangesNothingOutside_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("defaultViewer");
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("reason");

    using PackageFixture::FlatTree;
    using PackageFixture::WithLink;
    using PackageFixture::XarArchive;
    const QString qsPostinstall = QStringLiteral("postinstall");
    const QString qsSettings = QStringLiteral("ProfStore.xml");
    const QString qsDuti = QStringLiteral("duti");
    const QString qsLinkReason = QStringLiteral("%1 in the install scripts is a symbolic link");

    QTest::newRow("postinstall links out") << true << withScripts({linkItem(qsPostinstall, outside(qsPostinstall))})
                                           << true << true << "postinstall is a symbolic link";
    QTest::newRow("reader postinstall links out")
        << false << withScripts({linkItem(qsPostinstall, outside(qsPostinstall))}, FixtureEdition::Reader) << false
        << false << "postinstall is a symbolic link";
    QTest::newRow("Scripts links out") << true
                                       << XarArchive(WithLink(FlatTree(FixtureEdition::Editor),
                                                              QStringLiteral("Orvex_PDF_Editor.pkg/Scripts"),
                                                              QFile::encodeName(outside(QStringLiteral("scripts")))))
                                       << true << true << "Scripts is a symbolic link";
    QTest::newRow("product package links out")
        << true
        << XarArchive(WithLink(FlatTree(FixtureEdition::Editor), QStringLiteral("Orvex_PDF_Editor.pkg"),
                               QFile::encodeName(m_outside.path())))
        << true << true << "product package is a symbolic link";
    QTest::newRow("ProfStore.xml links out") << true << withScripts({linkItem(qsSettings, outside(qsSettings))})
                                             << false << false << qsLinkReason.arg(qsSettings);
    // With the flag as a customization leaves it, the link is still not taken for our file.
    QTest::newRow("ProfStore.xml links out, flag on")
        << true
        << withScripts({linkItem(qsSettings, outside(qsSettings)),
                        fileItem(qsPostinstall, "#!/bin/sh\neditorXmlFileCopy=1\nsetdefaultpdf=0\nplistValue=\"\"\n")})
        << false << false << qsLinkReason.arg(qsSettings);
    QTest::newRow("ProfStore.xml links to a new file outside")
        << true << withScripts({linkItem(qsSettings, outside(QStringLiteral("made-through-link")))}) << false << false
        << qsLinkReason.arg(qsSettings);
    QTest::newRow("duti links out") << true << withScripts({linkItem(qsDuti, outside(qsDuti))}) << true << false
                                    << qsLinkReason.arg(qsDuti);

    // Scripts the tool does not know, and files it did not put there.
    const QByteArray baScript = PackageFixture::DefaultPostinstall(FixtureEdition::Editor);
    const auto withPostinstall = [](const QByteArray& baPostinstall) {
        PackageFixture::PackageOptions options;
        options.baPostinstall = baPostinstall;
        return XarArchive(FlatTree(FixtureEdition::Editor, options));
    };
    QTest::newRow("postinstall without editorXmlFileCopy=0")
        << true << withPostinstall(QByteArray(baScript).replace("editorXmlFileCopy=0", "copy=0")) << false << false
        << "does not contain editorXmlFileCopy=0";
    QTest::newRow("postinstall without setdefaultpdf=0")
        << true << withPostinstall(QByteArray(baScript).replace("setdefaultpdf=0", "viewer=0")) << true << false
        << "does not contain setdefaultpdf=0";
    QTest::newRow("postinstall without plistValue")
        << true << withPostinstall(QByteArray(baScript).replace("plistValue=\"", "values=\"")) << false << true
        << "does not contain plistValue=\"";
    QTest::newRow("vendor ProfStore.xml")
        << true << withScripts({fileItem(qsSettings, "vendor")}) << false << false << "already hold a ProfStore.xml";
    QTest::newRow("vendor duti") << true << withScripts({fileItem(qsDuti, "vendor", 0755)}) << true << false
                                 << "already hold a duti";
    // Customized before without the default viewer: the duti beside its settings file is
    // not ours, and taking back that customization must not take it for ours.
    QTest::newRow("vendor duti in a package customized before")
        << true
        << withScripts({fileItem(qsSettings, "<OrvexPDFEditor/>"), fileItem(qsDuti, "vendor", 0755),
                        fileItem(qsPostinstall, "#!/bin/sh\neditorXmlFileCopy=1\nsetdefaultpdf=0\nplistValue=\"\"\n")})
        << true << false << "already hold a duti that is not from a customization by this tool";
}

// A package whose edits would reach outside it, or whose scripts the tool does not know,
// is refused as bad input; nothing outside the package changes and no output appears.
void tst_packageedits::refusedBuildChangesNothingOutside()
{
    QFETCH(bool, isEditor);
    QFETCH(QByteArray, package);
    QFETCH(bool, defaultViewer);
    QFETCH(bool, login);
    QFETCH(QString, reason);

    QTemporaryDir work;
    const QString qsInput = work.filePath(QStringLiteral("in.pkg"));
    const QString qsOutput = work.filePath(QStringLiteral("out.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsInput, package));
    bool bOk = false;
    const QStringList qslOutside = PackageFixture::Describe(PackageFixture::ReadTree(m_outside.path(), &bOk));
    QVERIFY(bOk);

    EditorXmlData data;
    data.m_bSetAsDefaultViewer = defaultViewer;
    data.m_bIManageUseOAuth2 = login;
    PackageBuildRequest request;
    request.qsInputPackage = qsInput;
    request.qsOutputPackage = qsOutput;
    request.edition = Edition::FromIsEditor(isEditor);
    request.pData = &data;
    const PackageBuildResult result = CPackageBuilder::Build(request);

    QVERIFY(!result.bOk);
    QVERIFY(result.failure == PackageBuildResult::Failure::BadInput);
    QVERIFY2(result.qsReason.contains(reason), qPrintable(result.qsReason));
    QCOMPARE(PackageFixture::Describe(PackageFixture::ReadTree(m_outside.path())), qslOutside);
    QVERIFY(!QFileInfo::exists(qsOutput));
}

// The middle two columns switch default viewer and login together, for the first and the second
// build. Going from on to off is the case where the second build must take out what the first one
// put in.
void tst_packageedits::customizingAgainEqualsCustomizingOnce_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<bool>("firstViewerAndLogin");
    QTest::addColumn<bool>("secondViewerAndLogin");
    QTest::addColumn<bool>("overInput");

    QTest::newRow("editor, options on, then off") << true << true << false << false;
    QTest::newRow("editor, options off, then on") << true << false << true << false;
    QTest::newRow("editor, options on twice") << true << true << true << false;
    QTest::newRow("reader, options on, then off") << false << true << false << false;
    // Input and output are the same path in both builds, so the package must be read before it is
    // replaced.
    QTest::newRow("editor, each build written over its input") << true << true << false << true;
}

// A package this tool customized takes new settings as the vendor's package would.
void tst_packageedits::customizingAgainEqualsCustomizingOnce()
{
    QFETCH(bool, isEditor);
    QFETCH(bool, firstViewerAndLogin);
    QFETCH(bool, secondViewerAndLogin);
    QFETCH(bool, overInput);

    QTemporaryDir work;
    const QString qsVendor = work.filePath(QStringLiteral("vendor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(qsVendor, isEditor ? FixtureEdition::Editor : FixtureEdition::Reader));
    const auto build = [isEditor](const QString& qsInput, const QString& qsOutput, const EditorXmlData& data) {
        PackageBuildRequest request;
        request.qsInputPackage = qsInput;
        request.qsOutputPackage = qsOutput;
        request.edition = Edition::FromIsEditor(isEditor);
        request.pData = &data;
        return CPackageBuilder::Build(request);
    };
    EditorXmlData first;
    first.m_bSetAsDefaultViewer = first.m_bIManageUseOAuth2 = firstViewerAndLogin;
    first.m_bShowStartPage = false;
    EditorXmlData second;
    second.m_bSetAsDefaultViewer = second.m_bIManageUseOAuth2 = secondViewerAndLogin;
    second.m_bShowStartPage = true;

    const QString qsFirst = work.filePath(QStringLiteral("first.pkg"));
    const QString qsAgain = overInput ? qsFirst : work.filePath(QStringLiteral("again.pkg"));
    const QString qsOnce = work.filePath(QStringLiteral("once.pkg"));
    if (overInput)
        QVERIFY(QFile::copy(qsVendor, qsFirst));
    PackageBuildResult result = build(overInput ? qsFirst : qsVendor, qsFirst, first);
    QVERIFY2(result.bOk, qPrintable(result.qsReason));
    result = build(qsFirst, qsAgain, second);
    QVERIFY2(result.bOk, qPrintable(result.qsReason));
    result = build(qsVendor, qsOnce, second);
    QVERIFY2(result.bOk, qPrintable(result.qsReason));

    QVERIFY(expand(qsAgain, work.filePath(QStringLiteral("again"))));
    QVERIFY(expand(qsOnce, work.filePath(QStringLiteral("once"))));
    bool bOk = false;
    const QStringList qslAgain = PackageFixture::Describe(PackageFixture::ReadTree(work.filePath("again"), &bOk));
    QVERIFY(bOk);
    QCOMPARE(qslAgain, PackageFixture::Describe(PackageFixture::ReadTree(work.filePath("once"))));
}

// The helper would write to the record file if it were run, so the absence of that file shows that
// CheckPkg gave up before starting the tool.
void tst_packageedits::checkPkgMissingFileRunsNothing()
{
    QTemporaryDir dir;
    const QString qsRecord = dir.filePath(QStringLiteral("record"));
    qputenv("ORVEX_RECORD_FILE", qsRecord.toLocal8Bit());
    QVERIFY(QFile::link(TestHelperPath(QStringLiteral("record_args")), dir.filePath(QStringLiteral("installer"))));
    qputenv("ORVEX_TOOL_INSTALLER", dir.filePath(QStringLiteral("installer")).toLocal8Bit());

    QVERIFY(!CCommon::CheckPkg(dir.filePath(QStringLiteral("missing.pkg")), true));
    QVERIFY(!QFileInfo::exists(qsRecord));

    qunsetenv("ORVEX_TOOL_INSTALLER");
    qunsetenv("ORVEX_RECORD_FILE");
}

// The check script calls installer by name; the recording stub stands in for it.
void tst_packageedits::checkPkgPassesPathUnchanged()
{
    QTemporaryDir dir;
    const QString qsRecord = dir.filePath(QStringLiteral("record"));
    // The spaces, both kinds of quotes and $HOME are what a shell would split, strip or expand if
    // the path were pasted into a command line unquoted.
    const QString qsPackage = dir.filePath(QStringLiteral("My \"Best\" 'App' $HOME.pkg"));
    // The content does not matter, as only the helper is run on the file; it just has to exist, or
    // the check would stop before running anything.
    QVERIFY(writeFile(qsPackage, "not a package", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(TestHelperPath(QStringLiteral("record_args")), dir.filePath(QStringLiteral("installer"))));
    qputenv("ORVEX_TOOL_INSTALLER", dir.filePath(QStringLiteral("installer")).toLocal8Bit());
    qputenv("ORVEX_RECORD_FILE", qsRecord.toLocal8Bit());

    // The stub prints nothing the script looks for, so the check fails.
    QVERIFY(!CCommon::CheckPkg(qsPackage, false));
    bool bOk = false;
    // The whole path must arrive as one argument with $HOME still in it; a split at a space would
    // give more than three arguments.
    QCOMPARE(ReadRecordedArgs(qsRecord, &bOk), QStringList({"-pkginfo", "-pkg", qsPackage}));
    QVERIFY(bOk);

    qunsetenv("ORVEX_TOOL_INSTALLER");
    qunsetenv("ORVEX_RECORD_FILE");
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_packageedits)
#include "tst_packageedits.moc"
