/*
 * Exercises the Preferences page, its sub-pages, the Installation Options page and the way the
 * main window takes them in. Tests mostly build a real page through its handler, drive it with
 * Register, ImportProperty, mouse clicks or keys, and read the result back through GetProperty,
 * GetInfoName or the child widgets found by object name. The helpers at the top reach the list of
 * titles and the stack of sub-pages, which should agree with each other and with the page's
 * handler map. Each test makes its own handlers and pages, so no page state passes from one test
 * to the next. GetWidget(true) builds a page on demand, while GetWidget(false) only asks whether
 * one exists, and many checks rest on that difference.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "common/IPreferenceHandler.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/preference/CPreferSubPages.h"
#include "pages/preference/tab_installoption.h"
#include "pages/preference/tab_preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "settings/EditorXmlData.h"
#include "support/FakeSubPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListView>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using FakeSubPage = CFakeSubPage<IPreferenceHandler>;

// GetWidget(true) builds the page on the first call and hands back the same one later. The cast
// gives null if the widget is of another class. The page has no parent here, so the caller must
// delete it, which most tests do with a QScopedPointer declared after the handler, so that the
// page goes first.
tab_preference* buildPage(CHandler_Preference& handler)
{
    return qobject_cast<tab_preference*>(handler.GetWidget(true));
}

// Looks the list up by object name, so renaming it in the form breaks the helpers built on this
// one.
QListView* listView(QWidget* pPage)
{
    return pPage->findChild<QListView*>(QStringLiteral("listView"));
}

// Returns the titles in display order. The list must use a QStringListModel directly; putting a
// proxy model in between would make the cast give null.
QStringList rows(QWidget* pPage)
{
    return qobject_cast<QStringListModel*>(listView(pPage)->model())->stringList();
}

// A layout is a QObject child of its widget or parent layout, so findChild reaches it at any
// depth. The type alone picks it out, which relies on the page's own stack being the first
// QStackedLayout found.
QStackedLayout* subPageStack(QWidget* pPage)
{
    return pPage->findChild<QStackedLayout*>();
}

// Clicks the middle of the row with the given title, as a user would. The page must already be
// shown, because the row's rectangle comes from the laid-out view. A missing title fails the test
// and returns from this helper only, so the caller still runs its next line.
void clickRow(QWidget* pPage, const QString& qsTitle)
{
    QListView* pList = listView(pPage);
    const int nRow = rows(pPage).indexOf(qsTitle);
    QVERIFY2(nRow >= 0, qPrintable(qsTitle));
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list view itself.
    const QRect rect = pList->visualRect(pList->model()->index(nRow, 0));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Object names of the sub-pages that only an editor page holds. They account for the difference
// between the seven editor rows and the three reader rows in subPagesPerEdition_data.
const QStringList kEditorOnlyWidgets = {
    "tab_prefer_advertisement",
    "tab_prefer_login_domain",
    "tab_prefer_imanage",
    "tab_prefer_myapps",
};

// The first widget a layout places, looking into nested layouts.
QWidget* firstPlacedWidget(QLayout* pLayout)
{
    // The null test in the loop condition ends the recursion: an item that is a spacer or a hidden
    // widget has no layout, so the nested call returns null and the search moves on to the next
    // item.
    for (int i = 0; pLayout && i < pLayout->count(); ++i) {
        QLayoutItem* pItem = pLayout->itemAt(i);
        // isHidden is true only for a widget hidden explicitly, so one whose parent is not on
        // screen still counts as placed.
        if (pItem->widget() && !pItem->widget()->isHidden())
            return pItem->widget();
        if (QWidget* pNested = firstPlacedWidget(pItem->layout()))
            return pNested;
    }
    return nullptr;
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// named like a test with _data added fills the table for it, and the test then runs once per row,
// so the two names must stay in step.
class tst_preferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void subPagesPerEdition_data();
    void subPagesPerEdition();
    void registerRefusals_data();
    void registerRefusals();

    void rowClick_data();
    void rowClick();
    void arrowsSelectReturnSwitches();
    void connectsToMainWindowByName();
    void infoNameBeforeBuilt();

    void propertyLookup_data();
    void propertyLookup();
    void propertyOnNeverBuiltPage();

    void importSetsEachSimplePage();
    void importRefusals();
    void aipImportMapping_data();
    void aipImportMapping();

    void installOptionPage();
    void installOptionAbsentInProfileMode();
    void subPagesShareMargins();
};

// Runs once before the first test. Resources linked in from a static library may not register
// themselves, so this is done by hand before a page is built that might need them.
void tst_preferences::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
}

// The expected rows are in alphabetical order without regard to case, not in id order.
// "Advertisement" precedes "AIP", which a plain character comparison would reverse, and "Security
// Setting" with id 6 precedes "Start Page" with id 5.
void tst_preferences::subPagesPerEdition_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<QStringList>("expectedRows");

    QTest::newRow("reader") << false
                            << QStringList{"AIP Default and Mandatory Labeling", "Security Setting", "Start Page"};
    QTest::newRow("editor") << true
                            << QStringList{"Advertisement",
                                           "AIP Default and Mandatory Labeling",
                                           "Configure Login Domain",
                                           "Enable iManage10 SSO Login",
                                           "Hide My Apps",
                                           "Security Setting",
                                           "Start Page"};
}

// Checks that the title list, the stack and the handler map all hold the same number of sub-pages,
// 3 for a reader and 7 for an editor, so that none is registered in one place and forgotten in
// another.
void tst_preferences::subPagesPerEdition()
{
    QFETCH(bool, bIsEditor);
    QFETCH(QStringList, expectedRows);

    CHandler_Preference handler(bIsEditor);
    QScopedPointer<tab_preference> pPage(buildPage(handler));
    QVERIFY(pPage);
    // A second request to build must return the existing page and not a new one.
    QCOMPARE(handler.GetWidget(true), pPage.data());

    QCOMPARE(rows(pPage.data()), expectedRows);
    QCOMPARE(subPageStack(pPage.data())->count(), expectedRows.size());
    QCOMPARE(static_cast<int>(pPage->Handlers().size()), expectedRows.size());
    for (const QString& qsName : kEditorOnlyWidgets)
        QCOMPARE(pPage->findChild<QWidget*>(qsName) != nullptr, bIsEditor);

    // The page opens on the first row, selected.
    QCOMPARE(pPage->GetCurrentHandler()->GetTabTitle(), expectedRows.first());
    // The current handler and the highlighted row are checked separately, since one could be right
    // while the other is not set.
    const QModelIndexList selected = listView(pPage.data())->selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 0);
}

// Each refused row breaks exactly one condition and meets the others, so a failure points at a
// single rule. The same fake with id 2 and the editor-only flag is refused by a reader page and
// accepted by an editor page.
void tst_preferences::registerRefusals_data()
{
    QTest::addColumn<bool>("bPageEditor");
    QTest::addColumn<int>("nId");
    QTest::addColumn<bool>("bEditorOnly");
    QTest::addColumn<bool>("bHasWidget");
    QTest::addColumn<bool>("bAccepted");

    // The page already holds the Start Page sub-page under id 5.
    QTest::newRow("highest id") << true << 7 << false << true << true;
    QTest::newRow("id above 7") << true << 8 << false << true << false;
    QTest::newRow("duplicate id") << true << 5 << false << true << false;
    QTest::newRow("editor-only, reader") << false << 2 << true << true << false;
    QTest::newRow("editor-only, editor") << true << 2 << true << true << true;
    QTest::newRow("no widget") << true << 2 << false << false << false;
}

void tst_preferences::registerRefusals()
{
    QFETCH(bool, bPageEditor);
    QFETCH(int, nId);
    QFETCH(bool, bEditorOnly);
    QFETCH(bool, bHasWidget);
    QFETCH(bool, bAccepted);

    // The page is made directly, without CHandler_Preference, so it holds just the sub-pages
    // registered here.
    tab_preference page(bPageEditor);
    auto pStartPage = std::make_shared<CHandler_Prefer_StartPage>(bPageEditor);
    QVERIFY(page.Register(pStartPage));
    // A null handler must be refused without adding a row, which the counts below confirm.
    QVERIFY(!page.Register(nullptr));

    auto pFake = std::make_shared<FakeSubPage>(nId, bEditorOnly, bHasWidget);
    QCOMPARE(page.Register(pFake), bAccepted);

    // The Start Page alone gives 1, and an accepted fake makes it 2.
    const int nExpected = bAccepted ? 2 : 1;
    QCOMPARE(rows(&page).size(), nExpected);
    QCOMPARE(subPageStack(&page)->count(), nExpected);
    // For the duplicate id this shows that the first handler keeps its place in the map. The cast
    // is there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(page.Handlers().at(5), std::static_pointer_cast<IPreferenceHandler>(pStartPage));
    // Registering a further sub-page must not move the page away from the one that is already
    // current.
    QCOMPARE(page.GetCurrentHandler(), std::static_pointer_cast<IPreferenceHandler>(pStartPage));
    if (bAccepted) {
        // An accepted sub-page has its widget built and placed inside the page during Register.
        QVERIFY(page.isAncestorOf(pFake->GetWidget(false)));
    } else {
        // A refused sub-page leaves no widget behind.
        QVERIFY(!pFake->GetWidget(false));
        QCOMPARE(pFake->m_nBuilt, 0);
    }
}

// The help anchor is not simply the encoded row title. "Security Setting" leads to a plural anchor
// and "Hide My Apps" to the bare file name, so these rows pin down the exceptions next to the
// regular cases.
void tst_preferences::rowClick_data()
{
    QTest::addColumn<QString>("qsTitle");
    QTest::addColumn<QString>("qsWidget");
    QTest::addColumn<int>("nId");
    QTest::addColumn<QString>("qsInfoName");

    QTest::newRow("Start Page") << "Start Page"
                                << "tab_prefer_startpage" << 5 << "Preferences.html#Start%20Page";
    QTest::newRow("Security, plural anchor") << "Security Setting"
                                             << "tab_prefer_security" << 6 << "Preferences.html#Security%20Settings";
    QTest::newRow("Hide My Apps, no anchor") << "Hide My Apps"
                                             << "tab_prefer_myapps" << 4 << "Preferences.html";
    QTest::newRow("AIP") << "AIP Default and Mandatory Labeling"
                         << "tab_prefer_AIP" << 2 << "Preferences.html#AIP%20Default%20and%20Mandatory%20Labeling";
    // This row is already current when the page opens, so it shows that clicking the current row
    // still emits the signal.
    QTest::newRow("first row again") << "Advertisement"
                                     << "tab_prefer_advertisement" << 1 << "Preferences.html#Advertisement";
}

// One click must do four things together: emit the signal once, bring up the right widget, change
// the current handler and change the help name reported by the outer handler.
void tst_preferences::rowClick()
{
    QFETCH(QString, qsTitle);
    QFETCH(QString, qsWidget);
    QFETCH(int, nId);
    QFETCH(QString, qsInfoName);

    CHandler_Preference handler(true);
    QScopedPointer<tab_preference> pPage(buildPage(handler));
    pPage->resize(1200, 650);
    pPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPage.data()));
    // The spy is attached after the page is built and shown, so signals sent during set-up are not
    // counted and the expected 1 belongs to the click alone.
    QSignalSpy spy(pPage.data(), &tab_preference::sig_reloadinformation);

    clickRow(pPage.data(), qsTitle);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(subPageStack(pPage.data())->currentWidget()->objectName(), qsWidget);
    QCOMPARE(pPage->GetCurrentHandler()->GetTabId(), nId);
    QCOMPARE(handler.GetInfoName(), qsInfoName);
}

// The arrows only move the selection; Return opens the selected sub-page.
void tst_preferences::arrowsSelectReturnSwitches()
{
    CHandler_Preference handler(true);
    QScopedPointer<tab_preference> pPage(buildPage(handler));
    pPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPage.data()));
    QSignalSpy spy(pPage.data(), &tab_preference::sig_reloadinformation);
    QListView* pList = listView(pPage.data());
    // Remembered before the keys are pressed, to prove later that the stack has not moved.
    QWidget* pFirst = subPageStack(pPage.data())->currentWidget();

    pList->setFocus();
    QTest::keyClick(pList, Qt::Key_Down);
    QTest::keyClick(pList, Qt::Key_Down);

    // Only a move away from the first row is required, not an exact row. Without this check, keys
    // that never reached the list would make the two checks below pass for nothing.
    QVERIFY(pList->currentIndex().row() > 0);
    QCOMPARE(subPageStack(pPage.data())->currentWidget(), pFirst);
    QCOMPARE(spy.count(), 0);

    QTest::keyClick(pList, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    // The opened sub-page must be the one under the highlight, wherever the arrows left it.
    QCOMPARE(pPage->GetCurrentHandler()->GetTabTitle(), pList->currentIndex().data().toString());
}

// QObject::disconnect returns true only if it removed a connection, so it serves here as a test
// for whether the connection existed. The signal and slot signatures must match the declarations,
// since they are looked up as text at run time.
void tst_preferences::connectsToMainWindowByName()
{
    // Without the main window the page connects to nothing.
    {
        CHandler_Preference handler(true);
        QScopedPointer<tab_preference> pPage(buildPage(handler));
        // The window is created after the page, so the page had no main window to find while it
        // was being built, and it must not be connected afterwards either.
        DlgCustomizationTool_v2 laterWindow(true, CONFIGTYPE_PACKAGE);
        QVERIFY(!QObject::disconnect(pPage.data(), SIGNAL(sig_reloadinformation()), &laterWindow,
                                     SLOT(On_ReloadInformation())));
    }

    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    auto pHandler = std::make_shared<CHandler_Preference>(true);
    QVERIFY(window.Register(pHandler));
    window.show(); // profile mode places the pages at the first show
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Asking with false does not build anything, so a page returned here was built by the window.
    // The window is also its owner, which is why no scoped pointer holds it.
    auto* pPage = qobject_cast<tab_preference*>(pHandler->GetWidget(false));
    QVERIFY(pPage);
    QCOMPARE(pPage->window(), &window);
    QVERIFY(QObject::disconnect(pPage, SIGNAL(sig_reloadinformation()), &window, SLOT(On_ReloadInformation())));
}

// Before a page exists there is no current sub-page to add an anchor for, so the plain file name
// is the answer. Asking for it must not build the page as a side effect.
void tst_preferences::infoNameBeforeBuilt()
{
    CHandler_Preference handler(true);
    QCOMPARE(handler.GetInfoName(), QStringLiteral("Preferences.html"));
    QVERIFY(!handler.GetWidget(false));
}

// The expected type depends on the control: bool for a check box, int for the combo box and a
// string for the domain table. An invalid QVariant means that no sub-page answered to the name,
// which is also what a reader page gives for controls of editor-only sub-pages.
void tst_preferences::propertyLookup_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<QString>("qsName");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("start page check box") << true << "checkBox_showStartPg" << QVariant(true);
    QTest::newRow("advertisement check box") << true << "checkBox_removeAdvertise" << QVariant(false);
    QTest::newRow("my apps check box") << true << "cb_hidemyapps" << QVariant(false);
    QTest::newRow("iManage check box") << true << "cb_biManageLogin" << QVariant(false);
    QTest::newRow("AIP combo box") << true << "cb_aip_options" << QVariant(0);
    QTest::newRow("domain table, from its sub-page") << true << "tableView_domains" << QVariant(QString());
    QTest::newRow("unknown name") << true << "no_such_control" << QVariant();
    QTest::newRow("reader: advertisement") << false << "checkBox_removeAdvertise" << QVariant();
    QTest::newRow("reader: my apps") << false << "cb_hidemyapps" << QVariant();
    QTest::newRow("reader: iManage") << false << "cb_biManageLogin" << QVariant();
    QTest::newRow("reader: domain table") << false << "tableView_domains" << QVariant();
    QTest::newRow("reader: start page") << false << "checkBox_showStartPg" << QVariant(true);
}

void tst_preferences::propertyLookup()
{
    QFETCH(bool, bIsEditor);
    QFETCH(QString, qsName);
    QFETCH(QVariant, expected);

    CHandler_Preference handler(bIsEditor);
    QScopedPointer<tab_preference> pPage(buildPage(handler));

    const QVariant value = handler.GetProperty(qsName);
    // QVariant comparison may convert between types, so 0 and false can count as equal. Comparing
    // the types first keeps an int from passing where a bool is expected.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
}

// A page that was never built answers false as a real bool for known and unknown names alike. This
// differs from a built page, where checkBox_showStartPg starts as true and an unknown name gives
// an invalid QVariant.
void tst_preferences::propertyOnNeverBuiltPage()
{
    CHandler_Preference handler(true);
    for (const QString& qsName : {QStringLiteral("checkBox_showStartPg"), QStringLiteral("no_such_control")}) {
        const QVariant value = handler.GetProperty(qsName);
        QCOMPARE(value.userType(), int(QMetaType::Bool));
        QCOMPARE(value.toBool(), false);
    }
    QVERIFY(!handler.GetWidget(false));
}

// Two imports with opposite values run on one page, so each control is seen to change both ways
// and a value left over from the first import would show in the second.
void tst_preferences::importSetsEachSimplePage()
{
    CHandler_Preference handler(true);
    QScopedPointer<tab_preference> pPage(buildPage(handler));
    const QStringList names = {"checkBox_showStartPg", "checkBox_removeAdvertise", "cb_hidemyapps", "cb_biManageLogin"};

    // Each value differs from the form's state before the import.
    for (bool bValue : {true, false}) {
        EditorXmlData data;
        // Inverted because this box starts checked while the other three start clear. The first
        // pass therefore sets it to false and the others to true, and each one has to move.
        data.m_bShowStartPage = !bValue;
        data.m_bRemoveAdvertise = bValue;
        data.m_bHideMyApps = bValue;
        data.m_bIManageUseOAuth2 = bValue;
        data.m_bHasMIPCheckPolicy = true;
        data.m_nMIPCheckPolicyOnDocSave = bValue ? 1 : 0;
        QVERIFY(handler.ImportProperty(pPage.data(), &data));

        QCOMPARE(handler.GetProperty(names[0]), QVariant(!bValue));
        for (int i = 1; i < names.size(); ++i)
            QCOMPARE(handler.GetProperty(names[i]), QVariant(bValue));
        // The combo index is the stored value plus one here: true stores 1 and gives index 2,
        // false stores 0 and gives index 1.
        QCOMPARE(handler.GetProperty(QStringLiteral("cb_aip_options")), QVariant(bValue ? 2 : 1));
    }
}

// An import needs both a living page and data. It must return false, without touching the
// controls, when either is missing.
void tst_preferences::importRefusals()
{
    EditorXmlData data;
    CHandler_Preference handler(true);
    QVERIFY(!handler.ImportProperty(nullptr, &data)); // never built

    QScopedPointer<tab_preference> pPage(buildPage(handler));
    QVERIFY(!handler.ImportProperty(pPage.data(), nullptr));
    // Still the initial value, so the refused import changed nothing.
    QCOMPARE(handler.GetProperty(QStringLiteral("checkBox_showStartPg")), QVariant(true));

    // Sub-page handlers outlive their widgets, which go with the page.
    const std::shared_ptr<IPreferenceHandler> pStartPage = pPage->Handlers().at(5);
    // Deleting the page deletes the sub-page widgets with it. Both the outer handler and the
    // sub-page handler kept above must then report no widget and refuse an import, instead of
    // using a pointer to a deleted one.
    pPage.reset();
    QVERIFY(!handler.GetWidget(false));
    QVERIFY(!handler.ImportProperty(nullptr, &data));
    QVERIFY(!pStartPage->GetWidget(false));
    QVERIFY(!pStartPage->ImportProperty(nullptr, &data));
}

// Only 0 and 1 have an entry of their own, at index 1 and 2. Other values fall back to index 0,
// and so does a stored value whose policy flag is not set.
void tst_preferences::aipImportMapping_data()
{
    QTest::addColumn<bool>("bHasPolicy");
    QTest::addColumn<int>("nValue");
    QTest::addColumn<int>("nIndex");

    QTest::newRow("no policy, value 0") << false << 0 << 0;
    QTest::newRow("no policy, value 1") << false << 1 << 0;
    QTest::newRow("value 0: Disabled") << true << 0 << 1;
    QTest::newRow("value 1: Enabled") << true << 1 << 2;
    QTest::newRow("value 2: Default") << true << 2 << 0;
    QTest::newRow("value -1: Default") << true << -1 << 0;
}

void tst_preferences::aipImportMapping()
{
    QFETCH(bool, bHasPolicy);
    QFETCH(int, nValue);
    QFETCH(int, nIndex);

    // A reader handler is enough, as the AIP sub-page belongs to both editions.
    CHandler_Preference handler(false);
    QScopedPointer<tab_preference> pPage(buildPage(handler));
    auto* pCombo = pPage->findChild<QComboBox*>(QStringLiteral("cb_aip_options"));
    QCOMPARE(pCombo->count(), 3);
    QCOMPARE(pCombo->itemText(1), QStringLiteral("Disabled"));
    // Starts from an index other than the expected one, so an import that does nothing cannot
    // pass. An expected 0 starts at 1, and an expected 2 starts at (2 + 1) % 3 = 0.
    pCombo->setCurrentIndex((nIndex + 1) % 3);

    EditorXmlData data;
    data.m_bHasMIPCheckPolicy = bHasPolicy;
    data.m_nMIPCheckPolicyOnDocSave = nValue;
    QVERIFY(handler.ImportProperty(pPage.data(), &data));

    QCOMPARE(pCombo->currentIndex(), nIndex);
    QCOMPARE(handler.GetProperty(QStringLiteral("cb_aip_options")), QVariant(nIndex));
}

// Follows one handler from before its page exists, through import, to a user's click. The order
// matters: the import leaves the box clear, and the click at the end then has to set it.
void tst_preferences::installOptionPage()
{
    CHandler_InstallOption handler(true);
    EditorXmlData data;
    QVERIFY(!handler.ImportProperty(nullptr, &data)); // never built
    QVERIFY(!handler.GetWidget(false));
    QCOMPARE(handler.GetInfoName(), QStringLiteral("Installation%20Options.html"));

    QScopedPointer<QWidget> pPage(handler.GetWidget(true));
    QVERIFY(qobject_cast<tab_installoption*>(pPage.data()));
    auto* pCheck = pPage->findChild<QCheckBox*>(QStringLiteral("cb_defaultpdf"));
    QCOMPARE(pCheck->text(), QStringLiteral("Set as the default PDF viewer"));
    QCOMPARE(handler.GetProperty(QStringLiteral("cb_defaultpdf")), QVariant(true));

    data.m_bSetAsDefaultViewer = false;
    QVERIFY(handler.ImportProperty(pPage.data(), &data));
    QCOMPARE(handler.GetProperty(QStringLiteral("cb_defaultpdf")), QVariant(false));
    data.m_bSetAsDefaultViewer = true;
    // The refused import must leave the box clear, as the previous import set it.
    QVERIFY(!handler.ImportProperty(pPage.data(), nullptr));
    QVERIFY(!pCheck->isChecked());

    // The user's click is what the page reports.
    pPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPage.data()));
    // Clicks near the left edge, where the indicator sits. The widget can be wider than its
    // clickable part, so its centre might miss.
    QTest::mouseClick(pCheck, Qt::LeftButton, Qt::NoModifier, QPoint(8, pCheck->height() / 2));
    QCOMPARE(handler.GetProperty(QStringLiteral("cb_defaultpdf")), QVariant(true));
}

// Profile mode refuses the Installation Options handler at Register while accepting the other
// three. The checks then look for traces of it after the first show: a button, a built page, its
// check box and an answer to a property query.
void tst_preferences::installOptionAbsentInProfileMode()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    auto pInstallOption = std::make_shared<CHandler_InstallOption>(true);
    QVERIFY(!window.Register(pInstallOption));
    QVERIFY(window.Register(std::make_shared<CHandler_Preference>(true)));
    QVERIFY(window.Register(std::make_shared<CHandler_RibbonSet>(true)));
    QVERIFY(window.Register(std::make_shared<CHandler_Plugins>(true)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!window.findChild<QToolButton*>(QStringLiteral("Installation Options")));
    // Shows that the buttons can be found by title at all, which gives the missing one above its
    // meaning.
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("Preferences")));
    QVERIFY(!pInstallOption->GetWidget(false));
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("cb_defaultpdf")));
    // Starts as true so that the lookup has to write false itself. The returned false alone would
    // not tell an unchecked box from a missing one.
    bool bAnswered = true;
    QCOMPARE(window.GetHandlerProperty<bool>(QStringLiteral("cb_defaultpdf"), &bAnswered), false);
    QVERIFY(!bAnswered);
}

// Every sub-page puts its first box, and the first control in it, at the same place,
// so switching sub-pages does not make the content jump.
void tst_preferences::subPagesShareMargins()
{
    CHandler_Preference handler(true);
    tab_preference* pPage = buildPage(handler);
    pPage->resize(1100, 600);
    pPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPage));

    QStackedLayout* pStack = subPageStack(pPage);
    // Keyed by object name, so the sub-pages need distinct names for each to be compared.
    QMap<QString, QPoint> boxes;
    QMap<QString, QPoint> controls;
    for (int i = 0; i < pStack->count(); ++i) {
        QWidget* pSubPage = pStack->widget(i);
        pStack->setCurrentIndex(i);
        // Lets pending layout work finish for the sub-page just made current. Positions read
        // before that could be stale.
        QCoreApplication::processEvents();
        auto* pBox = pSubPage->findChild<QGroupBox*>();
        QVERIFY2(pBox, qPrintable(pSubPage->objectName()));
        QWidget* pControl = firstPlacedWidget(pBox->layout());
        QVERIFY2(pControl, qPrintable(pSubPage->objectName()));
        // Positions are taken relative to the sub-page, so they can be compared between sub-pages
        // wherever the window stands.
        boxes[pSubPage->objectName()] = pBox->mapTo(pSubPage, QPoint(0, 0));
        controls[pSubPage->objectName()] = pControl->mapTo(pSubPage, QPoint(0, 0));
    }
    for (const QString& qsName : boxes.keys()) {
        // The first entry in name order is the reference, so equality with it means that all boxes
        // share one position.
        QVERIFY2(boxes.value(qsName) == boxes.first(), qPrintable(qsName));
        // The controls differ in kind and inner margin; their top edge is what jumps.
        QVERIFY2(controls.value(qsName).y() == controls.first().y(), qPrintable(qsName));
    }
}

// Supplies main, which creates the application object and runs the tests. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_preferences)
#include "tst_preferences.moc"
