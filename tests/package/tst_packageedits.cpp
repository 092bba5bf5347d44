#include "common/CCommon.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kPostinstall = "#!/bin/sh\n"
                                "editorXmlFileCopy=0\n"
                                "setdefaultpdf=0\n"
                                "plistValue=\"General/ShowTips:0;\"\n"
                                "# editorXmlFileCopy=0 again, setdefaultpdf=0 setdefaultpdf=0\n"
                                "other=\"x\" plistValue=\"a;\" plistValue=\"b;\"\n"
                                "bigversion=\"2025.3.0\"\n";

const QByteArray kPreinstall = "#!/bin/sh\neditorXmlFileCopy=0\nsetdefaultpdf=0\nplistValue=\"\"\n";

bool writeFile(const QString& qsPath, const QByteArray& baContent, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(qsPath).absolutePath());
    QFile file(qsPath);
    return file.open(QIODevice::WriteOnly) && file.write(baContent) == baContent.size() &&
           file.setPermissions(permissions);
}

QByteArray readFile(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QFile::Permissions kScriptMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// An expanded product package: <root>/Orvex_PDF_Editor.pkg/Scripts/{pre,post}install.
struct ExpandedPackage
{
    QTemporaryDir root;
    QString qsProduct = root.filePath(QStringLiteral("Orvex_PDF_Editor.pkg"));
    QString qsScripts = qsProduct + QStringLiteral("/Scripts/");

    bool make()
    {
        return writeFile(qsScripts + QStringLiteral("postinstall"), kPostinstall, kScriptMode) &&
               writeFile(qsScripts + QStringLiteral("preinstall"), kPreinstall, kScriptMode);
    }
};

} // namespace

class tst_packageedits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void appVersion_data();
    void appVersion();
    void appVersionWithoutPostinstall();
    void settingsFileSwitchesItsFlag();
    void settingsFileNeverOverwrites();
    void registryEntryGoesFirstOnEachLine();
    void defaultViewer();
    void scriptsFolderLookup();
    void checkPkgMissingFileRunsNothing();
    void checkPkgPassesPathUnchanged();
};

void tst_packageedits::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
}

void tst_packageedits::appVersion_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("version");

    QTest::newRow("quoted bigversion") << QByteArray("#!/bin/sh\nbigversion=\"2025.3.0\"\n") << "2025.3.0";
    QTest::newRow("CRLF keeps the CR") << QByteArray("#!/bin/sh\r\nbigversion=2025.3.0\r\nx=1\r\n") << "2025.3.0\r";
    QTest::newRow("bigversion at the end") << QByteArray("#!/bin/sh\nbigversion=13.1") << "13.1";
    QTest::newRow("newVersion with build number")
        << QByteArray("#!/bin/sh\nnewVersion=\"2025.1.0.18735\"\n") << "2025.1.0";
    QTest::newRow("newVersion short first component") << QByteArray("#!/bin/sh\nnewVersion=13.0.1.9\n") << "13.0";
    QTest::newRow("bigversion wins") << QByteArray("#!/bin/sh\nnewVersion=1.2.3\nbigversion=9.9\n") << "9.9";
    QTest::newRow("at the very start does not count") << QByteArray("bigversion=1.0\n") << "";
    QTest::newRow("neither line") << QByteArray("#!/bin/sh\necho hello\n") << "";
    QTest::newRow("stops at a zero byte") << QByteArray("#!/bin/sh\n") + '\0' + QByteArray("bigversion=1.0\n") << "";
}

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

void tst_packageedits::appVersionWithoutPostinstall()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Scripts")));
    QCOMPARE(CCommon::GetAppVersion(dir.path(), true), QString());
}

void tst_packageedits::settingsFileSwitchesItsFlag()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QTemporaryDir source;
    const QString qsXml = source.filePath(QStringLiteral("settings.xml"));
    QVERIFY(writeFile(qsXml, "<OrvexPDFEditor/>\n", QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(CCommon::EditorXmlAddfileToPkg(qsXml, package.qsProduct, true));
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("ProfStore.xml")), QByteArray("<OrvexPDFEditor/>\n"));
    QByteArray baExpected = kPostinstall;
    baExpected.replace("editorXmlFileCopy=0", "editorXmlFileCopy=1");
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("postinstall")), baExpected);
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFile::permissions(package.qsScripts + QStringLiteral("postinstall")) & ~userBits, kScriptMode);
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("preinstall")), kPreinstall);
}

void tst_packageedits::settingsFileNeverOverwrites()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(writeFile(package.qsScripts + QStringLiteral("ProfStore.xml"), "vendor", QFile::ReadOwner));
    QTemporaryDir source;
    const QString qsXml = source.filePath(QStringLiteral("settings.xml"));
    QVERIFY(writeFile(qsXml, "<OrvexPDFEditor/>\n", QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(!CCommon::EditorXmlAddfileToPkg(qsXml, package.qsProduct, true));
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("ProfStore.xml")), QByteArray("vendor"));
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("postinstall")), kPostinstall);
}

void tst_packageedits::registryEntryGoesFirstOnEachLine()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(CCommon::RegistryToPkg(QStringLiteral("iManage10/loginMethod"), QStringLiteral("UseOAuth2"),
                                   QStringLiteral("1"), package.qsProduct, true));

    QByteArray baExpected = kPostinstall;
    baExpected.replace("plistValue=\"General", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;General");
    baExpected.replace("plistValue=\"a;\"", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;a;\"");
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("postinstall")), baExpected);
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("preinstall")), kPreinstall);
}

void tst_packageedits::defaultViewer()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    QVERIFY(CCommon::SetDefaultPDF(package.qsProduct));

    const QString qsDuti = package.qsScripts + QStringLiteral("duti");
    const QFile::Permissions permissions = QFile::permissions(qsDuti);
    QVERIFY(permissions & QFile::ExeOwner);
    QVERIFY(permissions & QFile::ExeGroup);
    QVERIFY(permissions & QFile::ExeOther);
    QFile resource(QStringLiteral(":/duti"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(readFile(qsDuti), resource.readAll());

    QByteArray baExpected = kPostinstall;
    baExpected.replace("setdefaultpdf=0", "setdefaultpdf=1");
    QCOMPARE(readFile(package.qsScripts + QStringLiteral("postinstall")), baExpected);

    // A second copy would overwrite the first: refused.
    QVERIFY(!CCommon::SetDefaultPDF(package.qsProduct));
}

// SetDefaultPDF takes the product package only; the other edits also find it one level deeper.
void tst_packageedits::scriptsFolderLookup()
{
    ExpandedPackage package;
    QVERIFY(package.make());
    const QString qsTree = package.root.path();

    QVERIFY(!CCommon::SetDefaultPDF(qsTree));
    QVERIFY(!QFileInfo::exists(qsTree + QStringLiteral("/Scripts/duti")));
    QVERIFY(CCommon::RegistryToPkg(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("v"), qsTree, true));
    QVERIFY(readFile(package.qsScripts + QStringLiteral("postinstall")).contains("plistValue=\"p/k:v;General"));

    // No postinstall at all: the edit fails.
    QTemporaryDir empty;
    QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("Scripts")));
    QVERIFY(!CCommon::RegistryToPkg(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("v"), empty.path(), true));
}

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
    const QString qsPackage = dir.filePath(QStringLiteral("My \"Best\" 'App' $HOME.pkg"));
    QVERIFY(writeFile(qsPackage, "not a package", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(TestHelperPath(QStringLiteral("record_args")), dir.filePath(QStringLiteral("installer"))));
    qputenv("ORVEX_TOOL_INSTALLER", dir.filePath(QStringLiteral("installer")).toLocal8Bit());
    qputenv("ORVEX_RECORD_FILE", qsRecord.toLocal8Bit());

    // The stub prints nothing the script looks for, so the check fails.
    QVERIFY(!CCommon::CheckPkg(qsPackage, false));
    bool bOk = false;
    QCOMPARE(ReadRecordedArgs(qsRecord, &bOk), QStringList({"-pkginfo", "-pkg", qsPackage}));
    QVERIFY(bOk);

    qunsetenv("ORVEX_TOOL_INSTALLER");
    qunsetenv("ORVEX_RECORD_FILE");
}

QTEST_GUILESS_MAIN(tst_packageedits)
#include "tst_packageedits.moc"
