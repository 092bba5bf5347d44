/*
 * Drives the editor window with simulated mouse clicks and checks which help document the
 * information panel and the user guide show, where the panel sits and whether it is open. One
 * package file is built for the whole run, while each data row gets a new window that has already
 * loaded it. A test clicks category buttons, list rows or elements inside the help, waits for the
 * expected page name, then inspects the splitter of the page the panel should be on. Pages load
 * asynchronously, so a wait comes before scripts are run in a view or its elements are clicked.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "common/CTabWidget.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "pages/start/tab_import_xml.h"
#include "pages/start/tab_welcome.h"
#include "support/PackageFixture.h"
#include "webview/WebViewInQt.h"
#include "webview/WebViewTestSupport.h"
#include "webview/tab_userguide.h"

#include <QAction>
#include <QListView>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

// A package-mode editor window with the start-up pages, a package accepted and shown.
struct HelpWindow
{
    // The handlers passed to Register() stay in the members as well, so that Page() can later ask
    // the same objects for their widgets.
    HelpWindow()
        : pInstall(std::make_shared<CHandler_InstallOption>(true))
        , pPreference(std::make_shared<CHandler_Preference>(true))
        , pRibbon(std::make_shared<CHandler_RibbonSet>(true))
        , pPlugins(std::make_shared<CHandler_Plugins>(true))
        , window(true, CONFIGTYPE_PACKAGE)
    {
        window.Register(pInstall);
        window.Register(pPreference);
        window.Register(pRibbon);
        window.Register(pPlugins);
    }

    // Looks the button up by object name, which for the categories contains spaces, as in "Ribbon
    // Set". The result is null for an unknown name, and Click() passes it on unchecked, so the
    // name must exist.
    QToolButton* Button(const QString& qsName) { return window.findChild<QToolButton*>(qsName); }
    void Click(const QString& qsButton) { QTest::mouseClick(Button(qsButton), Qt::LeftButton); }
    CTabWidget* Page(const std::shared_ptr<ICutsomizationHandler>& pHandler)
    {
        // The cast gives null when the handler's widget is not a CTabWidget; callers use the
        // result directly.
        return qobject_cast<CTabWidget*>(pHandler->GetWidget(false));
    }
    // The information panel, in whichever page's splitter it is.
    WebViewInQt* Panel()
    {
        // The guide's view is a WebViewInQt in the same window, so the type alone doesn't identify
        // the panel; having a splitter as direct parent does. The search runs anew on each call
        // because the panel changes parents as it moves between pages.
        for (WebViewInQt* pView : window.findChildren<WebViewInQt*>()) {
            if (qobject_cast<QSplitter*>(pView->parentWidget()))
                return pView;
        }
        // Null when no view has a splitter as its parent.
        return nullptr;
    }
    bool PanelIsIn(CTabWidget* pPage)
    {
        // The count is tested first: with one widget, widget(1) is null and would equal a null
        // Panel(), so a missing panel would pass as present.
        QSplitter* pSplitter = pPage->Splitter();
        return pSplitter->count() == 2 && pSplitter->widget(1) == Panel();
    }
    // The panel is open on the page: it has its width and the splitter its handle.
    bool PanelIsOpenOn(CTabWidget* pPage)
    {
        QSplitter* pSplitter = pPage->Splitter();
        return PanelIsIn(pPage) && pSplitter->sizes().value(1) > 0 && pSplitter->handleWidth() == 16;
    }
    // Collapsed is not the same as removed: the panel is still the splitter's second widget, but
    // has no width, and the handle has none either, so no strip is left beside the page.
    bool PanelIsCollapsedOn(CTabWidget* pPage)
    {
        QSplitter* pSplitter = pPage->Splitter();
        return PanelIsIn(pPage) && pSplitter->sizes().value(1) == 0 && pSplitter->handleWidth() == 0;
    }
    void ClickPreferenceRow(const QString& qsTitle)
    {
        // The click goes to the viewport because visualRect() is in viewport coordinates. The
        // title must equal a row's text exactly, since without a match value(0) is an invalid
        // index with an empty rectangle and the click has no row to aim at. Nothing here scrolls,
        // so the row must already be in the visible part of the list.
        auto* pList = Page(pPreference)->findChild<QListView*>(QStringLiteral("listView"));
        const QModelIndexList matches =
            pList->model()->match(pList->model()->index(0, 0), Qt::DisplayRole, qsTitle, 1, Qt::MatchExactly);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pList->visualRect(matches.value(0)).center());
    }
    void OpenUserGuide()
    {
        // Menu actions are found by their text, compared as a whole. The loop doesn't stop at a
        // match, so it triggers each action that carries this text.
        for (QAction* pAction : window.findChildren<QAction*>()) {
            if (pAction->text() == QLatin1String("User Guide"))
                pAction->trigger();
        }
    }
    WebViewInQt* Guide()
    {
        // Null until the window has a tab_userguide. A guide that was opened and left is still
        // found, only hidden, which lets tests call isVisible() on it after it closes.
        auto* pGuide = window.findChild<tab_userguide*>();
        return pGuide ? pGuide->findChild<WebViewInQt*>() : nullptr;
    }

    std::shared_ptr<ICutsomizationHandler> pInstall;
    std::shared_ptr<ICutsomizationHandler> pPreference;
    std::shared_ptr<ICutsomizationHandler> pRibbon;
    std::shared_ptr<ICutsomizationHandler> pPlugins;
    // Declared last so that it is destroyed first, while the members above still hold their
    // handlers.
    DlgCustomizationTool_v2 window;
};

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just around every test function,
// so rows can't affect each other through the window. A function ending in _data supplies the rows
// for the test of the same name.
class tst_infopanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpOfEachPage_data();
    void helpOfEachPage();
    void preferencesSubPages_data();
    void preferencesSubPages();
    void panelFollowsThePage();
    void panelFollowsTheFirstPackage();
    void reopeningShowsTheCurrentHelp();
    void infoButtonLeavesTheGuide();
    void closeButtonCollapsesThePanel();
    void closeButtonLeavesTheGuide();
    void otherCallsCloseNothing_data();
    void otherCallsCloseNothing();

private:
    // Holds the package shared by all tests; the directory is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<HelpWindow> m_pWindow;
};

void tst_infopanel::initTestCase()
{
    // A skip here makes Qt Test leave out all the test functions, so no window or web view is
    // created without a display.
    if (!HasDisplay())
        QSKIP("The web engine needs a display; run under xvfb-run.");
    // Registers the resources explicitly, which is needed when they are linked in from a static
    // library.
    Q_INIT_RESOURCE(customizationtool);
    // Redirects the writable QStandardPaths locations to test directories, so that files placed
    // through them stay apart from the user's own. It must come before the first window is made.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(PackageFixture::BuildFlatPackage(m_dir.filePath(QStringLiteral("Editor.pkg")),
                                             PackageFixture::Edition::Editor));
}

void tst_infopanel::init()
{
    // The window is shown and exposed before the package is loaded, so the tests start from a
    // laid-out window that can take mouse clicks.
    m_pWindow = std::make_unique<HelpWindow>();
    m_pWindow->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_pWindow->window));
    QVERIFY(m_pWindow->window.on_fileloaded(m_dir.filePath(QStringLiteral("Editor.pkg"))));
}

void tst_infopanel::cleanup()
{
    // Without this reset, init() would construct the next window before its assignment destroyed
    // the old one, and both would exist for a while.
    m_pWindow.reset();
}

// The first column is the object name of a category button. The second is written as
// ShownPageName() returns it, so a space must appear as %20.
void tst_infopanel::helpOfEachPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("help");

    QTest::newRow("Installation Options") << "Installation Options"
                                          << "Installation%20Options.html";
    QTest::newRow("Preferences opens on its first sub-page") << "Preferences"
                                                             << "Preferences.html#Advertisement";
    QTest::newRow("Ribbon Set shows its section of the start help") << "Ribbon Set"
                                                                    << "Welcome.html#Ribbon%20Set";
    QTest::newRow("Plugins") << "Plugins"
                             << "Plugins.html";
}

// Opened on the settings-import page, the panel shows the start help; a category
// click takes it to that page with its help.
void tst_infopanel::helpOfEachPage()
{
    QFETCH(QString, button);
    QFETCH(QString, help);
    HelpWindow& w = *m_pWindow;

    // Opening the panel before the category click means that the click has to both move the panel
    // and replace its document.
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Welcome.html")));

    w.Click(button);
    // Any name other than the first three falls through to the plugins handler, so a row for a
    // further category needs its own branch here.
    const std::shared_ptr<ICutsomizationHandler> pHandler = button == QLatin1String("Installation Options") ? w.pInstall
                                                            : button == QLatin1String("Preferences") ? w.pPreference
                                                            : button == QLatin1String("Ribbon Set")  ? w.pRibbon
                                                                                                     : w.pPlugins;
    QVERIFY(w.Page(pHandler)->isVisible());
    QVERIFY(w.PanelIsOpenOn(w.Page(pHandler)));
    QVERIFY(WaitForPage(w.Panel(), help));
    // The help file exists: the page is ours, not the engine's error page.
    QCOMPARE(w.Panel()->runJavascript(QStringLiteral("document.getElementById('help-close') !== null")),
             QStringLiteral("true"));
    // A section is scrolled into view: its heading stands at the top of the panel.
    if (help.contains(QLatin1Char('#'))) {
        // Takes what follows the first "#" and decodes it into the element's id:
        // "Welcome.html#Ribbon%20Set" gives "Ribbon Set".
        const QString qsAnchor = QUrl::fromPercentEncoding(help.section(QLatin1Char('#'), 1).toUtf8());
        // Polls because scrolling may come after the load has finished. A missing element gives
        // -1, which fails the range test in the script just as a heading outside 0 to 79 pixels
        // does.
        QTRY_COMPARE_WITH_TIMEOUT(
            w.Panel()->runJavascript(QStringLiteral("(function () { var e = document.getElementById('%1');"
                                                    " var top = e ? e.getBoundingClientRect().top : -1;"
                                                    " return String(top >= 0 && top < 80); })()")
                                         .arg(qsAnchor)),
            QStringLiteral("true"), 10000);
    }
}

// Title and help name are separate columns because one doesn't always follow from the other:
// "Security Setting" loads the anchor "Security Settings", and "Hide My Apps" loads the file
// without a fragment. Titles must match the list's text exactly for ClickPreferenceRow() to find
// them.
void tst_infopanel::preferencesSubPages_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("help");

    QTest::newRow("Advertisement") << "Advertisement"
                                   << "Preferences.html#Advertisement";
    QTest::newRow("AIP") << "AIP Default and Mandatory Labeling"
                         << "Preferences.html#AIP%20Default%20and%20Mandatory%20Labeling";
    QTest::newRow("login domain") << "Configure Login Domain"
                                  << "Preferences.html#Configure%20Login%20Domain";
    QTest::newRow("iManage") << "Enable iManage10 SSO Login"
                             << "Preferences.html#Enable%20iManage10%20SSO%20Login";
    QTest::newRow("Hide My Apps has no anchor") << "Hide My Apps"
                                                << "Preferences.html";
    QTest::newRow("security title and anchor differ") << "Security Setting"
                                                      << "Preferences.html#Security%20Settings";
    QTest::newRow("Start Page") << "Start Page"
                                << "Preferences.html#Start%20Page";
}

// With the panel open, a sub-page click loads its anchor, and the anchor brings
// its section to the top of the panel.
void tst_infopanel::preferencesSubPages()
{
    QFETCH(QString, row);
    QFETCH(QString, help);
    HelpWindow& w = *m_pWindow;

    w.Click(QStringLiteral("Preferences"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Preferences.html#Advertisement")));

    // From another sub-page, so that the click changes the name.
    const bool bFromStartPage = row != QLatin1String("Start Page");
    // The detour matters most for "Advertisement", which is already shown when the panel opens:
    // without it, the wait for that page could succeed even if the click did nothing. "Start Page"
    // can't be its own detour, so it goes through "Hide My Apps".
    w.ClickPreferenceRow(bFromStartPage ? QStringLiteral("Start Page") : QStringLiteral("Hide My Apps"));
    QVERIFY(WaitForPage(w.Panel(), bFromStartPage ? QStringLiteral("Preferences.html#Start%20Page")
                                                  : QStringLiteral("Preferences.html")));
    w.ClickPreferenceRow(row);
    QVERIFY(WaitForPage(w.Panel(), help));
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pPreference)));

    if (!help.contains(QLatin1Char('#')))
        return;
    // Reads the id from the loaded address itself: the hash "#Start%20Page" loses its "#" and
    // decodes to "Start Page". Rounding keeps a fraction of a pixel from failing the test, as a
    // top of -0.4 becomes 0.
    const QString qsSectionTop =
        QStringLiteral("(function () {"
                       " var section = document.getElementById(decodeURIComponent(location.hash.slice(1)));"
                       " return section ? String(Math.round(section.getBoundingClientRect().top)) : 'missing';"
                       "})()");
    // "missing" has to be ruled out by itself, because toInt() turns text that is not a number
    // into 0, which would pass as a section exactly at the top.
    QTRY_VERIFY_WITH_TIMEOUT(w.Panel()->runJavascript(qsSectionTop) != QLatin1String("missing") &&
                                 w.Panel()->runJavascript(qsSectionTop).toInt() >= 0 &&
                                 w.Panel()->runJavascript(qsSectionTop).toInt() < 80,
                             20000);
}

// Moving between pages with the button checked moves the one panel and loads the help
// of the page it comes to.
void tst_infopanel::panelFollowsThePage()
{
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Plugins"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Plugins.html")));
    // Kept for the comparison at the end, which shows that the same view object was moved there
    // and back rather than replaced.
    WebViewInQt* pPanel = w.Panel();

    w.Click(QStringLiteral("Ribbon Set"));
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pRibbon)));
    // A count of 1 shows that the panel has left the old page's splitter, not merely been hidden
    // in it.
    QCOMPARE(w.Page(w.pPlugins)->Splitter()->count(), 1);
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Welcome.html#Ribbon%20Set")));

    w.Click(QStringLiteral("Plugins"));
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pPlugins)));
    QCOMPARE(w.Page(w.pRibbon)->Splitter()->count(), 1);
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Plugins.html")));
    QCOMPARE(w.Panel(), pPanel);
}

// Open on the package start page, the panel moves with the window to the
// settings-import page that a first package brings, and shows the start help there.
void tst_infopanel::panelFollowsTheFirstPackage()
{
    // Uses a window of its own, because the one from init() has already loaded a package and is
    // past the package start page.
    HelpWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.Click(QStringLiteral("tb_info"));
    auto* pWelcome = w.window.findChild<tab_welcome*>();
    QVERIFY(w.PanelIsOpenOn(pWelcome));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Welcome.html")));

    QVERIFY(w.window.on_fileloaded(m_dir.filePath(QStringLiteral("Editor.pkg"))));
    auto* pImport = w.window.findChild<tab_import_xml*>();
    QVERIFY(pImport->isVisible());
    // Both pages show the same help name, so it is the splitter holding the panel that proves the
    // move.
    QVERIFY(w.PanelIsOpenOn(pImport));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Welcome.html")));
}

// Reopened after another sub-page was chosen, the panel shows that sub-page's help;
// reopened without a change, it keeps the document it showed.
void tst_infopanel::reopeningShowsTheCurrentHelp()
{
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Preferences"));
    CTabWidget* pPreferences = w.Page(w.pPreference);
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Preferences.html#Advertisement")));

    // The marker lives on the page's window object and is lost with the document. After a reload,
    // String(window.marker) would give "undefined" instead of the text set here.
    w.Panel()->runJavascript(QStringLiteral("window.marker = 'same document'; true"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(w.PanelIsCollapsedOn(pPreferences));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(w.PanelIsOpenOn(pPreferences));
    QCOMPARE(w.Panel()->runJavascript(QStringLiteral("String(window.marker)")), QStringLiteral("same document"));

    // Collapses the panel again, so that the sub-page changes while it is closed. The row click
    // must not open it; the new help is checked only after the next click on the button.
    w.Click(QStringLiteral("tb_info"));
    w.ClickPreferenceRow(QStringLiteral("Start Page"));
    QVERIFY(w.PanelIsCollapsedOn(pPreferences));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(w.PanelIsOpenOn(pPreferences));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Preferences.html#Start%20Page")));
}

// The Information button on the guide goes back to the checked category's page and
// opens the panel there.
void tst_infopanel::infoButtonLeavesTheGuide()
{
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Plugins"));
    w.OpenUserGuide();
    QVERIFY(w.Guide());
    QVERIFY(w.Guide()->isVisible());
    QVERIFY(WaitForPage(w.Guide(), QStringLiteral("Welcome.html")));

    // The panel has not been opened in this window before, so this click has to leave the guide
    // and open the panel in one step.
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(!w.Guide()->isVisible());
    QVERIFY(w.Page(w.pPlugins)->isVisible());
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pPlugins)));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Plugins.html")));
}

// The click lands on an element inside the help document, and the effect is read from the window:
// the Information button becomes unchecked and the panel collapses, while the page beside it stays
// visible.
void tst_infopanel::closeButtonCollapsesThePanel()
{
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Plugins"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Plugins.html")));

    QVERIFY(ClickElement(w.Panel(), QStringLiteral("#help-close")));
    // Polled because the click is handled in the web engine and reaches the window only later.
    QTRY_VERIFY_WITH_TIMEOUT(!w.Button(QStringLiteral("tb_info"))->isChecked(), 20000);
    QVERIFY(w.PanelIsCollapsedOn(w.Page(w.pPlugins)));
    QVERIFY(w.Page(w.pPlugins)->isVisible());
}

// Closing the guide shows the checked category's page and leaves the panel as it was.
void tst_infopanel::closeButtonLeavesTheGuide()
{
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Ribbon Set"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Welcome.html#Ribbon%20Set")));
    w.OpenUserGuide();
    QVERIFY(WaitForPage(w.Guide(), QStringLiteral("Welcome.html")));

    // The same element id collapses the panel when clicked there; here it is clicked in the
    // guide's view, so only the guide may close.
    QVERIFY(ClickElement(w.Guide(), QStringLiteral("#help-close")));
    QTRY_VERIFY_WITH_TIMEOUT(w.Page(w.pRibbon)->isVisible(), 20000);
    QVERIFY(!w.Guide()->isVisible());
    // The button must still be checked, since it was the guide that closed and the panel had been
    // open before.
    QVERIFY(w.Button(QStringLiteral("tb_info"))->isChecked());
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pRibbon)));
}

// Each row departs in one way from the pair "closeguidfun" and "closeguid": letter case in either
// name, an added space, or the two names exchanged.
void tst_infopanel::otherCallsCloseNothing_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("function");

    QTest::newRow("module in other case") << "CloseGuidFun"
                                          << "closeguid";
    QTest::newRow("function in other case") << "closeguidfun"
                                            << "closeGuid";
    QTest::newRow("trailing space") << "closeguidfun "
                                    << "closeguid";
    QTest::newRow("swapped") << "closeguid"
                             << "closeguidfun";
}

// Module and function are compared exactly; any other call leaves panel and guide alone.
void tst_infopanel::otherCallsCloseNothing()
{
    QFETCH(QString, module);
    QFETCH(QString, function);
    HelpWindow& w = *m_pWindow;
    w.Click(QStringLiteral("Plugins"));
    w.Click(QStringLiteral("tb_info"));
    QVERIFY(WaitForPage(w.Panel(), QStringLiteral("Plugins.html")));
    w.OpenUserGuide();
    QVERIFY(WaitForPage(w.Guide(), QStringLiteral("Welcome.html")));

    // Both placeholders are filled in one call; the "swapped" row gives
    // external.DispatchFun('closeguid', 'closeguidfun', '').
    const QString qsCall = QStringLiteral("external.DispatchFun('%1', '%2', '')").arg(module, function);
    // The call is made from both views, as each could otherwise close something of its own, and
    // each must return an empty result.
    QCOMPARE(w.Panel()->runJavascript(qsCall), QString());
    QCOMPARE(w.Guide()->runJavascript(qsCall), QString());
    // The window's answers to these calls are queued; let them run.
    QCoreApplication::sendPostedEvents();
    QVERIFY(w.Guide()->isVisible());
    QVERIFY(w.Button(QStringLiteral("tb_info"))->isChecked());
    QVERIFY(w.PanelIsOpenOn(w.Page(w.pPlugins)));
}

// In the main() this produces, the test object is declared after the application and so is
// destroyed before it.
ORVEX_WEBVIEW_TEST_MAIN(tst_infopanel)

#include "tst_infopanel.moc"
