/*
 * Drives the customization window in package mode from choosing an installer package to the
 * message after a save, and checks the files, prompts and signatures that result. A test loads a
 * package into a PackageWindow, queues the answers to the coming prompts in CPrompts, presses Save
 * and collects the messages; the output is then expanded or its signature checked. Answers are
 * used up in the order they are queued, so they must be set before the click and match the dialogs
 * one for one. The prompt queue, tool variables, identities folder and user settings are shared by
 * the process, and init() and cleanup() reset them around each row.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "common/CCommon.h"
#include "common/dlg_sign.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/CSwitchCheckBox.h"
#include "formats/CXarReader.h"
#include "package/CPackageSigning.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/plugins/tab_plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "pages/start/tab_import_xml.h"
#include "platform/CommandRunner.h"
#include "platform/Interruption.h"
#include "platform/PrivateTempDir.h"
#include "platform/ToolLocations.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "settings/LoginDomains.h"
#include "support/ModalDialogs.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestIdentities.h"
#include "support/TestSupport.h"
#include "support/TestTimestampAuthority.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using FixtureEdition = PackageFixture::Edition;

namespace {

// A package-mode window of the edition with the start-up pages, the package accepted.
struct PackageWindow
{
    // The tests reach the pages through object names. findChild() returns null for a widget that
    // does not exist, and button() and status() use or return the result unchecked, so a page that
    // a test needs must be registered here.
    explicit PackageWindow(bool bIsEditor)
        : window(bIsEditor, CONFIGTYPE_PACKAGE)
    {
        window.Register(std::make_shared<CHandler_InstallOption>(bIsEditor));
        window.Register(std::make_shared<CHandler_Preference>(bIsEditor));
        window.Register(std::make_shared<CHandler_RibbonSet>(bIsEditor));
        window.Register(std::make_shared<CHandler_Plugins>(bIsEditor));
    }

    QToolButton* button(const QString& qsName) { return window.findChild<QToolButton*>(qsName); }
    QString status() { return window.findChild<QLabel*>(QStringLiteral("label_status"))->text(); }

    // Presses Save and waits, for a bounded time, until nCount messages were shown.
    QVector<CPrompts::Message> saveShowing(int nCount)
    {
        QTest::mouseClick(button(QStringLiteral("tb_save")), Qt::LeftButton);
        QVector<CPrompts::Message> messages;
        // At most 600 rounds of 50 ms, about 30 seconds. Messages are taken before the first wait,
        // so one shown during the click itself counts at once. If more arrive in the same round
        // they are returned too; callers therefore compare the size and do not assume nCount.
        for (int i = 0; i < 600 && messages.size() < nCount; ++i) {
            messages += CPrompts::TakeMessages();
            if (messages.size() < nCount)
                QTest::qWait(50);
        }
        return messages;
    }

    // Presses Save and waits, for a bounded time, for the build's result message.
    QVector<CPrompts::Message> save()
    {
        QTest::mouseClick(button(QStringLiteral("tb_save")), Qt::LeftButton);
        QVector<CPrompts::Message> messages;
        // Returns after the first round that yields something, or empty after 600 * 50 ms = 30
        // seconds. Waiting runs the event loop, without which the build's end could not reach the
        // window.
        for (int i = 0; i < 600 && messages.isEmpty(); ++i) {
            QTest::qWait(50);
            messages += CPrompts::TakeMessages();
        }
        return messages;
    }

    // The text of the one message a save shows; when there are none or several, a text
    // that says so, so a comparison fails with the reason instead of reading past the end.
    QString saveResult()
    {
        const QVector<CPrompts::Message> messages = save();
        if (messages.size() != 1)
            return QStringLiteral("%1 messages instead of one").arg(messages.size());
        return messages.first().qsText;
    }

    DlgCustomizationTool_v2 window;
};

// Expands a package with our pkgutil into qsFolder.
bool expand(const QString& qsPackage, const QString& qsFolder)
{
    // A test may have pointed this variable at a stub that fails or blocks. The check must not run
    // the stub, so the variable is taken away for the call and put back afterwards. An empty value
    // counts as unset and is not restored.
    const QByteArray baOverride = qgetenv("ORVEX_TOOL_PKGUTIL");
    qunsetenv("ORVEX_TOOL_PKGUTIL");
    const bool bOk = RunBounded(ToolPath(Tool::Pkgutil), {QStringLiteral("--expand"), qsPackage, qsFolder}).bSuccess;
    if (!baOverride.isEmpty())
        qputenv("ORVEX_TOOL_PKGUTIL", baOverride);
    return bOk;
}

// Returns the script's path, or an empty string if it could not be written. The file is closed
// when stub goes out of scope, which has to happen before the script is run: Linux refuses to
// execute a file that is open for writing.
QString writeStub(const QString& qsFolder, const QByteArray& baScript)
{
    const QString qsPath = qsFolder + QStringLiteral("/pkgutil-stub");
    QFile stub(qsPath);
    if (!stub.open(QIODevice::WriteOnly) || stub.write(baScript) != baScript.size())
        return QString();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return qsPath;
}

// The library of the plugin list's row nRow.
QString PluginLibrary(const QWidget& window, int nRow)
{
    // The row must exist: item() returns null outside the list, and the result is used unchecked.
    auto* pList = window.findChild<QListWidget*>(QStringLiteral("listWidget_pluginList"));
    return pList->item(nRow)->data(tab_plugins::PIPathRole).toString();
}

// What the private temporary folder holds: the builds' folders and files go with them.
QStringList privateEntries()
{
    return QDir(PrivateTempDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Must equal the common name of the "installer" certificate made in initTestCase(), since
// signAsVendor() selects the identity by this text. The expected status line and signature
// question quote it too.
const QString kVendor = QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)");
// Shown when the package alone was written; kLongSuccess is its counterpart for a package with a
// settings copy. Tests compare the complete text, including the leading line break.
const QString kShortSuccess = QStringLiteral("\nThe output package has been created successfully.");
// A result message naming the files written: the sentence, then each path on a line.
QString WithFiles(const QString& qsResult, const QStringList& qslFiles)
{
    // For Custom.pkg and ProfStore.xml in /tmp/x the result is the sentence, an empty line,
    // "/tmp/x/Custom.pkg", a line break and "/tmp/x/ProfStore.xml". The order of qslFiles is the
    // order expected in the message: the package first.
    QStringList qslLines;
    for (const QString& qsFile : qslFiles)
        qslLines << QDir::toNativeSeparators(QFileInfo(qsFile).absoluteFilePath());
    return qsResult + QStringLiteral("\n\n") + qslLines.join(QLatin1Char('\n'));
}
const QString kLongSuccess = QStringLiteral("\nThe output package and configure file have been created successfully.");
const QString kFailure = QStringLiteral("\nFailed to create package. Please try again.");

} // namespace

// Certificates and the time-stamp authority are made once for the run, as they do not change; the
// folder, the vendor package and the trusted root are made anew for each row. A test may therefore
// overwrite its input or clear the identities without affecting the next one.
class tst_savepackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstPackageShowsImportPage();
    void badPackageWarns_data();
    void badPackageWarns();
    void outsideTextShownPlain();
    void missingToolIsNamed_data();
    void missingToolIsNamed();
    void brokenSettingsFileWarns_data();
    void brokenSettingsFileWarns();
    void importShowsFileState();
    void refusedLoginDomainsNamed_data();
    void refusedLoginDomainsNamed();
    void buildWithSettingsCopy_data();
    void buildWithSettingsCopy();
    void buildWithoutSettingsCopy();
    void windowAndCommandLineBuildTheSamePackage();
    void existingSettingsCopyAsksAgain();
    void optionsOffMakeNoEdits_data();
    void optionsOffMakeNoEdits();
    void staleUnpackFolderNeverUsed();
    void invalidInputStopsAtOnce();
    void failedStepKeepsFiles_data();
    void failedStepKeepsFiles();
    void outputThatIsNoFileRefused_data();
    void outputThatIsNoFileRefused();
    void closingDuringBuildStopsIt_data();
    void closingDuringBuildStopsIt();
    void realSaveDialog_data();
    void realSaveDialog();
    void signingAfterBuild_data();
    void signingAfterBuild();
    void inputSignatureDecides_data();
    void inputSignatureDecides();
    void statusLineNamesPackage();
    void signingWithTimestamp_data();
    void signingWithTimestamp();

private:
    // The vendor package of the edition: the editor's m_qsInput, or a reader package beside it.
    QString inputPackage(bool bIsEditor);
    // Signs the package in place with the installer identity, whose root is trusted, as a
    // vendor signs; the identity does not stay in the identities folder.
    bool signAsVendor(const QString& qsPackage);

    // Holds the temporary files of the whole run. It is declared before m_pTmpEnv and so destroyed
    // after it, which means TMPDIR stops pointing here before the folder is removed.
    QTemporaryDir m_tmp;
    std::unique_ptr<ScopedEnv> m_pTmpEnv;
    // Owned by hand: created in init(), deleted in cleanup(), which removes the folder with
    // everything in it. It is null between rows.
    QTemporaryDir* m_pDir = nullptr;
    // Path of the signed editor package in m_pDir. Some tests replace the file at this path to get
    // a broken, unsigned or changed input; init() writes a fresh one.
    QString m_qsInput;
    // Installer identities, put into the identities folder only by the signing tests.
    CTestIdentities m_identities;
    // The chain is root, then intermediate, then the installer and expired leaves. Whether a
    // signature by it counts as trusted depends on m_root being among the trusted roots at that
    // moment.
    CTestIdentities::Cert m_root;
    CTestIdentities::Cert m_intermediate;
    CTestIdentities::Cert m_installer;
    CTestIdentities::Cert m_expired;
    // A time-stamp authority on the loopback interface, for the whole test.
    CTestIdentities m_authorityIdentities;
    CTestTimestampAuthority m_authority;
};

void tst_savepackage::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    // Switches QStandardPaths to its test locations, so the run does not touch the user's own
    // files there.
    QStandardPaths::setTestModeEnabled(true);
    // A temporary folder of this test alone: what it finds in the private folder is
    // what its own builds left.
    QVERIFY(m_tmp.isValid());
    // Must come before the first temporary folder is made: QDir::tempPath() reads TMPDIR on Unix,
    // so the folders that init() creates later lie inside m_tmp as well.
    m_pTmpEnv = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(m_tmp.path()));

    // The stand-ins read the identities of XDG_DATA_HOME, which the test run sets.
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    // The check above matters here: without the variable the path would begin at the root of the
    // file system, and the next statement clears the identities at that path.
    QVERIFY(m_identities.Init(m_tmp.filePath(QStringLiteral("identity-material")),
                              qEnvironmentVariable("XDG_DATA_HOME") +
                                  QStringLiteral("/orvex-customization-tool/identities")));
    QVERIFY(m_identities.Clear());
    // A null issuer makes this certificate the top of the chain; the later calls name the
    // certificate that signs them, so they have to follow in this order.
    QVERIFY(m_identities.MakeCa(QStringLiteral("root"), QStringLiteral("/CN=Example Root CA"), nullptr, &m_root));
    QVERIFY(m_identities.MakeCa(QStringLiteral("intermediate"), QStringLiteral("/CN=Example Installer CA"), &m_root,
                                &m_intermediate));
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("installer"),
                                  QStringLiteral("/CN=Developer ID Installer: Example Org (ABCDE12345)"),
                                  &m_intermediate, CTestIdentities::kInstallerExtensions, &m_installer));
    // Differs from the installer identity in its validity but has the same issuer and extensions,
    // so the signing dialog has one reason to leave it out: the certificate has expired.
    QVERIFY(m_identities.MakeLeaf(QStringLiteral("expired"), QStringLiteral("/CN=Expired Installer"), &m_intermediate,
                                  CTestIdentities::kInstallerExtensions, &m_expired,
                                  CTestIdentities::Validity::Expired));
    // With a proxy set, requests to the authority on the loopback interface could be sent to the
    // proxy and would not arrive.
    for (const char* pszProxy : {"http_proxy", "HTTP_PROXY"})
        qunsetenv(pszProxy);
    // The authority has an identities folder of its own. Its identities are thus not offered for
    // signing packages, and the Clear() that ends a row does not take them away.
    QVERIFY(m_authorityIdentities.Init(m_tmp.filePath(QStringLiteral("authority-material")),
                                       m_tmp.filePath(QStringLiteral("authority-identities"))));
    QVERIFY(m_authority.Start(m_authorityIdentities, m_tmp.filePath(QStringLiteral("authority"))));
}

void tst_savepackage::init()
{
    m_pDir = new QTemporaryDir();
    m_qsInput = m_pDir->filePath(QStringLiteral("Orvex Editor.pkg"));
    // Vendor packages are signed, and their signature verifies: no question before a build.
    QVERIFY(m_identities.Trust(m_root));
    // The package must be signed here: with an unsigned one, a save first asks whether to build
    // from it, and that question would use up the first answer a test has queued.
    QVERIFY(PackageFixture::BuildFlatPackage(m_qsInput, FixtureEdition::Editor) && signAsVendor(m_qsInput));
    *DlgCustomizationTool_v2::m_pEditorXmlData = EditorXmlData();
    // A test that failed half way may leave answers or messages in the queue, which would
    // otherwise be handed to the next test's dialogs.
    CPrompts::ClearTestState();
    // No time-stamp choice kept from an earlier signing, of this run or of an earlier one.
    QSettings settings(QStringLiteral("Orvex"), QStringLiteral("Orvex Customization Tool"));
    settings.remove(QStringLiteral("TimestampAuthorityURL"));
    settings.remove(QStringLiteral("AddTimestamp"));
}

bool tst_savepackage::signAsVendor(const QString& qsPackage)
{
    const QString qsSigned = qsPackage + QStringLiteral(".signed");
    // The intermediate is installed with the leaf so that the signature can carry the chain; the
    // verifier then needs just the root from its trusted ones.
    const bool bSigned = m_identities.Install(QStringLiteral("vendor.pem"), m_installer, {m_intermediate}) &&
                         RunCaptured(StandInPath(QStringLiteral("productsign")),
                                     {QStringLiteral("--sign"), kVendor, qsPackage, qsSigned})
                             .bSuccess;
    // A separate statement and not part of the chain above, so the identity is removed even when
    // signing failed. Left in place, it would make the signing dialog appear after a build in
    // tests that expect none.
    const bool bRemoved = QFile::remove(m_identities.IdentitiesFolder() + QStringLiteral("/vendor.pem"));
    // The unsigned file is removed first because QFile::rename() does not replace an existing
    // file. On success the signed package has the original path, so callers need not know that it
    // was swapped.
    return bSigned && bRemoved && QFile::remove(qsPackage) && QFile::rename(qsSigned, qsPackage);
}

void tst_savepackage::cleanup()
{
    // The test that closes the window during a build may leave the interruption set, and a later
    // build would then stop at once.
    ClearInterruption();
    // QtTest calls cleanup() after a failed check too, so the tool variables are unset here and
    // not at the end of the tests that set them, where a failing QVERIFY would skip it.
    qunsetenv("ORVEX_TOOL_PKGUTIL");
    qunsetenv("ORVEX_TOOL_INSTALLER");
    qunsetenv("ORVEX_TOOL_PRODUCTSIGN");
    qunsetenv("ORVEX_TOOL_SECURITY");
    // Removes the trusted roots along with the identities; the tests for untrusted signatures rely
    // on that effect. init() trusts m_root again.
    QVERIFY(m_identities.Clear());
    delete m_pDir;
    m_pDir = nullptr;
}

QString tst_savepackage::inputPackage(bool bIsEditor)
{
    // The editor package exists since init(); the reader package is made on request, beside it. An
    // empty string reports that building or signing it failed.
    if (bIsEditor)
        return m_qsInput;
    const QString qsReader = m_pDir->filePath(QStringLiteral("Orvex Reader.pkg"));
    return PackageFixture::BuildFlatPackage(qsReader, FixtureEdition::Reader) && signAsVendor(qsReader) ? qsReader
                                                                                                        : QString();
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
    // isVisibleTo() asks whether the page would be visible if the window were. The window is not
    // shown in this test, so isVisible() would be false for any page.
    QVERIFY(pImportPage->isVisibleTo(&w.window));

    // A second package keeps the edited values and shows the default page.
    auto* pDefaultViewer = w.window.findChild<QCheckBox*>(QStringLiteral("cb_defaultpdf"));
    // The box is ticked by default, so unticking it leaves a mark: if loading the second package
    // reset the pages, it would be ticked again.
    pDefaultViewer->setChecked(false);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QVERIFY(!pDefaultViewer->isChecked());
    // Loading a second package must hide the page that exists and not add another one to the
    // window.
    QCOMPARE(w.window.findChildren<tab_import_xml*>().size(), 1);
    QVERIFY(!pImportPage->isVisibleTo(&w.window));
}

void tst_savepackage::badPackageWarns_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("warning");

    // A readable package of something else: the file, what it is, and the edition's message.
    QTest::newRow("editor package in the reader edition")
        << false << "editor"
        << "\n\"Orvex Editor.pkg\" is a package of Orvex PDF Editor. Please select the installation package for "
           "Orvex PDF Reader";
    QTest::newRow("reader package in the editor edition")
        << true << "reader"
        << "\n\"Orvex Reader.pkg\" is a package of Orvex PDF Reader. Please select the installation package for "
           "Orvex PDF Editor";
    QTest::newRow("package of another product")
        << true << "other"
        << "\n\"file.pkg\" installs com.example.other, not Orvex PDF Editor. Please select the installation package "
           "for Orvex PDF Editor";
    // A file that is no readable package says so, with the reason the check found.
    const QString qsUnreadable = QStringLiteral("\n\"file.pkg\" is not a readable installer package: ");
    QTest::newRow("text file") << true << "text"
                               << qsUnreadable + "it is not a flat package: it does not start with a xar header";
    QTest::newRow("empty file") << true << "empty" << qsUnreadable + "the file is empty";
    QTest::newRow("file shorter than a xar header")
        << true << "short" << qsUnreadable + "it is not a flat package: it is too short for a xar header";
    // The message goes on with sizes that depend on the fixture. The test compares the beginning
    // of the text, so the expected part stops before them.
    QTest::newRow("package cut short") << true << "cut" << qsUnreadable + "it declares data of";
    QTest::newRow("folder") << true << "folder" << qsUnreadable + "it is not a file";
}

void tst_savepackage::badPackageWarns()
{
    QFETCH(bool, isEditor);
    QFETCH(QString, kind);
    QFETCH(QString, warning);

    // The wrong-edition rows pair a whole, signed package with a window of the other edition. The
    // remaining kinds share the neutral name file.pkg, which the expected warnings quote.
    QString qsFile = m_qsInput;
    if (kind == QLatin1String("reader")) {
        qsFile = inputPackage(false);
    } else if (kind != QLatin1String("editor")) {
        qsFile = m_pDir->filePath(QStringLiteral("file.pkg"));
        if (kind == QLatin1String("other")) {
            // A component package of another product: its identifier is all the installer names.
            PackageFixture::PackageOptions options;
            // A component package has its PackageInfo at the top of the tree. Replacing the
            // identifier there leaves a well-formed package whose content is what makes it
            // unacceptable.
            options.bComponentOnly = true;
            PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor, options);
            for (PackageFixture::TreeItem& item : tree) {
                if (item.qsPath == QLatin1String("PackageInfo"))
                    item.baData.replace(PackageFixture::Identifier(FixtureEdition::Editor).toUtf8(),
                                        "com.example.other");
            }
            QVERIFY(PackageFixture::WriteFile(qsFile, PackageFixture::XarArchive(tree)));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(PackageFixture::WriteFile(qsFile, "This is a plain text file, not an installer package.\n"));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(PackageFixture::WriteFile(qsFile, QByteArray()));
        } else if (kind == QLatin1String("short")) {
            QVERIFY(PackageFixture::WriteFile(qsFile, "xar!"));
        } else if (kind == QLatin1String("cut")) {
            // Half of the file keeps the start with its header, so the check gets past the header
            // and finds that the declared data is not there.
            QVERIFY(PackageFixture::WriteFile(qsFile, ReadAll(m_qsInput).left(ReadAll(m_qsInput).size() / 2)));
        } else {
            QVERIFY(QDir().mkpath(qsFile));
        }
    }
    PackageWindow w(isEditor);
    // Acknowledges the warning. The answer has to wait in the queue before on_fileloaded(), which
    // shows the message during the call.
    CPrompts::SetNextAnswer(0);
    QVERIFY(!w.window.on_fileloaded(qsFile));
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY2(messages.first().qsText.startsWith(warning), qPrintable(messages.first().qsText));
    // The warning names the file but must not show the folder it lies in.
    QVERIFY(!messages.first().qsText.contains(m_pDir->path()));
    QVERIFY(!w.button(QStringLiteral("tb_save"))->isEnabled());
}

// A reason quoting the file (here an entry name of a broken package) is shown as plain
// text, and a long one is cut.
void tst_savepackage::outsideTextShownPlain()
{
    // The name has 11 characters of markup and 2000 letters, 2011 in total. The markup comes first
    // so that it survives the cut and shows whether the box interprets it.
    const QString qsName = QStringLiteral("<b>bold</b>") + QString(2000, QLatin1Char('x'));
    PackageFixture::Tree tree = PackageFixture::FlatTree(FixtureEdition::Editor);
    tree.append(PackageFixture::TreeItem{qsName, PackageFixture::TreeItem::Kind::File, 0644, "data"});
    PackageFixture::XarOptions options;
    options.qsOverlongEntry = qsName;
    const QString qsFile = m_pDir->filePath(QStringLiteral("file.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsFile, PackageFixture::XarArchive(tree, options)));

    PackageWindow w(true);
    // Starts with the value that must not be found, so a callback that failed to set it could not
    // pass for plain text.
    Qt::TextFormat format = Qt::RichText;
    QString qsShown;
    // While this object lives, real message boxes are shown in place of the recorded prompts; the
    // text format can be read from a real box only.
    const CRealPrompts realPrompts;
    // Must be set up before the load: the message box is modal and blocks on_fileloaded() until
    // this callback accepts it.
    CWhenShown answer(CWhenShown::ModalOfType<QMessageBox>(), [&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        format = pBox->textFormat();
        qsShown = pBox->text();
        pBox->accept();
    });
    QVERIFY(!w.window.on_fileloaded(qsFile));
    QVERIFY(answer.Done());
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(qsShown.contains(QStringLiteral("<b>bold</b>")), qPrintable(qsShown));
    // 2011 characters of name alone exceed the limit, so the text is one line break, 1000
    // characters and the ellipsis U+2026.
    QCOMPARE(qsShown.size(), 1 + 1000 + 1);
    QVERIFY(qsShown.endsWith(QChar(0x2026)));
}

void tst_savepackage::missingToolIsNamed_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("atSave");
    // A signing tool is needed only once the package is built, which stays unsigned.
    QTest::addColumn<bool>("built");

    QTest::newRow("installer, when a package is chosen")
        << QByteArray("ORVEX_TOOL_INSTALLER") << "installer" << false << false;
    QTest::newRow("pkgutil, when the package is saved")
        << QByteArray("ORVEX_TOOL_PKGUTIL") << "pkgutil" << true << false;
    QTest::newRow("security, when the built package would be signed")
        << QByteArray("ORVEX_TOOL_SECURITY") << "security" << true << true;
    QTest::newRow("productsign, when the built package would be signed")
        << QByteArray("ORVEX_TOOL_PRODUCTSIGN") << "productsign" << true << true;
}

// A program the tool needs that is not in place is named in one warning, instead of
// the edition message, a failed build or a silent skip of the signing.
void tst_savepackage::missingToolIsNamed()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, program);
    QFETCH(bool, atSave);
    QFETCH(bool, built);

    const QString qsMissing = m_pDir->filePath(QStringLiteral("no such folder/") + program);
    PackageWindow w(true);
    // For the tools used at save time the package is loaded before the variable is changed, so a
    // failure belongs to the save. The installer row skips this and meets the missing program
    // while loading.
    if (atSave)
        QVERIFY(w.window.on_fileloaded(m_qsInput));
    qputenv(variable.constData(), QFile::encodeName(qsMissing));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    // After a build the settings-copy question took the first answer.
    if (built)
        CPrompts::SetNextAnswer(0);
    QVector<CPrompts::Message> messages;
    if (atSave)
        messages = w.save();
    else
        QVERIFY(!w.window.on_fileloaded(m_qsInput));
    // Picks up what a failed load has shown, and after a save a second message, should one have
    // followed. The count below then covers both.
    messages += CPrompts::TakeMessages();

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY2(messages.first().qsText.contains(QLatin1Char('"') + program + QLatin1Char('"')),
             qPrintable(messages.first().qsText));
    QVERIFY(messages.first().qsText.contains(qsMissing));
    // Comparing with built checks both directions: the sentence about an unsigned output must be
    // there after a build and must be absent when nothing was built.
    QCOMPARE(messages.first().qsText.contains(
                 QLatin1String("The output package has been created, but it cannot be signed. The program")),
             built);
    QCOMPARE(QFileInfo::exists(qsOutput), built);
}

void tst_savepackage::brokenSettingsFileWarns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not XML") << QByteArray("just text\n") << "it is not well-formed XML (line 1, column 1): ";
    // "<OrvexPDFEditor>" has 16 characters and "<Profstore>" 11, so the text ends after column 27
    // and the parser reports the end of input at column 28.
    QTest::newRow("cut short") << QByteArray("<OrvexPDFEditor><Profstore>")
                               << "it is not well-formed XML (line 1, column 28): ";
    QTest::newRow("the other edition's") << QByteArray("<OrvexPDFReader><Profstore/></OrvexPDFReader>")
                                         << "it is a settings file of Orvex PDF Reader";
    QTest::newRow("no settings file") << QByteArray("<html><body/></html>") << "its root element is \"html\"";
    // QByteArray("") is empty but not null, so the test writes a file of zero bytes. This differs
    // from the next row, in which the file is absent.
    QTest::newRow("empty file") << QByteArray("") << "the file is empty";
    // A null content makes no file.
    QTest::newRow("no file") << QByteArray() << "it cannot be opened: ";
}

// A settings file that cannot be read gets one warning that names it and the reason;
// the pages stay as they were.
void tst_savepackage::brokenSettingsFileWarns()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    auto* pImportPage = w.window.findChild<tab_import_xml*>();
    QVERIFY(pImportPage);
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    // A mark on the page: a failed import that had already passed some values to the pages would
    // be likely to show here.
    pStartPage->setChecked(false);
    const QString qsBroken = m_pDir->filePath(QStringLiteral("ProfStore.xml"));
    if (!content.isNull())
        QVERIFY(PackageFixture::WriteFile(qsBroken, content));

    CPrompts::SetNextAnswer(0);
    // Emits the signal by which the import page reports a chosen file, which takes the place of
    // picking one in a dialog.
    emit pImportPage->sig_fileloaded(qsBroken);
    QVector<CPrompts::Message> messages;
    // The macro evaluates its expression repeatedly, and TakeMessages() empties the list it
    // returns. Adding to messages keeps what an evaluation has taken, so the checks below still
    // have it.
    QTRY_VERIFY_WITH_TIMEOUT(!(messages += CPrompts::TakeMessages()).isEmpty(), 20000);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    const QString qsStart = QStringLiteral("\n\"ProfStore.xml\" is not a settings file of Orvex PDF Editor: ") + reason;
    QVERIFY2(messages.first().qsText.startsWith(qsStart), qPrintable(messages.first().qsText));
    QVERIFY(!pStartPage->isChecked());
    QVERIFY(pImportPage->isVisibleTo(&w.window));
}

void tst_savepackage::refusedLoginDomainsNamed_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<QString>("domains");
    // The warning after its line break; empty for none.
    QTest::addColumn<QString>("warning");

    // "café.example" and "U" lack the leading "@" and are refused. "U" occurs twice but is named
    // once, and the repeated "@good.example" appears once on the page.
    QTest::newRow("editor, two of four refused")
        << true << QStringLiteral("@good.example;café.example;U;@good.example;U")
        << QStringLiteral("These imported login domains are not valid and were left out; they will not be saved: "
                          "café.example, U. A login domain is \"@\" followed by a domain name, such as @example.com.");
    QTest::newRow("editor, all valid") << true << QStringLiteral("@good.example;@other.example") << QString();
    // The reader has no login domain page.
    QTest::newRow("reader") << false << QStringLiteral("café.example") << QString();
}

// Login domains that the page leaves out on import are named in one warning after it.
void tst_savepackage::refusedLoginDomainsNamed()
{
    QFETCH(bool, isEditor);
    QFETCH(QString, domains);
    QFETCH(QString, warning);

    PackageWindow w(isEditor);
    QVERIFY(w.window.on_fileloaded(inputPackage(isEditor)));
    EditorXmlData data;
    data.m_qsLoginDomainList = domains;
    const QString qsSettings = m_pDir->filePath(QStringLiteral("domains.xml"));
    // Goes through the regular writer, so the file is well formed and belongs to the right
    // edition; the domains in it are the one thing the import can object to.
    QVERIFY(
        CSettingsFile::WriteFile(CSettingsFile::Build(data, Edition::FromIsEditor(isEditor), QString()), qsSettings));

    auto* pImportPage = w.window.findChild<tab_import_xml*>();
    QVERIFY(pImportPage->isVisibleTo(&w.window));
    CPrompts::SetNextAnswer(0);
    emit pImportPage->sig_fileloaded(qsSettings);
    // The import is queued; it ends on the default page.
    QTRY_VERIFY(!pImportPage->isVisibleTo(&w.window));
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    // The page switch that ended the wait is the sign that the import has run, so an empty list
    // here means that no warning was shown and not that it is still to come.
    if (warning.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().icon, QMessageBox::Warning);
        QCOMPARE(messages.first().qsText, QLatin1Char('\n') + warning);
    }
    // With nothing refused the page must show the list unchanged. The other expectation is tied to
    // the first data row, where "@good.example" is what remains; a new row with other domains
    // needs its own.
    if (isEditor)
        QCOMPARE(w.window.GetHandlerProperty<QString>(QStringLiteral("tableView_domains")),
                 RefusedLoginDomains(domains).isEmpty() ? domains : QStringLiteral("@good.example"));
}

void tst_savepackage::buildWithSettingsCopy_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

// Each import shows its file's state: what an earlier file switched on or listed does
// not stay behind; a successful import shows no message.
void tst_savepackage::importShowsFileState()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    auto* pImportPage = w.window.findChild<tab_import_xml*>();
    auto* pList = w.window.findChild<QListWidget*>(QStringLiteral("listWidget_pluginList"));
    // Row 1 is the second plugin of the list. Its switch is a widget set on the item, so it is
    // found through itemWidget() and not through the item's check state.
    auto* pSwitch = qobject_cast<CSwitchCheckBox*>(pList->itemWidget(pList->item(1)));
    QVERIFY(pSwitch);

    EditorXmlData first;
    first.m_qsLoginDomainMode = QStringLiteral("1");
    first.m_qsLoginDomainList = QStringLiteral("@a.example.com;@b.example.com");
    EditorXmlData second;
    second.m_qsLoginDomainMode = QStringLiteral("2");
    second.m_qsLoginDomainList = QStringLiteral("@c.example.com");
    const QString qsFirst = m_pDir->filePath(QStringLiteral("first.xml"));
    const QString qsSecond = m_pDir->filePath(QStringLiteral("second.xml"));
    QVERIFY(CSettingsFile::WriteFile(CSettingsFile::Build(first, Edition::Editor, QString()), qsFirst));
    QVERIFY(CSettingsFile::WriteFile(CSettingsFile::Build(second, Edition::Editor, QString()), qsSecond));
    // The first file disables the plugin of the second switch.
    QByteArray baFirst = ReadAll(qsFirst);
    // The plugin is put into the written file as text, in the place of the empty attribute. If the
    // writer spelled the attribute differently nothing would be replaced, and the wait for the
    // ticked switch below would fail.
    baFirst.replace("UnloadPluginArray=\"\"", "UnloadPluginArray=\"" + PluginLibrary(w.window, 1).toUtf8() + ";\"");
    QVERIFY(PackageFixture::WriteFile(qsFirst, baFirst));

    emit pImportPage->sig_fileloaded(qsFirst);
    // Ticked means that the plugin is switched off, as the file lists it among those to unload.
    // The import is queued, hence the wait of up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(pSwitch->checkState(), Qt::Checked, 20000);
    QCOMPARE(w.window.GetHandlerProperty<QString>(QStringLiteral("tableView_domains")),
             QStringLiteral("@a.example.com;@b.example.com"));

    emit pImportPage->sig_fileloaded(qsSecond);
    // The second file lists no plugin, so the switch has to go back. This change also marks the
    // point from which the second file's domains and mode can be read from the pages.
    QTRY_COMPARE_WITH_TIMEOUT(pSwitch->checkState(), Qt::Unchecked, 20000);
    QCOMPARE(w.window.GetHandlerProperty<QString>(QStringLiteral("tableView_domains")),
             QStringLiteral("@c.example.com"));
    // Mode "2" of the second file selects this button; the first file had "1", so a mode left over
    // from it would leave another one chosen.
    QVERIFY(w.window.findChild<QRadioButton*>(QStringLiteral("cb_disallowed_blacklist"))->isChecked());
    QVERIFY(CPrompts::TakeMessages().isEmpty());
}

void tst_savepackage::buildWithSettingsCopy()
{
    QFETCH(bool, isEditor);

    const QString qsInput = inputPackage(isEditor);
    QVERIFY(!qsInput.isEmpty());
    PackageWindow w(isEditor);
    QVERIFY(w.window.on_fileloaded(qsInput));
    w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"))->setChecked(false);
    // The iManage login option is the editor's alone.
    if (isEditor)
        w.window.findChild<QCheckBox*>(QStringLiteral("cb_biManageLogin"))->setChecked(true);

    // The output goes into a folder of its own, so the settings copy written beside it can be told
    // from files next to the input.
    const QString qsOutput = m_pDir->filePath(QStringLiteral("out/Custom.pkg"));
    QVERIFY(QDir().mkpath(m_pDir->filePath(QStringLiteral("out"))));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(1); // keep a settings copy
    CPrompts::SetNextAnswer(0); // the result message
    const QVector<CPrompts::Message> messages = w.save();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().qsText,
             WithFiles(kLongSuccess, {qsOutput, m_pDir->filePath(QStringLiteral("out/ProfStore.xml"))}));
    // The window is disabled while a build runs and has to be usable again once the result has
    // been acknowledged.
    QVERIFY(w.window.isEnabled());

    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(qsOutput, qsExpanded));
    const FixtureEdition edition = isEditor ? FixtureEdition::Editor : FixtureEdition::Reader;
    const QString qsScripts =
        qsExpanded + QLatin1Char('/') + PackageFixture::ComponentFolder(edition) + QStringLiteral("/Scripts/");
    const QByteArray baSettings = ReadAll(qsScripts + QStringLiteral("ProfStore.xml"));
    QVERIFY(baSettings.contains(isEditor ? "<OrvexPDFEditor" : "<OrvexPDFReader"));
    // The kept copy and the file inside the package must be the same bytes, since the copy is what
    // a later run imports to repeat or change this customization.
    QCOMPARE(ReadAll(m_pDir->filePath(QStringLiteral("out/ProfStore.xml"))), baSettings);
    // The tool must be executable for other users too; the mask leaves this single permission bit.
    QVERIFY(QFile::permissions(qsScripts + QStringLiteral("duti")) & QFile::ExeOther);
    // The expected script is derived from the fixture's default: editorXmlFileCopy and
    // setdefaultpdf go from 0 to 1, and for the editor an entry is put at the front of plistValue.
    // Comparing the whole file also shows edits that should not be there. setdefaultpdf changes
    // although the test ticks nothing, because that option is on by default.
    QByteArray baExpected = PackageFixture::DefaultPostinstall(edition);
    baExpected.replace("editorXmlFileCopy=0", "editorXmlFileCopy=1").replace("setdefaultpdf=0", "setdefaultpdf=1");
    if (isEditor)
        baExpected.replace("plistValue=\"", "plistValue=\"iManage10/loginMethod/UseOAuth2:1;");
    QCOMPARE(ReadAll(qsScripts + QStringLiteral("postinstall")), baExpected);

    // The copy reads back into the model with the page's value.
    EditorXmlData data;
    // Reading the copy back checks the way from page to file to model: the unticked start page
    // arrives as false, and the login option as true for the editor and false for the reader.
    QVERIFY(CCommon::ParseXml(m_pDir->filePath(QStringLiteral("out/ProfStore.xml")), &data));
    QVERIFY(!data.m_bShowStartPage);
    QCOMPARE(data.m_bIManageUseOAuth2, isEditor);
}

void tst_savepackage::buildWithoutSettingsCopy()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    // Taken after the package was loaded, so whatever loading leaves in the private folder is not
    // put down to the build.
    const QStringList privateBefore = privateEntries();
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(), WithFiles(kShortSuccess, {qsOutput}));
    QVERIFY(QFileInfo(qsOutput).size() > 0);
    QVERIFY(!QFileInfo::exists(m_pDir->filePath(QStringLiteral("ProfStore.xml"))));
    // Nothing of the build stays: no work folder, no settings file, no staging folder.
    QCOMPARE(privateEntries(), privateBefore);
    // The list is sorted by name and complete, hidden entries included, so a staging folder or a
    // stray settings file beside the output would be noticed.
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"Custom.pkg", "Orvex Editor.pkg"}));
}

// With the same inputs and SOURCE_DATE_EPOCH, orvex-customize --via-pkgutil writes the
// very package the window writes: the settings copy the window kept is the command
// line's settings.
void tst_savepackage::windowAndCommandLineBuildTheSamePackage()
{
    // Must be set before both builds. The command-line tool is a child process and inherits the
    // variable, so the times written into the two packages agree.
    const ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000");
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"))->setChecked(false);
    w.window.findChild<QCheckBox*>(QStringLiteral("cb_biManageLogin"))->setChecked(true);
    const QString qsWindowPackage = m_pDir->filePath(QStringLiteral("Window.pkg"));
    CPrompts::SetNextFileName(qsWindowPackage);
    // Keeping the copy is part of the comparison: ProfStore.xml is what the command line receives
    // through --settings.
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(),
             WithFiles(kLongSuccess, {qsWindowPackage, m_pDir->filePath(QStringLiteral("ProfStore.xml"))}));

    const QString qsCliPackage = m_pDir->filePath(QStringLiteral("Cli.pkg"));
    CommandOptions options;
    // Captures the tool's error output, which the check after the run prints if the tool failed.
    options.output = CommandOptions::Output::Capture;
    const CommandResult cli = RunBounded(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-customize"),
                                         {QStringLiteral("package"), QStringLiteral("--quiet"),
                                          QStringLiteral("--via-pkgutil"), QStringLiteral("--settings"),
                                          m_pDir->filePath(QStringLiteral("ProfStore.xml")), m_qsInput, qsCliPackage},
                                         options);
    QVERIFY2(cli.bSuccess, cli.baStdErr.constData());
    const QByteArray baWindow = ReadAll(qsWindowPackage);
    // Without this check, two outputs that could not be read would compare as equal.
    QVERIFY(!baWindow.isEmpty());
    QVERIFY(ReadAll(qsCliPackage) == baWindow);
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
    QCOMPARE(w.saveResult(), WithFiles(kShortSuccess, {m_pDir->filePath(QStringLiteral("Custom.pkg"))}));
    QCOMPARE(ReadAll(qsOld), QByteArray("old settings"));

    // Answered with another name, the copy goes there.
    const QString qsOther = m_pDir->filePath(QStringLiteral("Other.xml"));
    // The package of the first save is still at this path, so the second save also covers
    // replacing an existing output. The old settings file must survive both.
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextFileName(qsOther);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(), WithFiles(kLongSuccess, {m_pDir->filePath(QStringLiteral("Custom.pkg")), qsOther}));
    QVERIFY(ReadAll(qsOther).contains("<OrvexPDFEditor"));
    QCOMPARE(ReadAll(qsOld), QByteArray("old settings"));
}

void tst_savepackage::optionsOffMakeNoEdits_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

void tst_savepackage::optionsOffMakeNoEdits()
{
    QFETCH(bool, isEditor);

    const QString qsInput = inputPackage(isEditor);
    QVERIFY(!qsInput.isEmpty());
    PackageWindow w(isEditor);
    QVERIFY(w.window.on_fileloaded(qsInput));
    // This box is ticked by default. Without it the build has no reason to add duti, and
    // setdefaultpdf in the script stays 0.
    w.window.findChild<QCheckBox*>(QStringLiteral("cb_defaultpdf"))->setChecked(false);

    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(), WithFiles(kShortSuccess, {qsOutput}));

    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(qsOutput, qsExpanded));
    const FixtureEdition edition = isEditor ? FixtureEdition::Editor : FixtureEdition::Reader;
    const QString qsScripts =
        qsExpanded + QLatin1Char('/') + PackageFixture::ComponentFolder(edition) + QStringLiteral("/Scripts/");
    QVERIFY(ReadAll(qsScripts + QStringLiteral("ProfStore.xml"))
                .contains(isEditor ? "<OrvexPDFEditor" : "<OrvexPDFReader"));
    QVERIFY(!QFileInfo::exists(qsScripts + QStringLiteral("duti")));
    QByteArray baExpected = PackageFixture::DefaultPostinstall(edition);
    // The settings file is put into the package even with the options off, so this one edit of the
    // script remains.
    baExpected.replace("editorXmlFileCopy=0", "editorXmlFileCopy=1");
    QCOMPARE(ReadAll(qsScripts + QStringLiteral("postinstall")), baExpected);
}

// Each build works in a folder of its own: what another build left under the input's
// name in the private folder never reaches the output.
void tst_savepackage::staleUnpackFolderNeverUsed()
{
    // Placed where a build would find it if it named its work folder after the input file. The
    // file inside is called ProfStore.xml, so its content would reach the output if the folder
    // were used again.
    const QString qsStale = PrivateTempDir() + QStringLiteral("/Orvex Editor.pkg");
    QVERIFY(QDir().mkpath(qsStale + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts")));
    QVERIFY(
        PackageFixture::WriteFile(qsStale + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/ProfStore.xml"), "stale"));

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Custom.pkg")));
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(), WithFiles(kShortSuccess, {m_pDir->filePath(QStringLiteral("Custom.pkg"))}));
    const QString qsExpanded = m_pDir->filePath(QStringLiteral("check"));
    QVERIFY(expand(m_pDir->filePath(QStringLiteral("Custom.pkg")), qsExpanded));
    // The real settings file starts with an XML declaration, while the planted one holds the word
    // "stale".
    QVERIFY(ReadAll(qsExpanded + QStringLiteral("/Orvex_PDF_Editor.pkg/Scripts/ProfStore.xml")).startsWith("<?xml"));
}

void tst_savepackage::invalidInputStopsAtOnce()
{
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    // The file is replaced after it was accepted, so the save has to look at it again and cannot
    // rely on the check made when it was loaded.
    QVERIFY(PackageFixture::WriteFile(m_qsInput, "no longer a package"));
    CPrompts::SetNextAnswer(0);
    // Messages are taken straight after the click, without waiting: the refusal has to come before
    // the build starts in the background. No output name is queued, as no save dialog is due.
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
    // The first four steps fail inside the build and the last one after the package has been
    // flattened. The test expects the same message and the same untouched files for the whole
    // table.
    QTest::newRow("expand") << "expand";
    QTest::newRow("settings file") << "settings";
    QTest::newRow("default viewer") << "duti";
    QTest::newRow("flatten") << "flatten";
    // After a successful flatten the copy's path has become a folder.
    QTest::newRow("settings copy") << "copy";
}

void tst_savepackage::failedStepKeepsFiles()
{
    QFETCH(QString, step);

    if (step == QLatin1String("settings") || step == QLatin1String("duti")) {
        // Copies never overwrite: a vendor file of that name stops the build.
        PackageFixture::TreeItem vendorFile;
        // Entries of the scripts archive are named relative to its top folder, hence the "./"
        // prefix.
        vendorFile.qsPath =
            step == QLatin1String("settings") ? QStringLiteral("./ProfStore.xml") : QStringLiteral("./duti");
        vendorFile.baData = "vendor";
        QVERIFY(PackageFixture::WriteFile(m_qsInput, PackageFixture::XarArchive(PackageFixture::FlatTreeWithScripts(
                                                         FixtureEdition::Editor, {vendorFile}))));
        // Writing the new archive has lost the signature. Without a new one the question about
        // unsigned packages would come first and take the answer meant for the settings copy.
        QVERIFY(signAsVendor(m_qsInput));
    } else if (step == QLatin1String("copy")) {
        // The stub runs the real pkgutil, leaves with its status if it failed, and after --flatten
        // makes a folder where the settings copy is to go. ToolPath() is asked before the variable
        // is set below; afterwards it would name the stub, which would then call itself.
        const QString qsStub =
            writeStub(m_pDir->path(),
                      QStringLiteral("#!/bin/sh\n'%1' \"$@\" || exit\nif [ \"$1\" = --flatten ]; then mkdir '%2'; fi\n")
                          .arg(ToolPath(Tool::Pkgutil), m_pDir->filePath(QStringLiteral("ProfStore.xml")))
                          .toUtf8());
        QVERIFY(!qsStub.isEmpty());
        qputenv("ORVEX_TOOL_PKGUTIL", qsStub.toLocal8Bit());
    } else {
        const QString qsFailing =
            step == QLatin1String("expand") ? QStringLiteral("--expand") : QStringLiteral("--flatten");
        // The stub fails for the one step under test and hands the other calls to the real tool
        // with exec, so the build gets as far as that step in the normal way.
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
    // A file already at the output path shows that the new package is moved into place late: after
    // a failure the old content must still be there.
    QVERIFY(PackageFixture::WriteFile(qsOutput, "existing output"));
    const QByteArray baInput = ReadAll(m_qsInput);

    const QStringList privateBefore = privateEntries();
    CPrompts::SetNextFileName(qsOutput);
    // A settings copy is requested in each row, so the checks below also show that a failed build
    // does not leave a copy without its package.
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextAnswer(0);
    const QVector<CPrompts::Message> messages = w.save();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QCOMPARE(messages.first().qsText, kFailure);
    QCOMPARE(privateEntries(), privateBefore);
    QVERIFY(w.window.isEnabled());
    QCOMPARE(ReadAll(qsOutput), QByteArray("existing output"));
    QCOMPARE(ReadAll(m_qsInput), baInput);
    // Asks for a file and not for existence, because in the "copy" row the stub has left a folder
    // of this name.
    QVERIFY(!QFileInfo(m_pDir->filePath(QStringLiteral("ProfStore.xml"))).isFile());
    // The package is prepared in a folder beside the output whose name contains this text; a
    // failed build has to remove it.
    QCOMPARE(QDir(m_pDir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".orvex-package")),
             QStringList());
}

void tst_savepackage::outputThatIsNoFileRefused_data()
{
    QTest::addColumn<bool>("bCopy");
    QTest::addColumn<QString>("qsKind");
    QTest::addColumn<QString>("qsWord");

    QTest::newRow("package: symbolic link to a file") << false << "link"
                                                      << "a symbolic link";
    QTest::newRow("package: named pipe") << false << "fifo"
                                         << "a named pipe";
    QTest::newRow("settings copy: folder") << true << "folder"
                                           << "a folder";
    QTest::newRow("settings copy: symbolic link to a file") << true << "link"
                                                            << "a symbolic link";
}

// A save over something that is not a regular file is refused before anything is built,
// with a message that says what is there; what is there stays as it was.
void tst_savepackage::outputThatIsNoFileRefused()
{
    QFETCH(bool, bCopy);
    QFETCH(QString, qsKind);
    QFETCH(QString, qsWord);
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    const QString qsCopy = m_pDir->filePath(QStringLiteral("ProfStore.xml"));
    // The obstacle is put either at the package's path or at that of the settings copy; the other
    // path stays free, so the message must name the right one.
    const QString qsTarget = bCopy ? qsCopy : qsOutput;
    const QString qsKept = m_pDir->filePath(QStringLiteral("kept.txt"));
    QVERIFY(PackageFixture::WriteFile(qsKept, "kept"));
    if (qsKind == QLatin1String("link"))
        QVERIFY(QFile::link(qsKept, qsTarget));
    else if (qsKind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(qsTarget).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(qsTarget));
    // QDir::System is needed for the named pipe, which QDir would otherwise leave out of both
    // lists.
    const QStringList qslBefore =
        QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList privateBefore = privateEntries();

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    CPrompts::SetNextFileName(qsOutput);
    // With a copy the queue is: package name, 1, the name for the copy, message. Without one the
    // third dialog does not come, so no name may be queued for it.
    CPrompts::SetNextAnswer(bCopy ? 1 : 0);
    // Asked for another name for the copy, the administrator keeps the folder's.
    if (bCopy)
        CPrompts::SetNextFileName(qsCopy);
    CPrompts::SetNextAnswer(0);
    // The message is expected as soon as the click returns, which shows that the refusal comes
    // before a build is started.
    QTest::mouseClick(w.button(QStringLiteral("tb_save")), Qt::LeftButton);
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QCOMPARE(messages.first().qsText,
             QStringLiteral("\nNothing was saved: %1 is %2; refusing to replace it.").arg(qsTarget, qsWord));
    QVERIFY(w.window.isEnabled());
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             qslBefore);
    QCOMPARE(privateEntries(), privateBefore);
    QCOMPARE(ReadAll(qsKept), QByteArray("kept"));
}

void tst_savepackage::closingDuringBuildStopsIt_data()
{
    QTest::addColumn<QString>("qsStep");
    QTest::newRow("expanding") << "--expand";
    QTest::newRow("flattening") << "--flatten";
}

// Closed while pkgutil works, the window stops the build: pkgutil ends with what it
// started, the work and staging folders go, the earlier output stays, and no message
// comes after the window.
void tst_savepackage::closingDuringBuildStopsIt()
{
    QFETCH(QString, qsStep);
    const QString qsPid = m_pDir->filePath(QStringLiteral("step.pid"));
    // The stub writes its process number to a .part file and renames it, so the test cannot read a
    // half-written number. It then starts a sleep and waits for it: stopping the build has to end
    // that child too, not just the shell. Other steps go to the real pkgutil.
    const QString qsStub =
        writeStub(m_pDir->path(),
                  QStringLiteral("#!/bin/sh\nif [ \"$1\" = \"%1\" ]; then echo $$ > '%2.part' && mv '%2.part' '%2'; "
                                 "sleep 60 & wait; exit 1; fi\nexec '%3' \"$@\"\n")
                      .arg(qsStep, qsPid, ToolPath(Tool::Pkgutil))
                      .toUtf8());
    QVERIFY(!qsStub.isEmpty());
    qputenv("ORVEX_TOOL_PKGUTIL", qsStub.toLocal8Bit());

    PackageWindow w(true);
    w.window.show();
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    QVERIFY(PackageFixture::WriteFile(qsOutput, "existing output"));
    // Taken before the click, so the work folder of the running build is not in the list and must
    // be gone at the end.
    const QStringList privateBefore = privateEntries();
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(1);
    CPrompts::SetNextAnswer(0);
    QTest::mouseClick(w.button(QStringLiteral("tb_save")), Qt::LeftButton);
    // The file appears when the step has been reached, so the window is closed in the middle of it
    // and not before the build has started.
    QVERIFY(WaitUntil([&]() { return !ReadAll(qsPid).isEmpty(); }));
    // The shell's number serves as the number of its process group, which the sleep it started
    // belongs to as well.
    const qint64 nGroup = ReadAll(qsPid).trimmed().toLongLong();

    QVERIFY(w.window.close());
    // The window is enabled again when the build has ended.
    QVERIFY(WaitUntil([&]() { return w.window.isEnabled(); }));
    // The processes may need a moment to go after the window is enabled. The result of the wait is
    // ignored on purpose: the comparison that follows fails with the list of those still running.
    WaitUntil([nGroup]() { return ProcessesOfGroup(nGroup).isEmpty(); }, 5000);
    QCOMPARE(ProcessesOfGroup(nGroup), QStringList());
    // Gives a message that comes late time to arrive; without this the check for none could pass
    // too early.
    QTest::qWait(100);
    QVERIFY(CPrompts::TakeMessages().isEmpty());
    QCOMPARE(privateEntries(), privateBefore);
    QCOMPARE(ReadAll(qsOutput), QByteArray("existing output"));
    QCOMPARE(QDir(m_pDir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".orvex-package")),
             QStringList());
}

void tst_savepackage::realSaveDialog_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("outputExists");

    QTest::newRow("suffix pkg") << "App.pkg"
                                << "App_Untitled.pkg"
                                << "Chosen.pkg" << false;
    // The input's suffix differs in case, and the proposal is then the input's own name, without
    // "_Untitled".
    QTest::newRow("suffix in capitals") << "App.PKG"
                                        << "App.PKG"
                                        << "Chosen.pkg" << false;
    QTest::newRow("typed without suffix") << "App.pkg"
                                          << "App_Untitled.pkg"
                                          << "Chosen" << false;
    // The dialog asks before it replaces the file the suffix leads to.
    QTest::newRow("typed without suffix, the package exists") << "App.pkg"
                                                              << "App_Untitled.pkg"
                                                              << "Chosen" << true;
}

// The save dialog itself: its proposal, its check box, and what it answers.
void tst_savepackage::realSaveDialog()
{
    QFETCH(QString, input);
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(bool, outputExists);

    const QString qsInput = m_pDir->filePath(input);
    QVERIFY(PackageFixture::BuildFlatPackage(qsInput, FixtureEdition::Editor) && signAsVendor(qsInput));
    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(qsInput));
    // The expected output is the same in each row: where "Chosen" is typed, the dialog has to add
    // the suffix.
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Chosen.pkg"));
    if (outputExists)
        QVERIFY(PackageFixture::WriteFile(qsOutput, "old package"));

    QString qsProposal;
    QString qsOptionLabel;
    QString qsQuestion;
    bool bOptionEnabled = false;
    // The save dialog itself is the behaviour here; the question about replacing a file
    // is Qt's own, and is answered with Yes.
    const CRealPrompts realPrompts;
    // Both callbacks are set up before the save. The question, when it comes, appears on top of
    // the file dialog while that is still open, during the key press of the other callback.
    CWhenShown question(CWhenShown::ModalOfType<QMessageBox>(), [&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        qsQuestion = pBox->text();
        pBox->button(QMessageBox::Yes)->click();
    });
    CWhenShown dialog(CWhenShown::ModalOfType<QFileDialog>(), [&](QWidget* pDialog) {
        // The object name is the one Qt gives to the name field of its own file dialog, so this
        // depends on the dialog not being the platform's native one.
        auto* pFileName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        qsProposal = pFileName->text();
        auto* pOption = pDialog->findChild<QCheckBox*>(QStringLiteral("cb_saveOption"));
        qsOptionLabel = pOption->text();
        bOptionEnabled = pOption->isEnabled();
        // Ticks the box, which is how a settings copy is requested here. The long result message
        // and ProfStore.xml below follow from this click.
        QTest::mouseClick(pOption, Qt::LeftButton);
        // Typed, as a user does: the name field has the focus.
        pFileName->setFocus();
        pFileName->setText(m_pDir->filePath(typed));
        QTest::keyClick(pFileName, Qt::Key_Return);
    });
    // One answer is enough: the real dialog has delivered the name and the choice about the copy,
    // which take two queue entries in the other tests.
    CPrompts::SetNextAnswer(0); // the result message
    const QVector<CPrompts::Message> messages = w.save();
    QVERIFY(dialog.Done());
    // The question about replacing a file must appear when Chosen.pkg exists and must not appear
    // otherwise.
    QCOMPARE(question.Done(), outputExists);

    QCOMPARE(qsProposal, proposed);
    QCOMPARE(qsQuestion.startsWith(QStringLiteral("Chosen.pkg already exists.")), outputExists);
    QCOMPARE(qsOptionLabel, QStringLiteral("Save config file for future modification"));
    QVERIFY(bOptionEnabled);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().qsText,
             WithFiles(kLongSuccess, {qsOutput, m_pDir->filePath(QStringLiteral("ProfStore.xml"))}));
    QVERIFY(QFileInfo(qsOutput).size() > 0);
    QVERIFY(QFileInfo::exists(m_pDir->filePath(QStringLiteral("ProfStore.xml"))));
}

// After a successful build the installer identities are offered; the package is
// replaced only by its verified signed copy, and the message says whether it is signed.
void tst_savepackage::signingAfterBuild_data()
{
    QTest::addColumn<bool>("bIdentities");
    QTest::addColumn<QString>("qsButton");
    QTest::addColumn<bool>("bSettingsCopy");
    QTest::addColumn<bool>("bFailingProductsign");
    QTest::addColumn<QString>("qsMessage");
    QTest::addColumn<bool>("bSigned");

    // Without an identity the signing step is passed over without a dialog. The button column is
    // empty, as nothing will be pressed.
    QTest::newRow("no identity: no dialog") << false << QString() << false << false << kShortSuccess << false;
    QTest::newRow("declined") << true << "btnDontSign" << false << false << kShortSuccess << false;
    QTest::newRow("declined, with a settings copy") << true << "btnDontSign" << true << false << kLongSuccess << false;
    QTest::newRow("signed") << true << "btnSign" << false << false
                            << "\nThe output package has been created and signed successfully." << true;
    QTest::newRow("signed, with a settings copy")
        << true << "btnSign" << true << false
        << "\nThe output package and configure file have been created successfully; the package is signed." << true;
    // The stub prints "productsign: error: refused", and the message quotes it without the
    // program's name. The build itself has succeeded, so the text must say that the package is
    // kept.
    QTest::newRow("productsign fails")
        << true << "btnSign" << false << true
        << "\nThe output package has been created, but it could not be signed: the package cannot be signed: "
           "error: refused. It is kept unsigned."
        << false;
}

void tst_savepackage::signingAfterBuild()
{
    QFETCH(bool, bIdentities);
    QFETCH(QString, qsButton);
    QFETCH(bool, bSettingsCopy);
    QFETCH(bool, bFailingProductsign);
    QFETCH(QString, qsMessage);
    QFETCH(bool, bSigned);
    if (bIdentities) {
        QVERIFY(m_identities.Install(QStringLiteral("installer.pem"), m_installer, {m_intermediate}));
        // Installed beside the valid identity so that the dialog has something to leave out and
        // has to say why.
        QVERIFY(m_identities.Install(QStringLiteral("expired.pem"), m_expired, {m_intermediate}));
        QVERIFY(m_identities.Trust(m_root));
    }
    if (bFailingProductsign) {
        const QString qsStub = m_pDir->filePath(QStringLiteral("productsign-stub"));
        QVERIFY(PackageFixture::WriteFile(qsStub, "#!/bin/sh\necho 'productsign: error: refused' >&2\nexit 1\n"));
        QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("ORVEX_TOOL_PRODUCTSIGN", QFile::encodeName(qsStub));
    }

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(bSettingsCopy ? 1 : 0);
    CPrompts::SetNextAnswer(0);

    QString qsTitle;
    QStringList qslOffered;
    QString qsSkipped;
    CWhenShown answer(CWhenShown::ModalOfType<dlg_sign>(), [&](QWidget* pDialog) {
        qsTitle = pDialog->windowTitle();
        const auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("cb_identity"));
        // The callback copies what it wants to check before it presses the button, because the
        // dialog closes with the click and its widgets must not be used after that.
        for (int i = 0; i < pCombo->count(); ++i)
            qslOffered << pCombo->itemText(i);
        qsSkipped = pDialog->findChild<QLabel*>(QStringLiteral("label_skipped"))->text();
        QTest::mouseClick(pDialog->findChild<QPushButton*>(qsButton), Qt::LeftButton);
    });
    const QVector<CPrompts::Message> messages = w.save();
    QCOMPARE(messages.size(), 1);
    QStringList qslFiles{qsOutput};
    if (bSettingsCopy)
        qslFiles << m_pDir->filePath(QStringLiteral("ProfStore.xml"));
    QCOMPARE(messages.first().qsText, WithFiles(qsMessage, qslFiles));
    // A package that could not be signed is reported as a warning although the output exists;
    // declining to sign is the user's choice and stays an information.
    QCOMPARE(messages.first().icon, bFailingProductsign ? QMessageBox::Warning : QMessageBox::Information);
    QVERIFY(w.window.isEnabled());
    QCOMPARE(answer.Done(), bIdentities);
    if (bIdentities) {
        QCOMPARE(qsTitle, QStringLiteral("Signing Package"));
        QCOMPARE(qslOffered, QStringList{QStringLiteral("Developer ID Installer: Example Org (ABCDE12345)")});
        QCOMPARE(qsSkipped, QStringLiteral("1 identity is not offered: \"Expired Installer\": certificate expired."));
    }

    // Signed or not, the output is a whole package; no staging folder stays beside it.
    PackageSignature signature;
    QString qsError;
    QVERIFY2(CPackageSigning::CheckSignature(qsOutput, &signature, &qsError), qPrintable(qsError));
    // A declined or failed signing must give no signature at all, and not one that fails to
    // verify.
    QCOMPARE(signature.status, bSigned ? PackageSignature::Status::Trusted : PackageSignature::Status::NoSignature);
    QVERIFY(expand(qsOutput, m_pDir->filePath(QStringLiteral("expanded"))));
    QCOMPARE(QDir(m_pDir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".orvex-package")),
             QStringList());
}

// The input's signature is checked again before a build: one that no longer verifies is
// refused, and for an unsigned or untrusted package the administrator is asked, once,
// whether to build from it; a package whose signature does not verify is not loaded.
void tst_savepackage::inputSignatureDecides_data()
{
    QTest::addColumn<QString>("qsInput");
    // 0 builds anyway and 1 cancels. -1 marks the rows in which the package is refused without a
    // choice; the message then has just to be acknowledged.
    QTest::addColumn<int>("nAnswer");
    QTest::addColumn<QString>("qsFirstMessage");
    QTest::addColumn<bool>("bBuilt");

    const QString qsUnsigned = QStringLiteral("The package \"Orvex Editor.pkg\" is not signed: nothing shows who "
                                              "made it or that it has not been changed. Build the customized package "
                                              "from it anyway?");
    QTest::newRow("unsigned, built anyway") << "unsigned" << 0 << qsUnsigned << true;
    QTest::newRow("unsigned, cancelled") << "unsigned" << 1 << qsUnsigned << false;
    QTest::newRow("signed, its root not trusted")
        << "untrusted" << 0
        << "The package \"Orvex Editor.pkg\" is signed by \"" + kVendor +
               "\", but its certificate chain does not end at a root this computer trusts. Build the customized "
               "package from it anyway?"
        << true;
    QTest::newRow("signature changed after loading")
        << "changed" << -1
        << "\nThe package \"Orvex Editor.pkg\" is refused: its signature does not verify (the RSA signature does not "
           "verify). A package whose signature does not verify may have been changed since it was signed; it is not "
           "customized."
        << false;
    QTest::newRow("signature that does not verify, when loaded")
        << "broken" << -1
        << "\nThe package \"Orvex Editor.pkg\" is refused: its signature does not verify (a certificate of the "
           "signature is malformed). A package whose signature does not verify may have been changed since it was "
           "signed; it is not customized."
        << false;
}

void tst_savepackage::inputSignatureDecides()
{
    QFETCH(QString, qsInput);
    QFETCH(int, nAnswer);
    QFETCH(QString, qsFirstMessage);
    QFETCH(bool, bBuilt);
    if (qsInput == QLatin1String("unsigned")) {
        // Overwrites the signed package from init() with one that was not signed.
        QVERIFY(PackageFixture::BuildFlatPackage(m_qsInput, FixtureEdition::Editor));
    } else if (qsInput == QLatin1String("broken")) {
        PackageFixture::XarOptions broken;
        broken.bBrokenSignature = true;
        QVERIFY(PackageFixture::WriteFile(
            m_qsInput, PackageFixture::XarArchive(PackageFixture::FlatTree(FixtureEdition::Editor), broken)));
    } else if (qsInput == QLatin1String("untrusted")) {
        // Takes the root out of the trusted ones. The package keeps its signature, which still
        // verifies but no longer leads to a trusted root.
        QVERIFY(m_identities.Clear());
    }

    PackageWindow w(true);
    if (qsInput == QLatin1String("broken")) {
        CPrompts::SetNextAnswer(0);
        QVERIFY(!w.window.on_fileloaded(m_qsInput));
        const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().qsText, qsFirstMessage);
        QVERIFY(!w.button(QStringLiteral("tb_save"))->isEnabled());
        return;
    }
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    if (qsInput == QLatin1String("changed")) {
        CXarReader reader;
        QVERIFY(reader.Open(m_qsInput));
        QByteArray baPackage = ReadAll(m_qsInput);
        // The heap is the last part of the archive, so file size minus heap size is where it
        // starts; adding the signature's offset and 9 gives its tenth byte. With a size of 10,000,
        // a heap of 9,000 and an offset of 20 this is 1000 + 20 + 9 = 1029.
        const int nAt =
            int(baPackage.size() - qint64(reader.HeapSize()) + qint64(reader.Signatures().first().nOffset) + 9);
        // Exclusive-or with 0x10 flips one bit, so the byte changes whatever it was. The length
        // and the table of contents stay the same, and the signature is the one thing that no
        // longer verifies.
        baPackage[nAt] = char(baPackage.at(nAt) ^ 0x10);
        QVERIFY(PackageFixture::WriteFile(m_qsInput, baPackage));
    }

    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(nAnswer >= 0 ? nAnswer : 0); // the question, or the refusal's OK
    CPrompts::SetNextAnswer(0);                          // the settings copy
    CPrompts::SetNextAnswer(0);                          // the result message
    // A build gives two messages, the question and the result; a refusal or a cancelled question
    // gives one. Waiting for the expected number keeps the refused rows from running into the time
    // limit.
    const QVector<CPrompts::Message> messages = w.saveShowing(bBuilt ? 2 : 1);
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first().qsText, qsFirstMessage);
    QCOMPARE(messages.size(), bBuilt ? 2 : 1);
    QCOMPARE(QFileInfo::exists(qsOutput), bBuilt);
    QVERIFY(w.window.isEnabled());
    if (!bBuilt)
        return;
    QCOMPARE(messages.last().qsText, WithFiles(kShortSuccess, {qsOutput}));

    // Asked once: the next build from the same package goes ahead.
    CPrompts::ClearTestState();
    CPrompts::SetNextFileName(m_pDir->filePath(QStringLiteral("Again.pkg")));
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);
    QCOMPARE(w.saveResult(), WithFiles(kShortSuccess, {m_pDir->filePath(QStringLiteral("Again.pkg"))}));
}

// The status line at the bottom of the window names the edition and mode, and then the
// package loaded last: its file, version and signature.
void tst_savepackage::statusLineNamesPackage()
{
    // A separate window without a package shows the first part of the line for the reader; it also
    // shows that the text is set before anything is loaded.
    PackageWindow reader(false);
    QCOMPARE(reader.status(), QStringLiteral("Orvex PDF Reader  \u00B7  package mode  \u00B7  no package loaded"));

    PackageWindow w(true);
    // Position and width are known once the window has been laid out, so it is shown and waited
    // for before the geometry is compared.
    w.window.resize(1440, 730);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(w.status(), QStringLiteral("Orvex PDF Editor  \u00B7  package mode  \u00B7  no package loaded"));
    const QWidget* pStatus = w.window.findChild<QWidget*>(QStringLiteral("widget_status"));
    // Maps the lower edge of the status bar into window coordinates: it must meet the window's
    // bottom, and the next line requires the full width.
    QCOMPARE(pStatus->mapTo(&w.window, QPoint(0, pStatus->height())).y(), w.window.height());
    QCOMPARE(pStatus->width(), w.window.width());

    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QCOMPARE(w.status(), QStringLiteral("Orvex PDF Editor  \u00B7  package mode  \u00B7  Orvex Editor.pkg  \u00B7  "
                                        "version 2025.3.0.18450  \u00B7  signed by ") +
                             kVendor + QStringLiteral(", trusted"));

    // Re-opening updates it: an unsigned package of another version.
    PackageFixture::PackageOptions options;
    // The version in the status line comes from the text of the postinstall script, so replacing
    // it there is enough to get a package of another version.
    options.baPostinstall =
        PackageFixture::DefaultPostinstall(FixtureEdition::Editor).replace("2025.3.0.18450", "2026.1.0.1");
    // The markup in the file name must appear literally in the status line; the label's text
    // format is checked for the same reason.
    const QString qsOther = m_pDir->filePath(QStringLiteral("Other <b>Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(qsOther, FixtureEdition::Editor, options));
    QVERIFY(w.window.on_fileloaded(qsOther));
    QCOMPARE(w.status(), QStringLiteral("Orvex PDF Editor  \u00B7  package mode  \u00B7  Other <b>Editor.pkg  "
                                        "\u00B7  version 2026.1.0.1  \u00B7  unsigned"));
    QCOMPARE(w.window.findChild<QLabel*>(QStringLiteral("label_status"))->textFormat(), Qt::PlainText);
    // Without its root among the trusted ones, the first package is signed but not trusted.
    QVERIFY(m_identities.Clear());
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    QVERIFY2(w.status().endsWith(QStringLiteral("signed by %1, not trusted").arg(kVendor)), qPrintable(w.status()));
}

// The signing dialog offers "Add a secure time stamp" with the authority's URL, as the
// user's settings keep them; the box is off until the field holds an authority's URL.
// Signing keeps the choice, and the package gets the time stamp, or stays unsigned
// with the reason when the authority refuses.
void tst_savepackage::signingWithTimestamp_data()
{
    // "URL/" at the start of a value stands for the address of the test's authority, which is
    // known only at run time; the test fills it in.
    QTest::addColumn<QString>("qsSavedUrl");
    QTest::addColumn<bool>("bSavedOn");
    QTest::addColumn<QString>("qsTypedUrl");
    QTest::addColumn<bool>("bShownOn");
    QTest::addColumn<bool>("bSignOn");
    QTest::addColumn<QString>("qsMessage");
    QTest::addColumn<bool>("bTimestamp");

    const QString qsSigned = QStringLiteral("\nThe output package has been created and signed successfully.");
    QTest::newRow("nothing kept: off, URL typed, turned on")
        << QString() << false << "URL/good" << false << true << qsSigned << true;
    QTest::newRow("kept and on") << "URL/good" << true << QString() << true << true << qsSigned << true;
    QTest::newRow("kept, turned off") << "URL/good" << true << QString() << true << false << qsSigned << false;
    // The address is kept in the settings but is no authority's URL, so the box must be off and
    // disabled although the saved choice was on.
    QTest::newRow("kept URL no authority's: off")
        << "ftp://tsa.example/" << true << QString() << false << false << qsSigned << false;
    // The reason after this text comes from the exchange with the authority, so the row gives just
    // the beginning of the message.
    QTest::newRow("authority refuses")
        << "URL/sha1-only" << true << QString() << true << true
        << "\nThe output package has been created, but it could not be signed: the package cannot be signed: " << false;
}

void tst_savepackage::signingWithTimestamp()
{
    QFETCH(QString, qsSavedUrl);
    QFETCH(bool, bSavedOn);
    QFETCH(QString, qsTypedUrl);
    QFETCH(bool, bShownOn);
    QFETCH(bool, bSignOn);
    QFETCH(QString, qsMessage);
    QFETCH(bool, bTimestamp);
    // The part after the base selects how the authority answers: "URL/good" becomes the base
    // address followed by "good", and "URL/sha1-only" leads to the refusal.
    const QString qsBase = m_authority.Url(QString());
    qsSavedUrl.replace(QStringLiteral("URL/"), qsBase);
    qsTypedUrl.replace(QStringLiteral("URL/"), qsBase);
    QVERIFY(m_identities.Install(QStringLiteral("installer.pem"), m_installer, {m_intermediate}));
    QVERIFY(m_identities.Trust(m_root));
    // The time stamp is signed under a root of its own, separate from the installer's, and this
    // root has to be trusted as well for the result to count as trusted.
    QVERIFY(m_identities.Trust(m_authority.Root()));
    {
        // The block ends the life of the settings object before the window is made; its destructor
        // writes the values out, so the dialog reads the prepared state.
        QSettings settings(QStringLiteral("Orvex"), QStringLiteral("Orvex Customization Tool"));
        settings.setValue(QStringLiteral("TimestampAuthorityURL"), qsSavedUrl);
        settings.setValue(QStringLiteral("AddTimestamp"), bSavedOn);
    }

    PackageWindow w(true);
    QVERIFY(w.window.on_fileloaded(m_qsInput));
    const QString qsOutput = m_pDir->filePath(QStringLiteral("Custom.pkg"));
    CPrompts::SetNextFileName(qsOutput);
    CPrompts::SetNextAnswer(0);
    CPrompts::SetNextAnswer(0);

    bool bShownEnabled = false;
    bool bShown = false;
    QString qsShownUrl;
    CWhenShown answer(CWhenShown::ModalOfType<dlg_sign>(), [&](QWidget* pDialog) {
        auto* pBox = pDialog->findChild<QCheckBox*>(QStringLiteral("cb_timestamp"));
        auto* pUrl = pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_timestampUrl"));
        // The state is recorded before the callback types or clicks, because both change it: a
        // valid address enables the box.
        bShownEnabled = pBox->isEnabled() && pBox->isVisible();
        bShown = pBox->isChecked();
        qsShownUrl = pUrl->text();
        // An empty column means that the kept address is used as it is. Otherwise the text is
        // typed key by key, as the box has to become available through the field's own changes.
        if (!qsTypedUrl.isEmpty()) {
            pUrl->clear();
            QTest::keyClicks(pUrl, qsTypedUrl);
        }
        // Clicks only when the state differs from the wanted one. The point lies near the left
        // edge, where the indicator is; the middle of a wide check box may lie beside its text,
        // where a click has no effect.
        if (pBox->isChecked() != bSignOn)
            QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, pBox->height() / 2));
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnSign")), Qt::LeftButton);
    });
    const QVector<CPrompts::Message> messages = w.save();
    QVERIFY(answer.Done());
    QCOMPARE(qsShownUrl, qsSavedUrl);
    QCOMPARE(bShown, bShownOn);
    QCOMPARE(bShownEnabled, PackageTimestamp::IsAuthorityUrl(qsSavedUrl));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().qsText.startsWith(qsMessage), qPrintable(messages.first().qsText));

    PackageSignature signature;
    QString qsError;
    QVERIFY2(CPackageSigning::CheckSignature(qsOutput, &signature, &qsError), qPrintable(qsError));
    // The expected status is read off the expected message: the rows that report success must have
    // a trusted signature, and the refused one must have none.
    QCOMPARE(signature.status, qsMessage.contains(QStringLiteral("signed successfully"))
                                   ? PackageSignature::Status::Trusted
                                   : PackageSignature::Status::NoSignature);
    // A signature without a time stamp is valid too, so the stamp is checked apart from the
    // status, once by its time and once by the authority named in the token.
    QCOMPARE(!signature.qsTimestamp.isEmpty(), bTimestamp);
    QCOMPARE(signature.qsTokenAuthority.isEmpty(), !bTimestamp);

    // The choice is kept as it was signed with.
    const QSettings settings(QStringLiteral("Orvex"), QStringLiteral("Orvex Customization Tool"));
    // The typed address replaces the kept one. The row in which the authority refuses expects the
    // same, so the choice is stored even when no signature results.
    QCOMPARE(settings.value(QStringLiteral("TimestampAuthorityURL")).toString(),
             qsTypedUrl.isEmpty() ? qsSavedUrl : qsTypedUrl);
    QCOMPARE(settings.value(QStringLiteral("AddTimestamp")).toBool(), bSignOn);
}

// Starts a QApplication, which the windows and dialogs need, unlike a test that works without
// widgets.
QTEST_MAIN(tst_savepackage)
#include "tst_savepackage.moc"
