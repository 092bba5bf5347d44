/*
 * Sends key presses to the customization tool's window and checks what follows, then builds the
 * menu bar on a plain widget and triggers its actions. The key test is table-driven: a row gives a
 * standard key, the configuration type and an expected effect, which selects both the file name
 * handed to CPrompts and the final check. CPrompts holds its answers in static state, so they must
 * be set before the key is sent. That state and the shared editor data are reset before each test
 * function and each data row, while one temporary directory serves the whole run.
 */
#include "app/CApplicationMenuBar.h"
#include "app/DlgCustomizationTool_v2.h"
#include "common/prompts/CPrompts.h"
#include "pages/preference/CHandler_Preference.h"
#include "settings/EditorXmlData.h"
#include "support/MainWindowPages.h"
#include "support/PackageFixture.h"
#include "webview/tab_userguide.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// The window's commands on the platform's standard keys. The test runs on a display
// (xcb): its key scheme is a Linux desktop's, where Quit has a key; the offscreen
// platform's has none.

namespace {

enum class Effect
{
    Message, // the command ran and reported through one message
    Saved,   // the output was written
    Nothing, // the command is not available now
    Closed,  // the window closed
};

// The action of the menu with the given text, or null.
QAction* FindAction(const QMenuBar* pMenuBar, const QString& qsMenu, const QString& qsAction)
{
    // Looks only at direct entries of a top-level menu, not at submenus. Texts must match exactly,
    // including any mnemonic ampersand, and the first match wins.
    for (QAction* pMenuAction : pMenuBar->actions()) {
        if (pMenuAction->text() != qsMenu || !pMenuAction->menu())
            continue;
        for (QAction* pAction : pMenuAction->menu()->actions()) {
            if (pAction->text() == qsAction)
                return pAction;
        }
    }
    return nullptr;
}

} // namespace

// Lets QTest keep an Effect in a table column. It must stand at global scope, outside the unnamed
// namespace, and before the first addColumn<Effect>().
Q_DECLARE_METATYPE(Effect)

class tst_shortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowKeys_data();
    void windowKeys();
    void helpKeyOpensTheUserGuide();
    void menuBarOfTheScreen();

private:
    QTemporaryDir m_dir;
};

void tst_shortcuts::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    // Redirects the standard locations to test directories, so it has to run before a window is
    // built.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.*.debug=false"));
    QVERIFY(m_dir.isValid());
    QVERIFY(PackageFixture::WriteFile(m_dir.filePath(QStringLiteral("not a package.txt")), "just text\n"));
}

void tst_shortcuts::init()
{
    // QTest also calls init() before each data row, so messages left by one row can't be counted
    // in the next. The editor data is overwritten in place, which keeps the shared pointer's
    // target the same object.
    CPrompts::ClearTestState();
    *DlgCustomizationTool_v2::m_pEditorXmlData = EditorXmlData();
}

void tst_shortcuts::windowKeys_data()
{
    // The key travels as an int and is cast back to StandardKey in windowKeys().
    QTest::addColumn<int>("nKey");
    QTest::addColumn<bool>("bProfile");
    QTest::addColumn<Effect>("effect");

    QTest::newRow("Open a package") << int(QKeySequence::Open) << false << Effect::Message;
    QTest::newRow("Open a profile") << int(QKeySequence::Open) << true << Effect::Message;
    QTest::newRow("Save a profile") << int(QKeySequence::Save) << true << Effect::Saved;
    QTest::newRow("Save before a package is open") << int(QKeySequence::Save) << false << Effect::Nothing;
    QTest::newRow("Close") << int(QKeySequence::Close) << false << Effect::Closed;
    QTest::newRow("Quit") << int(QKeySequence::Quit) << true << Effect::Closed;
}

void tst_shortcuts::windowKeys()
{
    QFETCH(int, nKey);
    QFETCH(bool, bProfile);
    QFETCH(Effect, effect);
    const auto key = static_cast<QKeySequence::StandardKey>(nKey);
    // An empty sequence would press nothing, and the Effect::Nothing row would then pass without
    // testing a key.
    QVERIFY2(!QKeySequence::keyBindings(key).isEmpty(), "this platform has no standard key for the command");

    DlgCustomizationTool_v2 window(true, bProfile ? CONFIGTYPE_PROFILE : CONFIGTYPE_PACKAGE);
    RegisterStartUpPages(window, true);
    window.show();
    window.activateWindow();
    // focusWidget() is null until a window of the application is active, so the key must wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QString qsOutput = m_dir.filePath(QStringLiteral("Saved.mobileconfig"));
    // Rows share this path; removing the file first means a later exists() proves that this row
    // wrote it.
    QFile::remove(qsOutput);
    // For example, the Open rows receive the plain text file, which can't be read as a package or
    // profile and so should end in exactly one warning.
    CPrompts::SetNextFileName(effect == Effect::Saved ? qsOutput : m_dir.filePath(QStringLiteral("not a package.txt")));
    CPrompts::SetNextAnswer(0);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));

    // Taken straight after the key without waiting, so a command must report before keySequence()
    // returns.
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    switch (effect) {
    case Effect::Message:
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).icon, QMessageBox::Warning);
        break;
    case Effect::Saved:
        QVERIFY(QFile::exists(qsOutput));
        break;
    case Effect::Nothing:
        QVERIFY(messages.isEmpty());
        QVERIFY(window.isVisible());
        break;
    case Effect::Closed:
        // Polled for up to five seconds, since the window may close only after the event loop runs
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        break;
    }
}

void tst_shortcuts::helpKeyOpensTheUserGuide()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    window.Register(std::make_shared<CHandler_Preference>(true));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // No guide exists yet, so the one found after the key must have been created by it.
    QVERIFY(!window.findChild<tab_userguide*>());

    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QKeySequence::HelpContents));

    auto* pGuide = window.findChild<tab_userguide*>();
    QVERIFY(pGuide);
    QTRY_VERIFY_WITH_TIMEOUT(pGuide->isVisible(), 5000);
}

// The menu bar a Mac shows: the window's commands in File and Help, About and Quit in the
// roles Qt moves into the application menu, and an Edit menu that works on the text
// field with the focus.
void tst_shortcuts::menuBarOfTheScreen()
{
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    auto* pSource = new QLineEdit(QStringLiteral("@example.com"), &window);
    auto* pTarget = new QLineEdit(&window);
    pLayout->addWidget(pSource);
    pLayout->addWidget(pTarget);
    CApplicationMenuBar::Actions actions;
    // Fills the struct's pointers through their addresses. The window owns the actions, and About
    // gets its own text afterwards so that FindAction() can tell it apart.
    for (QAction** ppAction :
         {&actions.pOpen, &actions.pSave, &actions.pClose, &actions.pQuit, &actions.pUserGuide, &actions.pAbout})
        *ppAction = new QAction(QStringLiteral("Command"), &window);
    actions.pAbout->setText(QStringLiteral("About"));
    QMenuBar* pMenuBar = CApplicationMenuBar::Create(&window, actions);

    QStringList menus;
    for (const QAction* pMenu : pMenuBar->actions())
        menus << pMenu->text();
    QCOMPARE(menus, (QStringList{"File", "Edit", "Window", "Help"}));
    QCOMPARE(actions.pQuit->menuRole(), QAction::QuitRole);
    QVERIFY(pMenuBar->actions().at(0)->menu()->actions().contains(actions.pOpen));
    QAction* pAbout = FindAction(pMenuBar, QStringLiteral("Help"), QStringLiteral("About"));
    QVERIFY(pAbout);
    QCOMPARE(pAbout->menuRole(), QAction::AboutRole);
    // The spy watches the action passed in, while the trigger goes to the entry found in Help. The
    // check therefore holds whether they are one action or the entry forwards to it, but it must
    // fire once, not twice.
    QSignalSpy aboutTriggered(actions.pAbout, &QAction::triggered);
    pAbout->trigger();
    QCOMPARE(aboutTriggered.count(), 1);

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pSource->setFocus();
    FindAction(pMenuBar, QStringLiteral("Edit"), QStringLiteral("Select All"))->trigger();
    FindAction(pMenuBar, QStringLiteral("Edit"), QStringLiteral("Copy"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("@example.com"));
    // Moving the focus redirects the same Edit menu to the other field: Paste fills the empty
    // target, and a single Undo must empty it again.
    pTarget->setFocus();
    FindAction(pMenuBar, QStringLiteral("Edit"), QStringLiteral("Paste"))->trigger();
    QCOMPARE(pTarget->text(), QStringLiteral("@example.com"));
    FindAction(pMenuBar, QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    QVERIFY(pTarget->text().isEmpty());
}

QTEST_MAIN(tst_shortcuts)
#include "tst_shortcuts.moc"
