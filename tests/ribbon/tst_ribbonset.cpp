/*
 * Tests the two-tab ribbon page by building real pages, clicking their buttons and tree check
 * boxes, and comparing what the widgets then show. One group of tests checks the page itself: its
 * buttons, its stack, and which sub-pages it accepts and in what order. The other group follows
 * the tree states from the widgets into the shared settings model, directly or through a file, and
 * back into a fresh page. That model and the application type outlive a single test, so the tests
 * that use the model clear it before they begin. A page must exist before its handler can save or
 * import anything.
 */
#include "RibbonTestSupport.h"

#include "app/DlgCustomizationTool_v2.h"
#include "common/CCommon.h"
#include "common/IRibbonSetHandler.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "pages/ribbon/tab_ribbonset.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"
#include "support/FakeSubPage.h"

#include <QDomDocument>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// A Ribbon Set sub-page whose answers a test chooses.
class CFakeRibbonSubPage : public CFakeSubPage<IRibbonSetHandler>
{
public:
    using CFakeSubPage::CFakeSubPage;
    void OnBeforeSave() override {}
};

// Returns the tool buttons from left to right, because findChildren gives them in object-tree
// order, which need not match the screen. The search is recursive, so a QToolButton inside a
// sub-page would be counted as well. The order rests on x positions, so it means something only
// once the buttons have been laid out.
QList<QToolButton*> TabButtons(QWidget* pPage)
{
    QList<QToolButton*> listButtons = pPage->findChildren<QToolButton*>();
    std::sort(listButtons.begin(), listButtons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    return listButtons;
}

// Gives the texts of all checked buttons, not just the first. Comparing the result with a
// one-entry list therefore proves both that the right button is checked and that no other one is.
QStringList CheckedButtons(QWidget* pPage)
{
    QStringList listChecked;
    for (QToolButton* pButton : TabButtons(pPage)) {
        if (pButton->isChecked())
            listChecked.append(pButton->text());
    }
    return listChecked;
}

} // namespace

// Qt Test calls initTestCase first and then the other private slots in the order they are
// declared. A slot ending in _data is not a test itself: it supplies the rows for the slot of the
// same name, which runs once per row.
class tst_RibbonSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pageHoldsBothSubPages_data();
    void pageHoldsBothSubPages();
    void tabButtonsSwitchTheStack();
    void registerRefusals_data();
    void registerRefusals();
    void subPagesInIdOrder();
    void forwardsImportAndSave();
    void settingsFileRoundTrip();
    void profileRoundTrip();

private:
    // Hides the Organize tab's layout panel and the Share tab, unchecks one
    // toolbar default and checks a Home command; returns both trees' states.
    QStringList ChangeTrees(QWidget* pPage);
    QStringList TreeStates(QWidget* pPage);

    // Holds the files the round-trip tests write. The directory and its contents are removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_RibbonSet::initTestCase()
{
    // Registers the compiled-in resources explicitly. When resources are linked from a static
    // library, the linker can drop their automatic registration, and lookups would then find
    // nothing.
    Q_INIT_RESOURCE(customizationtool);
    QVERIFY(m_dir.isValid());
    CCommon::SetZRKAppType(APPTYPE_EDITOR);
}

void tst_RibbonSet::pageHoldsBothSubPages_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

void tst_RibbonSet::pageHoldsBothSubPages()
{
    QFETCH(bool, isEditor);
    // The application type is set globally as well as passed to the handler, so that both agree
    // for the row being run.
    CCommon::SetZRKAppType(isEditor ? APPTYPE_EDITOR : APPTYPE_READER);

    CHandler_RibbonSet handler(isEditor);
    // The test owns the page through the unique_ptr. As it is declared after the handler, the page
    // is destroyed first when the test ends.
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    // A second request must hand back the same page. If it built a new one, the handler and the
    // test would be working on different widgets.
    QCOMPARE(handler.GetWidget(true), page.get());
    QCOMPARE(page->objectName(), QStringLiteral("tab_ribbonset"));

    auto* pStack = page->findChild<QStackedWidget*>("stackedWidget");
    QVERIFY(pStack);
    QCOMPARE(pStack->count(), 2);
    QCOMPARE(pStack->widget(0)->objectName(), QStringLiteral("tab_ribbonset_ribcate"));
    QCOMPARE(pStack->widget(1)->objectName(), QStringLiteral("tab_ribbonset_tabelem"));
    QCOMPARE(pStack->currentIndex(), 0);
    QCOMPARE(page->findChild<QLabel*>("label_Options")->text(), QStringLiteral("Options"));

    const QList<QToolButton*> listButtons = TabButtons(page.get());
    QCOMPARE(listButtons.size(), 2);
    QCOMPARE(listButtons.at(0)->text(), QStringLiteral("Ribbon Category"));
    QCOMPARE(listButtons.at(0)->objectName(), QStringLiteral("Ribbon Category"));
    QCOMPARE(listButtons.at(1)->text(), QStringLiteral("Quick Access Toolbar"));
    QCOMPARE(CheckedButtons(page.get()), QStringList({"Ribbon Category"}));
    QCOMPARE(listButtons.at(0)->height(), 40);

    // The page gives no value through the default GetProperty.
    QVERIFY(!handler.GetProperty(QStringLiteral("treeWidget")).isValid());
    // Puts back the type chosen in initTestCase, since the reader row would otherwise leave its
    // own type to the tests that follow.
    CCommon::SetZRKAppType(APPTYPE_EDITOR);
}

void tst_RibbonSet::tabButtonsSwitchTheStack()
{
    CHandler_RibbonSet handler(true);
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    page->resize(1200, 650);
    page->show();
    // The page has to be on screen before the buttons are collected and clicked: showing it runs
    // the layout, which fixes the positions that TabButtons sorts by.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto* pStack = page->findChild<QStackedWidget*>("stackedWidget");
    const QList<QToolButton*> listButtons = TabButtons(page.get());

    QTest::mouseClick(listButtons.at(1), Qt::LeftButton);
    QCOMPARE(pStack->currentWidget()->objectName(), QStringLiteral("tab_ribbonset_tabelem"));
    QCOMPARE(CheckedButtons(page.get()), QStringList({"Quick Access Toolbar"}));

    // Clicking the checked button again keeps it checked.
    QTest::mouseClick(listButtons.at(1), Qt::LeftButton);
    QCOMPARE(CheckedButtons(page.get()), QStringList({"Quick Access Toolbar"}));

    QTest::mouseClick(listButtons.at(0), Qt::LeftButton);
    QCOMPARE(pStack->currentWidget()->objectName(), QStringLiteral("tab_ribbonset_ribcate"));
    QCOMPARE(CheckedButtons(page.get()), QStringList({"Ribbon Category"}));
}

// Id 0 is already taken when a row runs, so id 1 is the free one. Each refused row breaks a single
// rule and keeps the other values acceptable, so a failure points to the rule concerned. For
// example, the reader row uses the free id 1 and has a widget, and only its editor-only flag
// stands in the way.
void tst_RibbonSet::registerRefusals_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("hasWidget");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("free id") << true << 1 << false << true << true;
    QTest::newRow("editor-only in the editor") << true << 1 << true << true << true;
    QTest::newRow("editor-only in the reader") << false << 1 << true << true << false;
    QTest::newRow("id 2") << true << 2 << false << true << false;
    QTest::newRow("negative id") << true << -1 << false << true << false;
    QTest::newRow("duplicate id") << true << 0 << false << true << false;
    QTest::newRow("no widget") << true << 1 << false << false << false;
}

void tst_RibbonSet::registerRefusals()
{
    QFETCH(bool, isEditor);
    QFETCH(int, id);
    QFETCH(bool, editorOnly);
    QFETCH(bool, hasWidget);
    QFETCH(bool, accepted);

    tab_ribbonset page(isEditor, nullptr);
    // Occupies id 0 with a sub-page that suits both application types. This makes the duplicate
    // row a real clash and gives the counts below a starting value of 1.
    QVERIFY(page.Register(std::make_shared<CFakeRibbonSubPage>(0, false, true)));
    auto* pStack = page.findChild<QStackedWidget*>("stackedWidget");
    QCOMPARE(pStack->count(), 1);

    auto handler = std::make_shared<CFakeRibbonSubPage>(id, editorOnly, hasWidget);
    QCOMPARE(page.Register(handler), accepted);
    // Buttons, stack pages and handlers must grow together. A refusal that still added to one of
    // them would leave a button without a page, or a page without a button.
    QCOMPARE(TabButtons(&page).size(), accepted ? 2 : 1);
    QCOMPARE(pStack->count(), accepted ? 2 : 1);
    QCOMPARE(int(page.Handlers().size()), accepted ? 2 : 1);
    // A refused sub-page's widget is not made, so none is left without owner.
    if (!accepted)
        QVERIFY(!handler->GetWidget(false));
    // Adding a second sub-page must not move the user away from the first.
    QCOMPARE(pStack->currentIndex(), 0);

    QVERIFY(!page.Register(nullptr));
    QVERIFY(!page.CreateTabButton(nullptr));
}

void tst_RibbonSet::subPagesInIdOrder()
{
    tab_ribbonset page(true, nullptr);
    // Registers id 1 before id 0 on purpose: if the page kept the order of registration, the list
    // below would be 1, 0 instead of 0, 1.
    QVERIFY(page.Register(std::make_shared<CFakeRibbonSubPage>(1, false, true)));
    QVERIFY(page.Register(std::make_shared<CFakeRibbonSubPage>(0, false, true)));

    QList<int> listIds;
    for (const auto& entry : page.Handlers())
        listIds.append(entry.second->GetTabId());
    QCOMPARE(listIds, QList<int>({0, 1}));

    page.resize(800, 568);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QList<QToolButton*> listButtons = TabButtons(&page);
    QCOMPARE(listButtons.at(0)->text(), QStringLiteral("Fake 0"));
    QCOMPARE(listButtons.at(1)->text(), QStringLiteral("Fake 1"));
    // The sub-page with the lowest id is the selected one, although it was registered last. The
    // button and the stack are checked separately because they could disagree.
    QCOMPARE(CheckedButtons(&page), QStringList({"Fake 0"}));
    QCOMPARE(page.findChild<QStackedWidget*>("stackedWidget")->currentWidget(),
             page.Handlers().at(0)->GetWidget(false));
}

QStringList tst_RibbonSet::ChangeTrees(QWidget* pPage)
{
    // Both sub-pages name their tree "treeWidget", so each search goes through the sub-page first.
    // Searching from the whole page could return either tree.
    auto* pRibCate = pPage->findChild<QWidget*>("tab_ribbonset_ribcate")->findChild<QTreeWidget*>("treeWidget");
    auto* pTabElem = pPage->findChild<QWidget*>("tab_ribbonset_tabelem")->findChild<QTreeWidget*>("treeWidget");
    // Items are addressed by a path of names joined with slashes, from the top level down. Each
    // click toggles a box, so calling this method twice on the same page would not give the same
    // states.
    ClickCheckBox(pRibCate, ItemAt(pRibCate, "Ribbon_Page_Organize/Ribbon_Panel_Organize_Layout"));
    ClickCheckBox(pRibCate, ItemAt(pRibCate, "Ribbon_Page_Share"));
    ClickCheckBox(pRibCate, ItemAt(pRibCate, "Ribbon_Page_View/Ribbon_Panel_View_Display/Ribbon_Action_RotateView/"
                                             "Ribbon_Menu_Item_RotateRight"));
    ClickCheckBox(pTabElem, ItemAt(pTabElem, "TabElements/Ribbon_Action_Snapshot"));
    ClickCheckBox(pTabElem, ItemAt(pTabElem, "Ribbon_Page_Home/Ribbon_Action_ZoomIn"));
    ClickCheckBox(pTabElem, ItemAt(pTabElem, "Ribbon_Page_Bar/Ribbon_Action_PrintPreview"));
    return TreeStates(pPage);
}

QStringList tst_RibbonSet::TreeStates(QWidget* pPage)
{
    // The category tree comes first and the toolbar tree second. The lists from two pages can be
    // compared directly because both are built in this order.
    return ItemStates(pPage->findChild<QWidget*>("tab_ribbonset_ribcate")->findChild<QTreeWidget*>("treeWidget")) +
           ItemStates(pPage->findChild<QWidget*>("tab_ribbonset_tabelem")->findChild<QTreeWidget*>("treeWidget"));
}

void tst_RibbonSet::forwardsImportAndSave()
{
    EditorXmlData* pModel = DlgCustomizationTool_v2::m_pEditorXmlData;
    pModel->Clear();

    CHandler_RibbonSet handler(true);
    // Without a page there are no trees to fill or read, so import reports failure and the save
    // below must leave the model untouched.
    QVERIFY(!handler.ImportProperty(nullptr, pModel));
    handler.OnBeforeSave();
    QVERIFY(pModel->m_domRibbonUI.isNull());

    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    const QStringList listStates = ChangeTrees(page.get());
    handler.OnBeforeSave();
    QCOMPARE(pModel->m_domRibbonUI.tagName(), QStringLiteral("RibbonUI"));
    QCOMPARE(pModel->m_domQuickAccessBar.tagName(), QStringLiteral("QuickAccessBar"));

    CHandler_RibbonSet other(true);
    std::unique_ptr<QWidget> otherPage(other.GetWidget(true));
    // Records the default states before the import, for the last check of this test.
    const QStringList listUntouched = TreeStates(otherPage.get());
    // The widget argument may be null here because the handler has already made its page.
    QVERIFY(other.ImportProperty(nullptr, pModel));
    QCOMPARE(TreeStates(otherPage.get()), listStates);

    // A model without trees leaves both as they are.
    pModel->Clear();
    QVERIFY(other.ImportProperty(otherPage.get(), pModel));
    QCOMPARE(TreeStates(otherPage.get()), listStates);
    // Guards the comparisons above: had the clicks changed nothing, a fresh page would match even
    // if import did no work.
    QVERIFY(listUntouched != listStates);
}

void tst_RibbonSet::settingsFileRoundTrip()
{
    EditorXmlData* pModel = DlgCustomizationTool_v2::m_pEditorXmlData;
    // The save functions below take a document but no model. This makes sure the model the page
    // writes to is the global one.
    QCOMPARE(pModel, &g_editorXmlData);
    pModel->Clear();

    CHandler_RibbonSet handler(true);
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    const QStringList listStates = ChangeTrees(page.get());
    handler.OnBeforeSave();

    QDomDocument document;
    CCommon::EditorXmlCreateEmptyXml(document, true);
    CCommon::EditorXmlSavePreferences(document, QString());
    CCommon::EditorXmlSavePlugins(document);
    CCommon::EditorXmlSaveInstallation(document, QString());
    CCommon::EditorXmlSaveRibbonSet(document);
    const QString qsPath = m_dir.filePath("ProfStore.xml");
    QVERIFY(CCommon::EditorXmlWriteFile(document, qsPath));

    // Emptying the model first means that the restored states can come only from the file.
    pModel->Clear();
    QVERIFY(CCommon::ParseXml(qsPath, pModel));
    CHandler_RibbonSet restored(true);
    std::unique_ptr<QWidget> restoredPage(restored.GetWidget(true));
    QVERIFY(restored.ImportProperty(restoredPage.get(), pModel));
    QCOMPARE(TreeStates(restoredPage.get()), listStates);
    pModel->Clear();
}

void tst_RibbonSet::profileRoundTrip()
{
    EditorXmlData* pModel = DlgCustomizationTool_v2::m_pEditorXmlData;
    pModel->Clear();

    CHandler_RibbonSet handler(true);
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    const QStringList listStates = ChangeTrees(page.get());
    handler.OnBeforeSave();
    // The identifier ends with the same UUID that is stored on its own in the next line.
    pModel->m_profileInfo.m_qsIdentifier = QStringLiteral("host.0A1B2C3D-0000-4000-8000-000000000001");
    pModel->m_profileInfo.m_qsUUID = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");

    const QString qsPath = m_dir.filePath("ribbon.mobileconfig");
    QVERIFY(CProfileGenerator::CreateProfile(*pModel, qsPath, true));

    // As in the settings file test, the model is emptied so that the import has to supply the
    // trees.
    pModel->Clear();
    QVERIFY(CProfileGenerator::ImportProfile(qsPath, pModel, true));
    CHandler_RibbonSet restored(true);
    std::unique_ptr<QWidget> restoredPage(restored.GetWidget(true));
    QVERIFY(restored.ImportProperty(restoredPage.get(), pModel));
    QCOMPARE(TreeStates(restoredPage.get()), listStates);
    pModel->Clear();
}

// Supplies main with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_RibbonSet)
#include "tst_ribbonset.moc"
