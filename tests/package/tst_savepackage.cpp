#include "common/CCommon.h"
#include "app/DlgCustomizationTool_v2.h"
#include "common/prompts/CPrompts.h"
#include "pages/start/tab_import_xml.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "platform/CommandRunner.h"
#include "platform/PrivateTempDir.h"
#include "platform/ToolLocations.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using PackageFixture::Edition;

namespace {

QByteArray readFile(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package-mode window of the edition with the start-up pages, the package accepted.
struct PackageWindow
{
    explicit PackageWindow(bool bIsEditor)
        : window(bIsEditor, CONFIGTYPE_PACKAGE)
    {
        window.Register(std::make_shared<CHandler_InstallOption>(bIsEditor));
        window.Register(std::make_shared<CHandler_Preference>(bIsEditor));
        window.Register(std::make_shared<CHandler_RibbonSet>(bIsEditor));
        window.Register(std::make_shared<CHandler_Plugins>(bIsEditor));
    }

    QToolButton* button(const QString& qsName) { return window.findChild<QToolButton*>(qsName); }

    // Presses Save and waits for the build's result message.
    QVector<CPrompts::Message> save()
    {
        QTest::mouseClick(button(QStringLiteral("tb_save")), Qt::LeftButton);
        QVector<CPrompts::Message> messages;
        for (int i = 0; i < 600 && messages.isEmpty(); ++i) {
            QTest::qWait(50);
            messages += CPrompts::TakeMessages();
        }
        return messages;
    }

    DlgCustomizationTool_v2 window;
};

// Expands a package with our pkgutil into qsFolder.
bool expand(const QString& qsPackage, const QString& qsFolder)
{
    const QByteArray baOverride = qgetenv("ORVEX_TOOL_PKGUTIL");
    qunsetenv("ORVEX_TOOL_PKGUTIL");
    const bool bOk = RunCommand(ToolPath(Tool::Pkgutil), {QStringLiteral("--expand"), qsPackage, qsFolder}).bSuccess;
    if (!baOverride.isEmpty())
        qputenv("ORVEX_TOOL_PKGUTIL", baOverride);
    return bOk;
}

// A package whose install scripts already carry extra files.
bool buildPackageWithScripts(const QString& qsPath, Edition edition, const PackageFixture::Tree& extra)
{
    PackageFixture::Tree scripts = PackageFixture::ScriptsTree(edition);
    scripts += extra;
    PackageFixture::Tree tree = PackageFixture::FlatTree(edition);
    const QString qsScripts = PackageFixture::ComponentFolder(edition) + QStringLiteral("/Scripts");
    for (PackageFixture::TreeItem& item : tree) {
        if (item.qsPath == qsScripts)
            item.baData = PackageFixture::CpioOdcGzip(scripts);
    }
    return PackageFixture::WriteFile(qsPath, PackageFixture::XarArchive(tree));
}

QString writeStub(const QString& qsFolder, const QByteArray& baScript)
{
    const QString qsPath = qsFolder + QStringLiteral("/pkgutil-stub");
    QFile stub(qsPath);
    if (!stub.open(QIODevice::WriteOnly) || stub.write(baScript) != baScript.size())
        return QString();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return qsPath;
}

const QString kShortSuccess = QStringLiteral("\nThe output package has been created successfully.");
const QString kLongSuccess = QStringLiteral("\nThe output package and configure file have been created successfully.");
const QString kFailure = QStringLiteral("\nFailed to create package. Please try again.");

} // namespace

class tst_savepackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstPackageShowsImportPage();
    void wrongEditionWarns_data();
    void wrongEditionWarns();
    void missingToolIsNamed_data();
    void missingToolIsNamed();
    void brokenSettingsFileShowsNothing();
    void buildWithSettingsCopy();
    void buildWithoutSettingsCopy();
    void windowAndCommandLineBuildTheSamePackage();
    void existingSettingsCopyAsksAgain();
    void optionsOffMakeNoEdits();
    void staleUnpackFolderNeverUsed();
    void invalidInputStopsAtOnce();
    void failedStepKeepsFiles_data();
    void failedStepKeepsFiles();
    void realSaveDialog_data();
    void realSaveDialog();

private:
    QTemporaryDir* m_pDir = nullptr;
    QString m_qsInput;
};

void tst_savepackage::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QStandardPaths::setTestModeEnabled(true);
}

void tst_savepackage::init()
{
    m_pDir = new QTemporaryDir();
    m_qsInput = m_pDir->filePath(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsInput, Edition::Editor));
    *DlgCustomizationTool_v2::m_pEditorXmlData = EditorXmlData();
    CPrompts::ClearTestState();
}

void tst_savepackage::cleanup()
{
    qunsetenv("ORVEX_TOOL_PKGUTIL");
    qunsetenv("ORVEX_TOOL_INSTALLER");
    delete m_pDir;
    m_pDir = nullptr;
}

void tst_savepackage::firstPackageShowsImportPage()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QToolButton* pDefault = w.button(QStringLiteral("Installation Options"));
    QVERIFY(pDefault->isChecked());
    QVERIFY(pDefault->isEnabled());
    QVERIFY(w.button(QStringLiteral("tb_save"))->isEnabled());
    auto* pImportPage = w.window.findChild<tab_import_xml*>();
    QVERIFY(pImportPage);
    QVERIFY(pImportPage->isVisibleTo(&w.window));

    // A second package keeps the edited values and shows the default page.
    auto* pDefaultViewer = w.window.findChild<QCheckBox*>(QStringLiteral("cb_defaultpdf"));
    pDefaultViewer->setChecked(false);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QVERIFY(!pDefaultViewer->isChecked());
    QCOMPARE(w.window.findChildren<tab_import_xml*>().size(), 1);
    QVERIFY(!pImportPage->isVisibleTo(&w.window));
}

void tst_savepackage::wrongEditionWarns_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<QString>("warning");

    QTest::newRow("editor package in the reader edition")
        << false << false << "\nPlease select the installation package for Orvex PDF Reader";
    QTest::newRow("text file in the editor edition")
        << true << true << "\nPlease select the installation package for Orvex PDF Editor";
}

void tst_savepackage::wrongEditionWarns()
{
    QFETCH(bool, isEditor);
    QFETCH(bool, textFile);
    QFETCH(QString, warning);

    QString qsFile = m_qsInput;
    if (textFile) {
        qsFile = m_pDir->filePath(QStringLiteral("notes.txt"));
        QVERIFY(PackageFixture::WriteFile(qsFile, "just text\n"));
    }
    PackageWindow w(isEditor);
    CPrompts::SetNextAnswer(0);
    QVERIFY(!w.window.on_fileloaded(qsFile));
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QCOMPARE(messages.first().qsText, warning);
    QVERIFY(!w.button(QStringLiteral("tb_save"))->isEnabled());
}

void tst_savepackage::missingToolIsNamed_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("atSave");

    QTest::newRow("installer, when a package is chosen") << QByteArray("ORVEX_TOOL_INSTALLER") << "installer" << false;
    QTest::newRow("pkgutil, when the package is saved") << QByteArray("ORVEX_TOOL_PKGUTIL") << "pkgutil" << true;
}

// A program the tool needs that is not in place is named in one warning, instead of
// the edition message or a failed build.
void tst_savepackage::missingToolIsNamed()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, program);
    QFETCH(bool, atSave);

    const QString qsMissing = m_pDir->filePath(QStringLiteral("no such folder/") + program);
    PackageWindow w(true);
    if (atSave)
        QVERIFY(w.window.on_fileloaded(m_qsInput));
    qputenv(variable.constData(), QFile::encodeName(qsMissing));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    if (atSave)
        QTest::mouseClick(w.button(QStringLiteral("tb_save")), Qt::LeftButton);
    else
        QVERIFY(!w.window.on_fileloaded(m_qsInput));

    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY2(messages.first().qsText.contains(QLatin1Char('"') + program + QLatin1Char('"')),
             qPrintable(messages.first().qsText));
    QVERIFY(messages.first().qsText.contains(qsMissing));
    QVERIFY(!QFileInfo::exists(qsOutput));
}

// A settings file that cannot be read changes nothing and shows nothing.
void tst_savepackage::brokenSettingsFileShowsNothing()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    auto* pImportPage = w.window.findChild<tab_import_xml*>();
    QVERIFY(pImportPage);
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    const bool bShown = pStartPage->isChecked();
    const QString qsBroken = m_pDir->filePath(QStringLiteral("ProfStore.xml"));
    QVERIFY(PackageFixture::WriteFile(qsBroken, "<OrvexPDFEditor><Profstore>"));

    emit pImportPage->sig_fileloaded(qsBroken);
    QCoreApplication::processEvents();
    QVERIFY(CPrompts::TakeMessages().isEmpty());
    QCOMPARE(pStartPage->isChecked(), bShown);
    QVERIFY(pImportPage->isVisibleTo(&w.window));
}

void tst_savepackage::buildWithSettingsCopy()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"))->setChecked(false);
    w.window.findChild<QCheckBox*>(QStringLiteral("cb_biManageLogin"))->setChecked(true);

    const QString qsOutput = m_pDir->filePath(QStringLiteral("out/Custom.pkg"));
    QVERIFY(QDir().mkpath(m_pDir->filePath(QStringLiteral("out"))));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(1); // keep a settings copy
    CPrompts::SetNextAnswer(0); // the result message
    const QVector<CPrompts::Message> messages = w.save();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().qsText, kLongSuccess);
    QVERIFY(w.window.isEnabled());

    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(qsOutput, qsExpanded));
    const QString qsScripts = qsExpanded + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/");
    const QByteArray baSettings = readFile(qsScripts + QStringLiteral("ProfStore.xml"));
    QVERIFY(baSettings.contains("<OrvexPDFEditor"));
    QCOMPARE(readFile(m_pDir->filePath(QStringLiteral("out/ProfStore.xml"))), baSettings);
    QVERIFY(QFile::permissions(qsScripts + QStringLiteral("duti")) & QFile::ExeOther);
    const QByteArray baPostinstall = readFile(qsScripts + QStringLiteral("postinstall"));
    QVERIFY(baPostinstall.contains("editorXmlFileCopy=1"));
    QVERIFY(baPostinstall.contains("setdefaultpdf=1"));
    QVERIFY(baPostinstall.contains("plistValue=\"iManage10/loginMethod/UseOAuth2:1;"));
    QVERIFY(!baPostinstall.contains("editorXmlFileCopy=0"));

    // The copy reads back into the model with the page's value.
    EditorXmlData data;
    QVERIFY(CCommon::ParseXml(m_pDir->filePath(QStringLiteral("out/ProfStore.xml")), &data));
    QVERIFY(!data.m_bShowStartPage);
    QVERIFY(data.m_bIManageUseOAuth2);
}

void tst_savepackage::buildWithoutSettingsCopy()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kShortSuccess);
    QVERIFY(QFileInfo(qsOutput).size() > 0);
    QVERIFY(!QFileInfo::exists(m_pDir->filePath(QStringLiteral("ProfStore.xml"))));
}

// With the same inputs and SOURCE_DATE_EPOCH, orvex-customize writes the very package
// the window writes: the settings copy the window kept is the command line's settings.
void tst_savepackage::windowAndCommandLineBuildTheSamePackage()
{
    const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000");
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"))->setChecked(false);
    w.window.findChild<QCheckBox*>(QStringLiteral("cb_biManageLogin"))->setChecked(true);
    const QString qsWindowPackage = m_pDir->filePath(QStringLiteral("Window.pkg"));
    CPrompts::SetNextFileName(qsWindowPackage);
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kLongSuccess);

    const QString qsCliPackage = m_pDir->filePath(QStringLiteral("Cli.pkg"));
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult cli =
        RunCommand(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-customize"),
                   {QStringLiteral("package"), QStringLiteral("--quiet"), QStringLiteral("--settings"),
                    m_pDir->filePath(QStringLiteral("ProfStore.xml")), m_qsInput, qsCliPackage},
                   options);
    QVERIFY2(cli.bSuccess, cli.baStdErr.constData());
    const QByteArray baWindow = readFile(qsWindowPackage);
    QVERIFY(!baWindow.isEmpty());
    QVERIFY(readFile(qsCliPackage) == baWindow);
}

void tst_savepackage::existingSettingsCopyAsksAgain()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOld = m_pDir->filePath(QStringLiteral("ProfStore.xml"));
    QVERIFY(PackageFixture::WriteFile(qsOld, "old settings"));

    // The second dialog is cancelled: the package is built without a copy.
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextFileName(QString());
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kShortSuccess);
    QCOMPARE(readFile(qsOld), QByteArray("old settings"));

    // Answered with another name, the copy goes there.
    const QString qsOther = m_pDir->filePath(QStringLiteral("Other.xml"));
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextFileName(qsOther);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kLongSuccess);
    QVERIFY(readFile(qsOther).contains("<OrvexPDFEditor"));
    QCOMPARE(readFile(qsOld), QByteArray("old settings"));
}

void tst_savepackage::optionsOffMakeNoEdits()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    w.window.findChild<QCheckBox*>(QStringLiteral("cb_defaultpdf"))->setChecked(false);

    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kShortSuccess);

    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(qsOutput, qsExpanded));
    const QString qsScripts = qsExpanded + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/");
    QVERIFY(!QFileInfo::exists(qsScripts + QStringLiteral("duti")));
    QByteArray baExpected = PackageFixture::DefaultPostinstall(Edition::Editor);
    baExpected.replace("editorXmlFileCopy=0", "editorXmlFileCopy=1");
    QCOMPARE(readFile(qsScripts + QStringLiteral("postinstall")), baExpected);
}

// Each build works in a folder of its own: what another build left under the input's
// name in the private folder never reaches the output.
void tst_savepackage::staleUnpackFolderNeverUsed()
{
    const QString qsStale = PrivateTempDir() + QStringLiteral("/Orvex Editor.pkg");
    QVERIFY(QDir().mkpath(qsStale + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts")));
    QVERIFY(
        PackageFixture::WriteFile(qsStale + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/ProfStore.xml"), "stale"));

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.save().first().qsText, kShortSuccess);
    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(m_pDir->filePath(QStringLiteral("Custom.pkg")), qsExpanded));
    QVERIFY(readFile(qsExpanded + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/ProfStore.xml")).startsWith("<?xml"));
}

void tst_savepackage::invalidInputStopsAtOnce()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QVERIFY(PackageFixture::WriteFile(m_qsInput, "no longer a package"));
    CPrompts::SetNextAnswer(0);
    QTest::mouseClick(w.button(QStringLiteral("tb_save")), Qt::LeftButton);
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Critical);
    QCOMPARE(messages.first().qsText, QStringLiteral("\nThe input installer package is invalid."));
    QVERIFY(w.window.isEnabled());
}

void tst_savepackage::failedStepKeepsFiles_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("expand") << "expand";
    QTest::newRow("settings file") << "settings";
    QTest::newRow("default viewer") << "duti";
    QTest::newRow("flatten") << "flatten";
}

void tst_savepackage::failedStepKeepsFiles()
{
    QFETCH(QString, step);

    if (step == QLatin1String("settings") || step == QLatin1String("duti")) {
        // Copies never overwrite: a vendor file of that name stops the build.
        PackageFixture::TreeItem vendorFile;
        vendorFile.qsPath =
            step == QLatin1String("settings") ? QStringLiteral("./ProfStore.xml") : QStringLiteral("./duti");
        vendorFile.baData = "vendor";
        QVERIFY(buildPackageWithScripts(m_qsInput, Edition::Editor, {vendorFile}));
    } else {
        const QString qsFailing =
            step == QLatin1String("expand") ? QStringLiteral("--expand") : QStringLiteral("--flatten");
        const QString qsStub = writeStub(
            m_pDir->path(),
            QStringLiteral(
                "#!/bin/sh\nif [ \"$1\" = \"%1\" ]; then echo 'stub: refused' >&2; exit 1; fi\nexec '%2' \"$@\"\n")
                .arg(qsFailing, ToolPath(Tool::Pkgutil))
                .toUtf8());
        QVERIFY(!qsStub.isEmpty());
        qputenv("ORVEX_TOOL_PKGUTIL", qsStub.toLocal8Bit());
    }

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, "existing output"));
    const QByteArray baInput = readFile(m_qsInput);

    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextAnswer(0);
    const QVector<CPrompts::Message> messages = w.save();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QCOMPARE(messages.first().qsText, kFailure);
    QVERIFY(w.window.isEnabled());
    QCOMPARE(readFile(qsOutput), QByteArray("existing output"));
    QCOMPARE(readFile(m_qsInput), baInput);
    QVERIFY(!QFileInfo::exists(m_pDir->filePath(QStringLiteral("ProfStore.xml"))));
    QCOMPARE(QDir(m_pDir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".orvex-package")),
             QStringList());
}

void tst_savepackage::realSaveDialog_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("suffix pkg") << "App.pkg"
                                << "App_Untitled.pkg";
    QTest::newRow("suffix in capitals") << "App.PKG"
                                        << "App.PKG";
}

// The save dialog itself: its proposal, its check box, and what it answers.
void tst_savepackage::realSaveDialog()
{
    QFETCH(QString, input);
    QFETCH(QString, proposed);

    const QString qsInput = m_pDir->filePath(input);
    QVERIFY(PackageFixture::BuildFlatPackage(qsInput, Edition::Editor));
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Chosen.pkg"));

    QString qsProposal;
    QString qsOptionLabel;
    bool bOptionEnabled = false;
    QTimer::singleShot(200, [&]() {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        auto* pFileName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        qsProposal = pFileName->text();
        auto* pOption = pDialog->findChild<QCheckBox*>(QStringLiteral("cb_saveOption"));
        qsOptionLabel = pOption->text();
        bOptionEnabled = pOption->isEnabled();
        QTest::mouseClick(pOption, Qt::LeftButton);
        pFileName->setText(qsOutput);
        QTest::keyClick(pFileName, Qt::Key_Return);
    });
    CPrompts::SetNextAnswer(0); // the result message
    const QVector<CPrompts::Message> messages = w.save();

    QCOMPARE(qsProposal, proposed);
    QCOMPARE(qsOptionLabel, QStringLiteral("Save config file for future modification"));
    QVERIFY(bOptionEnabled);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().qsText, kLongSuccess);
    QVERIFY(QFileInfo(qsOutput).size() > 0);
    QVERIFY(QFileInfo::exists(m_pDir->filePath(QStringLiteral("ProfStore.xml"))));
}

QTEST_MAIN(tst_savepackage)
#include "tst_savepackage.moc"
