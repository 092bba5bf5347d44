/*
 * Drives the selection dialog, start-up and the main window as a user would, and checks what they
 * show. RunStartUp, a save and an open menu block in their own event loops, so a CWhenShown hook
 * is set up beforehand and acts once the dialog, menu or window appears. The tests share state
 * within the process: the types in CCommon, the loaded settings, the queued prompt answers and the
 * captured warnings. Slot order matters, because typesBeforeWindow needs a process without a main
 * window so far and webEngineOnlyForHelp loads a library that stays mapped.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "app/StartUp.h"
#include "app/dlg_select_app_type.h"
#include "common/CCommon.h"
#include "common/CTabWidget.h"
#include "common/GetWidgetProperty.h"
#include "common/ICutsomizationHandler.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/CSwitchCheckBox.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "platform/ResourceFolders.h"
#include "profile/CProfileGenerator.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "support/ModalDialogs.h"
#include "support/PackageFixture.h"
#include "support/TestSupport.h"
#include "webview/HelpViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// A page whose answers the test chooses.
class FakeHandler : public ICutsomizationHandler
{
public:
    // The default flags describe a page open to both editions and both modes, so tests that are
    // not about refusals can pass the id alone.
    FakeHandler(int nId, bool bEditorOnly = false, bool bProfileSupported = true)
        : m_nId(nId)
        , m_bEditorOnly(bEditorOnly)
        , m_bProfileSupported(bProfileSupported)
    {}

    // The id decides whether a page has a place in the window: initTabWidgetsOnce sees ids 3 and 4
    // placed and id 9 left out. A second page with the same id is refused.
    int GetTabId() override { return m_nId; }
    // The window uses this name as the object name of the category button, which is how button()
    // finds "fake2" for id 2.
    QString GetTabName() override { return QStringLiteral("fake%1").arg(m_nId); }
    QString GetTabTitle() const override { return QStringLiteral("Fake %1").arg(m_nId); }
    QString GetTabTooltip() const override { return QStringLiteral("Tip %1").arg(m_nId); }
    QString GetTabIcon() override { return QString(); }
    bool IsEditorOnly() override { return m_bEditorOnly; }
    bool IsProfileSupported() override { return m_bProfileSupported; }
    bool ImportProperty(QWidget*, const EditorXmlData*) override
    {
        // Counting the calls is how a test tells a repeated import from one that was skipped.
        ++m_nImports;
        return true;
    }
    void OnError(const QString&) override {}
    // Makes the page on the first call with create set and returns the same one afterwards. With
    // create false it just reports, so a test can ask whether a page exists without causing one.
    QWidget* GetWidget(bool create) override
    {
        if (!m_pWidget && create)
            m_pWidget = new CTabWidget();
        return m_pWidget;
    }
    QString GetInfoName() override { return QString(); }
    void OnBeforeSave() override {}

    // Public so that tests can read it directly through the pointer they keep after registering
    // the page.
    int m_nImports = 0;

private:
    int m_nId;
    bool m_bEditorOnly;
    bool m_bProfileSupported;
    // The window takes over the widget, while the handler may outlive the window. QPointer turns
    // null when the widget is deleted, so GetWidget() does not return a dangling pointer.
    QPointer<QWidget> m_pWidget;
};

// Registers the four real pages in a fixed order, which becomes the order of the buttons. The
// results are ignored on purpose of use in both modes: in profile mode Installation Options gets
// no button and the other three remain.
void registerStartUpPages(DlgCustomizationTool_v2& window, bool bIsEditor)
{
    window.Register(std::make_shared<CHandler_InstallOption>(bIsEditor));
    window.Register(std::make_shared<CHandler_Preference>(bIsEditor));
    window.Register(std::make_shared<CHandler_RibbonSet>(bIsEditor));
    window.Register(std::make_shared<CHandler_Plugins>(bIsEditor));
}

// Object names of the category buttons, top to bottom.
QStringList categoryButtons(const DlgCustomizationTool_v2& window)
{
    auto* pLayout = window.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_category"));
    QStringList names;
    for (int i = 0; i < pLayout->count(); ++i) {
        // The layout also holds the stretch at its end, which is an item without a widget and is
        // left out of the names.
        if (QWidget* pWidget = pLayout->itemAt(i)->widget())
            names << pWidget->objectName();
    }
    return names;
}

// Searches the whole window, below nested layouts and frames too. A missing button gives null,
// which registerRefusals uses as proof that a page was refused.
QToolButton* button(const QWidget& window, const QString& qsName)
{
    return window.findChild<QToolButton*>(qsName);
}

// The main window once start-up has shown it.
QWidget* shownMainWindow()
{
    // Serves as a finder for CWhenShown: null means that the window is not there yet. The
    // visibility test matters because a window is a top-level widget from its construction on,
    // before it is shown.
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        auto* pWindow = qobject_cast<DlgCustomizationTool_v2*>(pTop);
        if (pWindow && pWindow->isVisible())
            return pWindow;
    }
    return nullptr;
}

// Records what the menu offered at the moment it was open, since the enabled state may change once
// the chosen action has run.
struct MenuChoice
{
    // Object names of the menu's actions, and which of them were enabled.
    QStringList qslActions;
    // The order follows the menu, so comparing this list with qslActions tells whether everything
    // was enabled.
    QStringList qslEnabled;
    bool bChosen = false;
};

// Clicks the Open button and, in the menu it pops up, the action named qsAction, as a
// user does; what the menu offered is returned.
MenuChoice ChooseFromOpenMenu(QToolButton* pOpen, const QString& qsAction)
{
    // Declared before the hook that refers to it, so it is destroyed after the hook and the
    // reference stays valid.
    MenuChoice choice;
    // Set up before the click on the button, because that click does not return while the menu is
    // open.
    CWhenShown click([]() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                     [&choice, qsAction](QWidget* pPopup) {
                         auto* pMenu = qobject_cast<QMenu*>(pPopup);
                         for (QAction* pAction : pMenu->actions()) {
                             choice.qslActions << pAction->objectName();
                             if (pAction->isEnabled())
                                 choice.qslEnabled << pAction->objectName();
                         }
                         QAction* pChosen = pMenu->findChild<QAction*>(qsAction);
                         // A missing or disabled action closes the menu. Otherwise its event loop
                         // would keep running and the click that opened it would not return.
                         // bChosen then stays false.
                         if (!pChosen || !pChosen->isEnabled()) {
                             pMenu->close();
                             return;
                         }
                         choice.bChosen = true;
                         // A real click at the action's place in the menu, so the menu closes and
                         // triggers the action as it does for a user.
                         QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier,
                                           pMenu->actionGeometry(pChosen).center());
                     });
    // The menu's own event loop runs inside the click; a menu that does not come is
    // waited for a bounded time.
    QTest::mouseClick(pOpen, Qt::LeftButton);
    // At most 1000 rounds of 10 ms, so about 10 seconds. The hook's own time limit can end the
    // wait sooner.
    for (int i = 0; i < 1000 && !click.Done() && !click.TimedOut(); ++i)
        QTest::qWait(10);
    return choice;
}

// "Unknown property" warnings of the style-sheet parser that reach the handler behind
// the tool's message filter.
QStringList& unknownPropertyWarnings()
{
    // One list for the whole process. A test that compares it has to clear it first.
    static QStringList warnings;
    return warnings;
}

// Holds the handler that was active before initTestCase. It is null until then, so the capture
// function may not run before this is set.
QtMessageHandler g_defaultHandler = nullptr;

void captureUnknownProperties(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    // Notes the message and still passes it on below, so that captured warnings also appear in the
    // output.
    if (qsMessage.startsWith(QLatin1String("Unknown property")))
        unknownPropertyWarnings().append(qsMessage);
    g_defaultHandler(type, context, qsMessage);
}

// The libraries mapped into this process whose file names contain qsPart.
QStringList mappedLibraries(const QString& qsPart)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A list with an error text is returned and not an empty one, because callers take an empty
    // list to mean that no library is loaded.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps cannot be read")};
    QStringList qslLibraries;
    // The whole file is read in one go and then split, since files under /proc report a size of 0
    // and cannot be judged by it.
    for (const QByteArray& baLine : maps.readAll().split('\n')) {
        const QString qsPath = QString::fromLocal8Bit(baLine.mid(baLine.indexOf('/')));
        // Lines without a slash are memory that belongs to no file. A library is mapped in several
        // pieces, each with its own line, so repeated paths are skipped. The text is looked for in
        // the whole path, folders included.
        if (baLine.contains('/') && qsPath.contains(qsPart) && !qslLibraries.contains(qsPath))
            qslLibraries << qsPath;
    }
    return qslLibraries;
}

} // namespace

// Qt Test runs the slots in the order in which they are declared here, so moving a declaration
// changes the order of the tests. A new test that makes a main window has to stand below
// typesBeforeWindow.
class tst_mainwindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typesBeforeWindow();
    void selectionDialog_data();
    void selectionDialog();
    void selectionDialogReturnAcceptsFirst();
    void startUpCancelExitsWithoutWindow();
    void startUp_data();
    void startUp();
    void startUpFindsTranslationBesideProgram();
    void registerRefusals_data();
    void registerRefusals();
    void categoryOrder_data();
    void categoryOrder();
    void packageModeBeforePackage();
    void profileModeAfterFirstShow();
    void saveDisabledDuringItsCall();
    void initTabWidgetsOnce();
    void categoryToolTip();
    void widgetProperty_data();
    void widgetProperty();
    void defaultGetPropertyNeverCreates();
    void reLayout_data();
    void reLayout();
    void reLayoutWithoutLayout();
    void ownMarkerWarningFiltered_data();
    void ownMarkerWarningFiltered();
    void escapeKeepsWindowOpen();
    void desktopIdentity();
    void aboutButtonHoverEndsWithMenu_data();
    void aboutButtonHoverEndsWithMenu();
    void openMenuReachesEveryImport_data();
    void openMenuReachesEveryImport();
    void pageTitlesLineUp();
    void captionsExplainTheMarks_data();
    void captionsExplainTheMarks();
    // Last: it loads the web view library, which stays loaded.
    void webEngineOnlyForHelp();
};

void tst_mainwindow::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QStandardPaths::setTestModeEnabled(true);
    // The tool's filter goes in front of the capture, as start-up puts it in front of
    // the default handler.
    g_defaultHandler = qInstallMessageHandler(captureUnknownProperties);
    InstallMessageFilter();
}

// Must run before any window is made: the types are recorded by its constructor.
void tst_mainwindow::typesBeforeWindow()
{
    // Both values are shared by the whole process, so this can be observed once, ahead of the
    // first window.
    QCOMPARE(int(CCommon::GetZRKConfigType()), 0);
    QCOMPARE(int(CCommon::GetZRKAppType()), 0);
}

void tst_mainwindow::selectionDialog_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<int>("configType");
    QTest::addColumn<int>("appType");

    // The place in the list carries both choices: entries 0 and 2 are the editor, 1 and 3 the
    // reader, while 0 and 1 make a package and 2 and 3 a profile.
    QTest::newRow("editor package") << 0 << true << int(CONFIGTYPE_PACKAGE) << int(APPTYPE_EDITOR);
    QTest::newRow("reader package") << 1 << false << int(CONFIGTYPE_PACKAGE) << int(APPTYPE_READER);
    QTest::newRow("editor profile") << 2 << true << int(CONFIGTYPE_PROFILE) << int(APPTYPE_EDITOR);
    QTest::newRow("reader profile") << 3 << false << int(CONFIGTYPE_PROFILE) << int(APPTYPE_READER);
}

void tst_mainwindow::selectionDialog()
{
    QFETCH(int, index);
    QFETCH(bool, isEditor);
    QFETCH(int, configType);
    QFETCH(int, appType);

    dlg_select_app_type dialog;
    auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("comboBox"));
    QCOMPARE(pCombo->count(), 4);
    pCombo->setCurrentIndex(index);
    // The dialog is not shown here. The click is delivered to the button all the same, and
    // accepting sets the result that is read below.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_OK")), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.IsEditor(), isEditor);
    QCOMPARE(int(dialog.ConfigType()), configType);

    // Constructing the window is enough to publish the types through CCommon; it is neither filled
    // nor shown.
    DlgCustomizationTool_v2 window(dialog.IsEditor(), dialog.ConfigType());
    QCOMPARE(int(CCommon::GetZRKConfigType()), configType);
    QCOMPARE(int(CCommon::GetZRKAppType()), appType);
}

void tst_mainwindow::selectionDialogReturnAcceptsFirst()
{
    dlg_select_app_type dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Some platforms give a test window no keyboard focus. The key then goes to the dialog itself,
    // which passes Return to its default button.
    QWidget* pFocus = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
    QTest::keyClick(pFocus, Qt::Key_Return);

    // Accepted is 1 and a dialog that was not closed has result 0, so a key that went nowhere
    // fails here.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.IsEditor());
    QCOMPARE(dialog.ConfigType(), CONFIGTYPE_PACKAGE);
}

void tst_mainwindow::startUpCancelExitsWithoutWindow()
{
    bool bMainWindowSeen = false;
    // Has to exist before RunStartUp is called, which blocks in the selection dialog until this
    // hook presses Cancel. While the dialog is up, it also looks for a main window that was made
    // too early, even a hidden one.
    CWhenShown cancel(CWhenShown::ActiveModal, [&bMainWindowSeen](QWidget* pModal) {
        QVERIFY(qobject_cast<dlg_select_app_type*>(pModal));
        for (QWidget* pTop : QApplication::topLevelWidgets())
            bMainWindowSeen |= qobject_cast<DlgCustomizationTool_v2*>(pTop) != nullptr;
        QTest::mouseClick(pModal->findChild<QPushButton*>(QStringLiteral("pushButton_Cancel")), Qt::LeftButton);
    });

    // Cancelling gives 1, while a main window that was used and closed gives 0, as in startUp.
    QCOMPARE(RunStartUp(*qApp), 1);
    QVERIFY(cancel.Done());
    // Message boxes have empty titles; windows show this name for them.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Orvex Customization Tool"));
    // Looks at the time of the dialog; the loop below then covers the time after RunStartUp has
    // returned.
    QVERIFY(!bMainWindowSeen);
    for (QWidget* pTop : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<DlgCustomizationTool_v2*>(pTop));
}

void tst_mainwindow::startUp_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("configType");
    QTest::addColumn<int>("appType");

    QTest::newRow("editor package") << 0
                                    << QStringList({"Installation Options", "Preferences", "Ribbon Set", "Plugins"})
                                    << int(CONFIGTYPE_PACKAGE) << int(APPTYPE_EDITOR);
    QTest::newRow("reader profile") << 3 << QStringList({"Preferences", "Ribbon Set", "Plugins"})
                                    << int(CONFIGTYPE_PROFILE) << int(APPTYPE_READER);
}

// Start-up gives the dialogs the tool's look, registers the pages of the mode (in
// package mode Installation Options first) and shows the selection in the language of
// the translation beside the program: none in the build tree, where the catalogue is
// the English one; the one startUpFindsTranslationBesideProgram puts there, which it
// names in ORVEX_TEST_EXPECTED_OK.
void tst_mainwindow::startUp()
{
    QFETCH(int, index);
    QFETCH(QStringList, buttons);
    QFETCH(int, configType);
    QFETCH(int, appType);

    // Cleared first, so that the style sheet found at the end comes from this start-up and not
    // from an earlier row or test.
    qApp->setStyleSheet(QString());
    QString qsOk;
    QStringList buttonsSeen;
    // The first of two hooks: it picks the entry, notes the button's text while the dialog still
    // exists, and accepts. That lets start-up go on to the main window, where the second hook
    // takes over.
    CWhenShown choose(CWhenShown::ActiveModal, [index, &qsOk](QWidget* pModal) {
        auto* pOk = pModal->findChild<QPushButton*>(QStringLiteral("pushButton_OK"));
        qsOk = pOk->text();
        pModal->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(index);
        QTest::mouseClick(pOk, Qt::LeftButton);
    });
    // Reads the buttons before closing, as the window is gone once RunStartUp returns. Closing it
    // is also what lets the call return.
    CWhenShown look(shownMainWindow, [&buttonsSeen](QWidget* pWindow) {
        buttonsSeen = categoryButtons(*qobject_cast<DlgCustomizationTool_v2*>(pWindow));
        pWindow->close();
    });

    QCOMPARE(RunStartUp(*qApp), 0);
    QVERIFY(choose.Done());
    QVERIFY(look.Done());
    // The profile row has three names and not four, because Installation Options has no place in
    // profile mode.
    QCOMPARE(buttonsSeen, buttons);
    QCOMPARE(int(CCommon::GetZRKConfigType()), configType);
    QCOMPARE(int(CCommon::GetZRKAppType()), appType);
    QFile styleSheet(QStringLiteral(":/style/dialogs.qss"));
    QVERIFY(styleSheet.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY(qApp->styleSheet().contains(QString::fromUtf8(styleSheet.readAll())));
    // Without the variable the text must be the English one. The child started by
    // startUpFindsTranslationBesideProgram sets it to the text of its own catalogue.
    QCOMPARE(qsOk, qEnvironmentVariable("ORVEX_TEST_EXPECTED_OK", QStringLiteral("OK")));
}

// The tool looks for its translation beside the program: this test, in a program tree of
// its own with a German translation of the selection's OK button, starts up in German.
void tst_mainwindow::startUpFindsTranslationBesideProgram()
{
    QTemporaryDir tree;
    // The program gets a folder of its own with Resources beside it. A symbolic link would not do,
    // since Qt resolves the program's path to the real file, and the search would end up in the
    // build tree again.
    const QString qsProgram = tree.filePath(QStringLiteral("bin/tst_mainwindow"));
    const QString qsTranslations = tree.filePath(QStringLiteral("Resources/translations"));
    QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("bin"))) && QDir().mkpath(qsTranslations));
    // A second name is enough where the file system allows it; a copy elsewhere.
    QVERIFY(::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                   QFile::encodeName(qsProgram).constData()) == 0 ||
            QFile::copy(QCoreApplication::applicationFilePath(), qsProgram));
    // The brackets make the text differ from the English "OK" and from a usual German one, so it
    // can have come from this catalogue alone.
    const QString qsOk = QStringLiteral("\u27E6OK\u27E7");
    const QString qsTs = tree.filePath(QStringLiteral("de.ts"));
    // A minimal source catalogue. The context has to be the class name of the dialog and the
    // source its exact text, or the lookup finds no translation.
    QVERIFY(WriteAll(qsTs, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                          "<TS version=\"2.1\" language=\"de\"><context>"
                                          "<name>dlg_select_app_type</name><message><source>OK</source>"
                                          "<translation>%1</translation></message></context></TS>\n")
                               .arg(qsOk)
                               .toUtf8()));
    // Qt loads the compiled form, so the source is turned into a .qm file first. The language code
    // at the end of the file name matches the one the child runs in.
    const CommandResult lrelease = RunCaptured(QStringLiteral(ORVEX_LRELEASE),
                                               {QStringLiteral("-silent"), qsTs, QStringLiteral("-qm"),
                                                qsTranslations + QStringLiteral("/orvex-customization-tool_de.qm")});
    QVERIFY2(lrelease.bSuccess, lrelease.baStdErr.constData());

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    // A copy of the present environment, so the child keeps the display settings and differs in
    // the two variables set below.
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    options.environment.insert(QStringLiteral("ORVEX_TEST_EXPECTED_OK"), qsOk);
    // Function and row name joined by a colon run that single row. The child does not reach this
    // test again, so it starts no further process.
    const CommandResult child = RunBounded(qsProgram, {QStringLiteral("startUp:editor package")}, options);
    QVERIFY2(child.bSuccess, (child.baStdOut + child.baStdErr).constData());
    // The exit code says that nothing failed; this line of the child's output shows that the
    // intended row did run.
    QVERIFY2(child.baStdOut.contains("PASS   : tst_mainwindow::startUp(editor package)"), child.baStdOut.constData());
}

void tst_mainwindow::registerRefusals_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<int>("configType");
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("profileSupported");
    QTest::addColumn<bool>("accepted");

    // Two rules, each with a row that breaks it and a row that shows its limit: an editor-only
    // page is refused in the reader but not in the editor, and a page without profile support is
    // refused in profile mode but not in package mode.
    QTest::newRow("editor-only in reader") << false << int(CONFIGTYPE_PACKAGE) << true << true << false;
    QTest::newRow("editor-only in editor") << true << int(CONFIGTYPE_PACKAGE) << true << true << true;
    QTest::newRow("no profile support in profile mode") << true << int(CONFIGTYPE_PROFILE) << false << false << false;
    QTest::newRow("no profile support in package mode") << true << int(CONFIGTYPE_PACKAGE) << false << false << true;
}

void tst_mainwindow::registerRefusals()
{
    QFETCH(bool, isEditor);
    QFETCH(int, configType);
    QFETCH(bool, editorOnly);
    QFETCH(bool, profileSupported);
    QFETCH(bool, accepted);

    DlgCustomizationTool_v2 window(isEditor, ZRK_CONFIGTYPE(configType));
    // A null handler is turned down with false and must not be dereferenced.
    QVERIFY(!window.Register(nullptr));
    QCOMPARE(window.Register(std::make_shared<FakeHandler>(2, editorOnly, profileSupported)), accepted);
    // The return value and the window must agree: a refused page may not leave a button behind.
    QCOMPARE(button(window, QStringLiteral("fake2")) != nullptr, accepted);

    // The first page of an id stays; the second gets no button.
    auto first = std::make_shared<FakeHandler>(7);
    QVERIFY(window.Register(first));
    QVERIFY(!window.Register(std::make_shared<FakeHandler>(7)));
    // Both handlers use the name "fake7", so a second button would show up as a list of two.
    QCOMPARE(window.findChildren<QToolButton*>(QStringLiteral("fake7")).size(), 1);
}

void tst_mainwindow::categoryOrder_data()
{
    QTest::addColumn<int>("configType");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("package") << int(CONFIGTYPE_PACKAGE)
                             << QStringList({"Installation Options", "Preferences", "Ribbon Set", "Plugins"});
    QTest::newRow("profile") << int(CONFIGTYPE_PROFILE) << QStringList({"Preferences", "Ribbon Set", "Plugins"});
}

void tst_mainwindow::categoryOrder()
{
    QFETCH(int, configType);
    QFETCH(QStringList, buttons);

    // Uses the reader edition, which shows that none of the pages listed here is reserved for the
    // editor.
    DlgCustomizationTool_v2 window(false, ZRK_CONFIGTYPE(configType));
    registerStartUpPages(window, false);
    QCOMPARE(categoryButtons(window), buttons);

    // The stretch stays last, below every button.
    auto* pLayout = window.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_category"));
    // New buttons have to be inserted before the stretch. One appended behind it would sit at the
    // bottom of the column, away from the others.
    QVERIFY(pLayout->itemAt(pLayout->count() - 1)->spacerItem());
}

void tst_mainwindow::packageModeBeforePackage()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    registerStartUpPages(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Until a package is loaded there is nothing to edit or save, so opening one is the single
    // step the window offers here.
    QVERIFY(button(window, QStringLiteral("tb_open"))->isEnabled());
    QVERIFY(!button(window, QStringLiteral("tb_save"))->isEnabled());
    for (const QString& qsName : categoryButtons(window))
        QVERIFY2(!button(window, qsName)->isEnabled(), qPrintable(qsName));
}

void tst_mainwindow::profileModeAfterFirstShow()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    registerStartUpPages(window, true);
    auto* pStack = window.findChild<QStackedLayout*>();
    // Remembered before the window is shown, so that the check below can tell whether showing it
    // changed the page.
    QWidget* pStartPage = pStack->currentWidget();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QToolButton* pPreferences = button(window, QStringLiteral("Preferences"));
    QVERIFY(pPreferences->isEnabled());
    // The Preferences button is already checked although the start page is still the one on view:
    // the first show prepares the pages without leaving the start page.
    QVERIFY(pPreferences->isChecked());
    QVERIFY(button(window, QStringLiteral("tb_save"))->isEnabled());
    QCOMPARE(pStack->currentWidget(), pStartPage);
    // The start page plus Preferences, Ribbon Set and Plugins make 4; Installation Options was
    // refused in profile mode.
    QCOMPARE(pStack->count(), 4);

    // Clicking a category shows its page.
    QTest::mouseClick(button(window, QStringLiteral("Plugins")), Qt::LeftButton);
    QVERIFY(pStack->currentWidget() != pStartPage);
    QVERIFY(window.Splitter());
}

// Save is disabled while its workflow runs (here: while its save dialog is open).
void tst_mainwindow::saveDisabledDuringItsCall()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    registerStartUpPages(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolButton* pSave = button(window, QStringLiteral("tb_save"));

    // The save dialog stays open while the button is looked at.
    bool bEnabledDuringCall = true;
    // The hook below waits for a modal dialog, so the save has to open a real one. An answer
    // queued in advance would open none, and reject.Done() would stay false.
    const CRealPrompts realPrompts;
    // Runs inside the click on Save, while the save is still waiting for its dialog. Rejecting the
    // dialog ends the save without writing a file. The flag starts as true, so a hook that did not
    // run cannot pass for a disabled button.
    CWhenShown reject(CWhenShown::ActiveModal, [&bEnabledDuringCall, pSave](QWidget* pModal) {
        bEnabledDuringCall = pSave->isEnabled();
        qobject_cast<QDialog*>(pModal)->reject();
    });
    QTest::mouseClick(pSave, Qt::LeftButton);
    QVERIFY(reject.Done());
    QVERIFY(!bEnabledDuringCall);
    // The button has to come back after a cancelled save too, or the user could not try again.
    QVERIFY(pSave->isEnabled());
}

void tst_mainwindow::initTabWidgetsOnce()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    // The test keeps its own pointer to the page, so that it can read the import counter after the
    // window has registered it.
    auto page = std::make_shared<FakeHandler>(3);
    QVERIFY(window.Register(page));
    QVERIFY(window.Register(std::make_shared<FakeHandler>(4)));
    auto page9 = std::make_shared<FakeHandler>(9);
    QVERIFY(window.Register(page9));
    auto* pStack = window.findChild<QStackedLayout*>();
    QWidget* pStartPage = pStack->currentWidget();

    QVERIFY(window.InitTabWidgets());
    QCOMPARE(pStack->count(), 3);      // the start page, pages 3 and 4; page 9 gets no place
    QVERIFY(!page9->GetWidget(false)); // nor a widget that nobody would own
    QCOMPARE(page->m_nImports, 1);
    QCOMPARE(pStack->currentWidget(), pStartPage);
    // Taking a place in the stack makes the window the parent of the page, and so its owner.
    QCOMPARE(page->GetWidget(false)->parentWidget(), &window);

    // The second call still reports success but adds no page and imports nothing: both counts stay
    // as they were.
    QVERIFY(window.InitTabWidgets());
    QCOMPARE(pStack->count(), 3);
    QCOMPARE(page->m_nImports, 1);

    // This is the call that imports again into pages that already exist, so the counter goes from
    // 1 to 2.
    QVERIFY(window.UpdateTabWidgets());
    QCOMPARE(page->m_nImports, 2);
}

void tst_mainwindow::categoryToolTip()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    registerStartUpPages(window, true);
    const QString qsTip = button(window, QStringLiteral("Plugins"))->toolTip();
    QVERIFY(qsTip.contains(QStringLiteral("<p class=\"title\"><b>Plugins</b></p>")));
    QVERIFY(qsTip.contains(QStringLiteral("Allow you to configure settings regarding plugins.")));
    // The title has to come before the description. The closing tag is part of the search so that
    // the bold title is found and not the word in the sentence.
    QVERIFY(qsTip.indexOf(QStringLiteral("Plugins</b>")) < qsTip.indexOf(QStringLiteral("Allow you")));

    DlgCustomizationTool_v2 profileWindow(true, CONFIGTYPE_PROFILE);
    // The name of the file type is bound to the word before it by a no-break space, so the
    // expected text has to contain that character and not a plain space.
    QVERIFY(button(profileWindow, QStringLiteral("tb_save"))
                ->toolTip()
                .contains(QStringLiteral("as a\u00A0.mobileconfig configuration profile")));
}

void tst_mainwindow::widgetProperty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    // An invalid value stands for "no such property" and differs from an empty or false one: an
    // unknown name, the switch and the list widget give an invalid value, while a combo box with
    // nothing selected gives a valid -1.
    QTest::newRow("combo without current item") << "combo" << QVariant(-1);
    QTest::newRow("trimmed line edit") << "line" << QVariant(QStringLiteral("word"));
    QTest::newRow("trimmed text edit") << "text" << QVariant(QStringLiteral("two words"));
    QTest::newRow("check box three levels down") << "nestedCheck" << QVariant(true);
    QTest::newRow("partially checked") << "partialCheck" << QVariant(false);
    QTest::newRow("radio button") << "radio" << QVariant(true);
    QTest::newRow("switch check box") << "switch" << QVariant();
    QTest::newRow("list of another type") << "list" << QVariant();
    QTest::newRow("unknown name") << "nothing" << QVariant();
}

void tst_mainwindow::widgetProperty()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    QWidget page;
    (new QComboBox(&page))->setObjectName(QStringLiteral("combo"));
    auto* pLine = new QLineEdit(QStringLiteral("  word \t"), &page);
    pLine->setObjectName(QStringLiteral("line"));
    auto* pText = new QTextEdit(&page);
    pText->setPlainText(QStringLiteral("\n two words  \n"));
    pText->setObjectName(QStringLiteral("text"));
    // The check box sits below two plain widgets and a group box, so a search among the direct
    // children of the page would miss it.
    auto* pGroup = new QGroupBox(new QWidget(new QWidget(&page)));
    auto* pNested = new QCheckBox(pGroup);
    pNested->setObjectName(QStringLiteral("nestedCheck"));
    pNested->setChecked(true);
    auto* pPartial = new QCheckBox(&page);
    pPartial->setObjectName(QStringLiteral("partialCheck"));
    pPartial->setTristate(true);
    pPartial->setCheckState(Qt::PartiallyChecked);
    auto* pRadio = new QRadioButton(&page);
    pRadio->setObjectName(QStringLiteral("radio"));
    pRadio->setChecked(true);
    auto* pSwitch = new CSwitchCheckBox(&page);
    pSwitch->setObjectName(QStringLiteral("switch"));
    // Switched on, so that a lookup which did read the switch would return a value and fail the
    // row that expects none.
    pSwitch->setCheckState(Qt::Checked);
    (new QListWidget(&page))->setObjectName(QStringLiteral("list"));

    const QVariant value = GetWidgetProperty(&page, name);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        // QVariant's comparison converts between types, so a text "true" could equal a bool.
        // Comparing the types first rules that out.
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }
    QVERIFY(!GetWidgetProperty(nullptr, name).isValid());
}

void tst_mainwindow::defaultGetPropertyNeverCreates()
{
    CHandler_RibbonSet handler(true);
    // Asked before the page exists. The next line then shows that the question did not create it,
    // and the one after that creating it still works when requested.
    QVERIFY(!handler.GetProperty(QStringLiteral("widget")).isValid());
    QVERIFY(!handler.GetWidget(false));
    // A page without a parent belongs to the caller, so it is held here. It is declared after the
    // handler and is therefore deleted before it.
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    QVERIFY(page);
}

void tst_mainwindow::reLayout_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<bool>("hidden");

    const QString qsMarked = QStringLiteral("apptype:onlyeditor;font-size: 13px;");
    // The marker is matched exactly: lower case and with its semicolon. It hides a widget in the
    // reader and leaves it alone in the editor, while other style properties beside it do not
    // matter.
    QTest::newRow("marked in reader") << qsMarked << false << true;
    QTest::newRow("marked in editor") << qsMarked << true << false;
    QTest::newRow("marker without semicolon") << "apptype:onlyeditor" << false << false;
    QTest::newRow("marker in other case") << "AppType:OnlyEditor;" << false << false;
    QTest::newRow("unmarked") << "font-size: 13px;" << false << false;
}

void tst_mainwindow::reLayout()
{
    QFETCH(QString, styleSheet);
    QFETCH(bool, isEditor);
    QFETCH(bool, hidden);

    QWidget page;
    auto* pLayout = new QVBoxLayout(&page);
    auto* pGroup = new QGroupBox(&page);
    pLayout->addWidget(pGroup);
    auto* pMarked = new QWidget(pGroup);
    pMarked->setStyleSheet(styleSheet);
    // A marked widget inside the marked one is reached too.
    auto* pInner = new QLabel(pMarked);
    pInner->setStyleSheet(styleSheet);
    auto* pPlain = new QLabel(pGroup);
    // A widget that was not shown yet also counts as hidden, so the page has to be shown before
    // ReLayout() for isHidden() to mean anything.
    page.show();

    CCommon::ReLayout(&page, isEditor);
    QCOMPARE(pMarked->isHidden(), hidden);
    // isHidden() looks at the widget's own state and not at its parents. A label that merely
    // vanished with the marked widget around it would not count, so this shows that the search
    // went further down.
    QCOMPARE(pInner->isHidden(), hidden);
    QVERIFY(!pPlain->isHidden());
    QVERIFY(!pGroup->isHidden());
}

void tst_mainwindow::reLayoutWithoutLayout()
{
    QWidget page;
    auto* pMarked = new QLabel(&page);
    pMarked->setStyleSheet(QStringLiteral("apptype:onlyeditor;"));
    page.show();
    // A page without a layout is left as it is, even with a marked child in the reader.
    CCommon::ReLayout(&page, false);
    QVERIFY(!pMarked->isHidden());
    // A null page must be accepted and simply do nothing.
    CCommon::ReLayout(nullptr, false);
}

void tst_mainwindow::ownMarkerWarningFiltered_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("editor-only marker") << "apptype:onlyeditor; font-size: 13px;" << QStringList();
    // The empty style sheet selects the switch check box in the test, which is then checked with
    // the style of its own form.
    QTest::newRow("switch check box") << QString() << QStringList();
    QTest::newRow("another unknown property") << "gap: 10px;" << QStringList{"Unknown property gap"};
    QTest::newRow("marker and another one")
        << "apptype:onlyeditor; flex: 1 0 0;" << QStringList{"Unknown property flex"};
}

// The parser's warning about our own marker is dropped; every other one still prints.
void tst_mainwindow::ownMarkerWarningFiltered()
{
    QFETCH(QString, styleSheet);
    QFETCH(QStringList, warnings);

    // The list is shared by the whole process and may hold warnings from earlier rows or windows.
    unknownPropertyWarnings().clear();
    std::unique_ptr<QWidget> pWidget;
    if (styleSheet.isEmpty()) {
        pWidget = std::make_unique<CSwitchCheckBox>(QStringLiteral("Plugin"), nullptr);
    } else {
        pWidget = std::make_unique<QLabel>(QStringLiteral("text"));
        pWidget->setStyleSheet(styleSheet);
    }
    // Drawing the widget into a picture makes Qt apply the style sheet, which is when the parser's
    // warnings are due, without a window on the screen.
    pWidget->grab();
    // The same sheet may be parsed more than once, so how often a warning comes is not compared.
    unknownPropertyWarnings().removeDuplicates();
    QCOMPARE(unknownPropertyWarnings(), warnings);
}

// The windows name the desktop entry the package installs and carry the hicolor icons.
void tst_mainwindow::desktopIdentity()
{
    InstallDesktopIdentity();
    // desktopFileName() is given without its ending, which is added here. The entry of that name
    // must exist in the folder of entries to be installed.
    const QString qsEntry =
        QStringLiteral(ORVEX_DESKTOP_ENTRY_DIR "/%1.desktop").arg(QGuiApplication::desktopFileName());
    QVERIFY2(QFile::exists(qsEntry), qPrintable(qsEntry));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int nSize : {48, 128, 256})
        QVERIFY2(sizes.contains(QSize(nSize, nSize)), qPrintable(QString::number(nSize)));
}

void tst_mainwindow::escapeKeepsWindowOpen()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    registerStartUpPages(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Counts how often the dialog ends. A QDialog rejects itself on Escape unless that is
    // prevented.
    QSignalSpy finished(&window, &QDialog::finished);
    QTest::mouseClick(button(window, QStringLiteral("Preferences")), Qt::LeftButton);
    auto* pDomain = window.findChild<QLineEdit*>(QStringLiteral("lineEdit_domain"));
    QVERIFY(pDomain);
    pDomain->setText(QStringLiteral("@example.com"));

    // A line edit hands Escape on to its parents, so this reaches the window by way of the field.
    // The next line sends the key to the window directly.
    QTest::keyClick(pDomain, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(pDomain->text(), QStringLiteral("@example.com"));

    // Closing the window still ends it.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    // Exactly one, so ending the window by closing it is reported, and not reported twice.
    QCOMPARE(finished.count(), 1);
}

void tst_mainwindow::aboutButtonHoverEndsWithMenu_data()
{
    QTest::addColumn<bool>("cursorOnButton");

    QTest::newRow("cursor elsewhere") << false;
    QTest::newRow("cursor back on the button") << true;
}

// The About menu takes the mouse while open; when it closes, the button shows the
// hover look only if the cursor is on it.
void tst_mainwindow::aboutButtonHoverEndsWithMenu()
{
    QFETCH(bool, cursorOnButton);

    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolButton* pAbout = button(window, QStringLiteral("tb_about"));
    // Set by hand to put the button into the hover state, as if the mouse had just clicked it.
    pAbout->setAttribute(Qt::WA_UnderMouse, true);
    // The cursor is placed before the menu opens, either on the button or near the lower left
    // corner of the window, away from the button.
    QCursor::setPos(cursorOnButton ? pAbout->mapToGlobal(pAbout->rect().center())
                                   : window.mapToGlobal(QPoint(10, window.height() - 10)));

    QMenu* pMenu = pAbout->menu();
    // popup() returns at once, unlike exec(), so the test can go on and hide the menu itself.
    pMenu->popup(pAbout->mapToGlobal(pAbout->rect().bottomLeft()));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    pMenu->hide();
    QTRY_COMPARE_WITH_TIMEOUT(pAbout->underMouse(), cursorOnButton, 20000);
    // With the cursor on the button the state is right from the start and the wait above ends at
    // once. The short pause gives a late event time to switch it off, and the second look would
    // notice.
    QTest::qWait(50);
    QCOMPARE(pAbout->underMouse(), cursorOnButton);
}

void tst_mainwindow::openMenuReachesEveryImport_data()
{
    QTest::addColumn<int>("configType");
    QTest::newRow("package mode") << int(CONFIGTYPE_PACKAGE);
    QTest::newRow("profile mode") << int(CONFIGTYPE_PROFILE);
}

// The Open button's menu offers the mode's file and what its start page offers besides:
// a settings file once a package is open, and Retrieve.
void tst_mainwindow::openMenuReachesEveryImport()
{
    QFETCH(int, configType);
    const bool bProfile = configType == CONFIGTYPE_PROFILE;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    *DlgCustomizationTool_v2::m_pEditorXmlData = EditorXmlData();
    // Prompts keep their answers and messages for the whole process, so leftovers of an earlier
    // test are dropped. The shared settings are reset just above for the same reason.
    CPrompts::ClearTestState();
    EditorXmlData settings;
    // The one value that is changed for the test. It shows in the window as a check box that is no
    // longer ticked, which is how an import is recognised below.
    settings.m_bShowStartPage = false;
    const QString qsPackage = dir.filePath(QStringLiteral("Orvex Editor.pkg"));
    const QString qsSettings = dir.filePath(QStringLiteral("ProfStore.xml"));
    const QString qsProfile = dir.filePath(QStringLiteral("Editor.mobileconfig"));
    // All three files are made before the window exists, each with the code that belongs to its
    // format: a package, a settings file and a profile.
    QVERIFY(PackageFixture::BuildFlatPackage(qsPackage, PackageFixture::Edition::Editor));
    QVERIFY(CSettingsFile::WriteFile(CSettingsFile::Build(settings, Edition::Editor, QString()), qsSettings));
    QVERIFY(CProfileGenerator::CreateProfile(settings, qsProfile, true));

    DlgCustomizationTool_v2 window(true, ZRK_CONFIGTYPE(configType));
    registerStartUpPages(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolButton* pOpen = button(window, QStringLiteral("tb_open"));

    if (bProfile) {
        // In profile mode the pages exist as soon as the window is shown, so the check box can be
        // looked up here. In package mode that waits until a package is open.
        auto* pStartPage = window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
        // Retrieve with nothing installed says so.
        CPrompts::SetNextAnswer(0);
        // The answer queued above closes the message box that reports the result. Without a queued
        // answer the prompt would end the program.
        const MenuChoice retrieve = ChooseFromOpenMenu(pOpen, QStringLiteral("action_retrieveProfile"));
        QCOMPARE(retrieve.qslActions, QStringList({"action_importProfile", "action_retrieveProfile"}));
        QCOMPARE(retrieve.qslEnabled, retrieve.qslActions);
        const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().qsText,
                 QStringLiteral("\nNo configuration profiles found, please try another option to continue."));

        CPrompts::SetNextFileName(qsProfile);
        QVERIFY(ChooseFromOpenMenu(pOpen, QStringLiteral("action_importProfile")).bChosen);
        // Waits for the tick to disappear, because the import may finish after the menu has
        // closed.
        QTRY_VERIFY(!pStartPage->isChecked());
        return;
    }

    // Before a package is open there is nothing to import settings into.
    const MenuChoice before = ChooseFromOpenMenu(pOpen, QStringLiteral("action_importSettings"));
    QCOMPARE(before.qslActions, QStringList({"action_openPackage", "action_importSettings"}));
    QCOMPARE(before.qslEnabled, QStringList({"action_openPackage"}));
    QVERIFY(!before.bChosen);

    CPrompts::SetNextFileName(qsPackage);
    QVERIFY(ChooseFromOpenMenu(pOpen, QStringLiteral("action_openPackage")).bChosen);
    QTRY_VERIFY(button(window, QStringLiteral("tb_save"))->isEnabled());
    auto* pStartPage = window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    // The tick must be there before the import, or its absence afterwards would prove nothing.
    QVERIFY(pStartPage->isChecked());

    CPrompts::SetNextFileName(qsSettings);
    const MenuChoice import = ChooseFromOpenMenu(pOpen, QStringLiteral("action_importSettings"));
    QCOMPARE(import.qslEnabled, import.qslActions);
    QTRY_VERIFY(!pStartPage->isChecked());
    // Neither opening the package nor importing the settings may have put up a message on the way.
    QVERIFY(CPrompts::TakeMessages().isEmpty());
}

// Where the ink of a title starts in the window, to the pixel: its leftmost column and
// its top row, found in a picture of the window.
QPoint TitleInk(QWidget& window, const QLabel* pTitle)
{
    // The loops use widget positions as picture positions, which is right at a device pixel ratio
    // of 1.
    const QImage image = window.grab().toImage();
    const QRect rect(pTitle->mapTo(&window, QPoint(0, 0)), pTitle->size());
    // Starts beyond every real position, so the first dark pixel replaces it. A title without dark
    // pixels returns this value.
    QPoint ink(INT_MAX, INT_MAX);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Pixels darker than 160 of 255 count as ink, which leaves out the light background
            // and the faintest edges of the letters. Column and row are found separately, so the
            // resulting point need not be a dark pixel itself.
            if (qGray(image.pixel(x, y)) < 160) {
                ink.setX(qMin(ink.x(), x));
                ink.setY(qMin(ink.y(), y));
            }
        }
    }
    return ink;
}

// The titles of the top-level pages start at the same pixel.
void tst_mainwindow::pageTitlesLineUp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString qsPackage = dir.filePath(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(qsPackage, PackageFixture::Edition::Editor));
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    registerStartUpPages(window, true);
    window.resize(1440, 730);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Loads the package without the menu. In package mode the category buttons are disabled until
    // then, and the clicks below would do nothing.
    QVERIFY(window.on_fileloaded(qsPackage));

    QMap<QString, QPoint> inks;
    QMap<QString, QRect> titles;
    for (const QString& qsPage : categoryButtons(window)) {
        QTest::mouseClick(button(window, qsPage), Qt::LeftButton);
        QCoreApplication::processEvents();
        const QLabel* pTitle = nullptr;
        // Several pages have a label of this name, so the visible one is taken: it belongs to the
        // page just clicked.
        for (const QLabel* pLabel : window.findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (pLabel->isVisible())
                pTitle = pLabel;
        }
        if (!pTitle)
            continue; // Ribbon Set has tabs where the others have a title
        titles.insert(qsPage, QRect(pTitle->mapTo(&window, QPoint(0, 0)), pTitle->size()));
        inks.insert(qsPage, TitleInk(window, pTitle));
    }
    // QMap sorts its keys, so the names come in alphabetical order and not in that of the buttons.
    // The check also makes sure that no page was skipped by mistake, which would shorten the
    // comparison.
    QVERIFY2(titles.keys() == QStringList({"Installation Options", "Plugins", "Preferences"}),
             qPrintable(titles.keys().join(QLatin1Char(','))));
    for (const QString& qsPage : titles.keys()) {
        // The labels must start at exactly the same point. The ink is compared as well, because
        // equal labels can still draw their text in different places through margins or fonts.
        QVERIFY2(titles.value(qsPage).topLeft() == titles.first().topLeft(), qPrintable(qsPage));
        // The first letters differ ("I", "P"), so the ink may start a pixel apart.
        QVERIFY2(
            qAbs(inks.value(qsPage).x() - inks.first().x()) <= 1,
            qPrintable(
                QStringLiteral("%1: %2 against %3").arg(qsPage).arg(inks.value(qsPage).x()).arg(inks.first().x())));
        QVERIFY2(
            inks.value(qsPage).y() == inks.first().y(),
            qPrintable(
                QStringLiteral("%1: %2 against %3").arg(qsPage).arg(inks.value(qsPage).y()).arg(inks.first().y())));
    }
}

void tst_mainwindow::captionsExplainTheMarks_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("caption");

    // The two pages use their marks in opposite senses, which is why the texts are compared word
    // for word: a green switch disables a plugin and a tick hides a ribbon item, while a tick on
    // the toolbar tab makes a command appear.
    QTest::newRow("plugins") << "Plugins" << QString() << "listWidget_pluginList"
                             << "A green switch means the plugin is disabled; a grey switch leaves it loaded.";
    QTest::newRow("ribbon category")
        << "Ribbon Set"
        << "Ribbon Category"
        << "treeWidget"
        << "A ticked item is hidden in the deployed application; a partly filled box has hidden items below it.";
    QTest::newRow("quick access toolbar")
        << "Ribbon Set"
        << "Quick Access Toolbar"
        << "treeWidget"
        << "A ticked command stands on the Quick Access Toolbar of the deployed application.";
}

// What a green switch or a tick means stands on the page, in a caption just above the
// list or tree.
void tst_mainwindow::captionsExplainTheMarks()
{
    QFETCH(QString, page);
    QFETCH(QString, tab);
    QFETCH(QString, view);
    QFETCH(QString, caption);

    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    registerStartUpPages(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button(window, page), Qt::LeftButton);
    // Plugins has no tabs, so its row leaves the name empty and this click is skipped.
    if (!tab.isEmpty())
        QTest::mouseClick(button(window, tab), Qt::LeftButton);
    QCoreApplication::processEvents();

    // Names such as "treeWidget" can occur on more than one tab or page. The visible widget is the
    // one on the tab just opened; null means that there is none.
    const auto Visible = [&window](const QString& qsName) -> QWidget* {
        for (QWidget* pWidget : window.findChildren<QWidget*>(qsName)) {
            if (pWidget->isVisible())
                return pWidget;
        }
        return nullptr;
    };
    auto* pCaption = qobject_cast<QLabel*>(Visible(QStringLiteral("label_caption")));
    QWidget* pView = Visible(view);
    QVERIFY(pCaption && pView);
    QCOMPARE(pCaption->text(), caption);
    // Both rectangles are mapped to the window, since the caption and the view may have different
    // parents and their own positions could not be compared.
    const QRect captionRect(pCaption->mapTo(&window, QPoint(0, 0)), pCaption->size());
    const QRect viewRect(pView->mapTo(&window, QPoint(0, 0)), pView->size());
    QVERIFY(captionRect.bottom() < viewRect.top());
    // QRect::bottom() is the last row inside the rectangle. A caption with top 100 and height 20
    // ends at 119, so a view starting at 120 gives 1, and the largest difference allowed is 23.
    QVERIFY(viewRect.top() - captionRect.bottom() < 24);
    QVERIFY(qAbs(captionRect.left() - viewRect.left()) < 16);
}

// Neither the selection dialog nor the main window, in any edition and mode, maps a
// library of the web engine; the first help shown loads the web view library, and the
// engine with it.
void tst_mainwindow::webEngineOnlyForHelp()
{
    // Goes through the four entries of the selection dialog, which cover both editions in both
    // modes, and runs a complete start-up for each.
    for (int nEntry = 0; nEntry < 4; ++nEntry) {
        QStringList qslInDialog;
        QStringList qslInWindow;
        CWhenShown choose(CWhenShown::ActiveModal, [&](QWidget* pModal) {
            qslInDialog = mappedLibraries(QStringLiteral("WebEngine"));
            pModal->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(nEntry);
            QTest::mouseClick(pModal->findChild<QPushButton*>(QStringLiteral("pushButton_OK")), Qt::LeftButton);
        });
        CWhenShown look(shownMainWindow, [&](QWidget* pWindow) {
            // Every page, as a user would look through them.
            for (const QString& qsName : categoryButtons(*qobject_cast<DlgCustomizationTool_v2*>(pWindow)))
                QTest::mouseClick(button(*pWindow, qsName), Qt::LeftButton);
            qslInWindow = mappedLibraries(QStringLiteral("WebEngine"));
            pWindow->close();
        });
        QCOMPARE(RunStartUp(*qApp), 0);
        // Needed before the lists are compared: they start out empty, so hooks that did not run
        // would look like a start-up without the web engine.
        QVERIFY(choose.Done() && look.Done());
        QCOMPARE(qslInDialog, QStringList());
        QCOMPARE(qslInWindow, QStringList());
    }

    // The first request for the help loads the web view library. It stays in the process, so the
    // checks above could not be repeated after this line.
    QVERIFY(HelpViews());
    QVERIFY(!mappedLibraries(QStringLiteral("libQt5WebEngineCore")).isEmpty());
    // Exactly one library may match, and it must be the one beside this program. The list of
    // mappings shows resolved paths, so the expected path is resolved in the same way.
    QCOMPARE(mappedLibraries(QStringLiteral("orvex-webview")),
             QStringList(QFileInfo(WebViewLibraryPath(QCoreApplication::applicationDirPath())).canonicalFilePath()));
}

// Makes the QApplication behind qApp, which RunStartUp is given in the tests. The generated code
// for the class is included after it, because the class is declared in this .cpp file.
QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
