/*
 * Tests the quick access toolbar page and its handler: which commands the tree lists, what a save
 * writes and what an import checks. Some tests read the shipped template, others a small one in
 * which the same command stands in several places. Helpers turn trees and XML into string lists,
 * so a mismatch shows up as readable paths. Clicks change the tree, SaveToXml turns checks into
 * control elements, and LoadFromXml turns such elements back into checks. The edition and the
 * settings model outlive a single test, so they are set or reset around the tests.
 */
#include "RibbonTestSupport.h"

#include "app/DlgCustomizationTool_v2.h"
#include "common/CCommon.h"
#include "pages/ribbon/CHandler_RibbonSet_TabElem.h"
#include "pages/ribbon/tab_ribbonset_tabelem.h"
#include "settings/CRibbonTemplate.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// "Open" stands on the toolbar and on the File tab, "Close" only on the File
// tab; "Find" stands in two tabs, "Twice" in two panels of one tab.
const char kPlacesTemplate[] = R"(
  <TabElements Name="TabElements" Title="Quick Access Toolbar">
    <Control Name="Ribbonbar_Search" Title="Search"/>
    <Control Name="Open" Title="Open"/>
    <Control Name="OrvexAccount" Title="Account"/>
    <Control Name="Undo" Title="Undo"/>
  </TabElements>
  <Category Name="Ribbon_Page_Bar" Title="File">
    <Panel Name="Doc" Title="Doc">
      <Control Name="Open" Title="Open"/>
      <Control Name="Close" Title="Close"/>
    </Panel>
  </Category>
  <Category Name="Home" Title="Home">
    <Panel Name="HomeFind" Title="Find">
      <Control Name="Find" Title="Find"/>
      <Control Name="Twice" Title="Twice"/>
    </Panel>
    <Panel Name="HomeMore" Title="More">
      <Control Name="Twice" Title="Twice"/>
    </Panel>
  </Category>
  <Category Name="View" Title="View">
    <Panel Name="ViewFind" Title="Find">
      <Control Name="Find" Title="Find"/>
    </Panel>
  </Category>)";

// The command items (all, or the checked ones) with the panel each one
// carries, as "path#panel".
QStringList CommandsWithPanels(QTreeWidget* pTree, bool bCheckedOnly = false)
{
    // Looks just two levels deep, because this page puts commands directly below their tab, with
    // no item for the panel. PanelRole has to supply it: the two Twice of Home would otherwise
    // read the same, and here become Home/Twice#HomeFind and Home/Twice#HomeMore. A toolbar
    // command has no panel and ends in a bare #.
    QStringList listCommands;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
        for (int j = 0; j < pGroup->childCount(); ++j) {
            QTreeWidgetItem* pItem = pGroup->child(j);
            if (bCheckedOnly && pItem->checkState(0) != Qt::Checked)
                continue;
            listCommands.append(QStringLiteral("%1/%2#%3")
                                    .arg(pGroup->data(0, Qt::UserRole).toString(),
                                         pItem->data(0, Qt::UserRole).toString(),
                                         pItem->data(0, tab_ribbonset_tabelem::PanelRole).toString()));
        }
    }
    return listCommands;
}

// What the tree of one edition must list: the toolbar's commands but the two
// fixed ones, and each tab's panel commands flattened.
QStringList ExpectedCommands(const QDomElement& ribbonUI, bool bIsEditor)
{
    // An element is left out when it is marked for the opposite edition, so the editor tests
    // OnlyReader and the reader OnlyEditor. A missing attribute reads as an empty string and keeps
    // the element.
    const auto InEdition = [bIsEditor](const QDomElement& element) {
        return element.attribute(bIsEditor ? "OnlyReader" : "OnlyEditor") != QLatin1String("1");
    };
    QStringList listCommands;
    for (QDomElement group = ribbonUI.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        if (!InEdition(group))
            continue;
        const QString qsGroup = group.attribute("Name");
        if (group.tagName() == QLatin1String("TabElements")) {
            for (QDomElement control = group.firstChildElement("Control"); !control.isNull();
                 control = control.nextSiblingElement("Control")) {
                const QString qsName = control.attribute("Name");
                if (InEdition(control) && qsName != "Ribbonbar_Search" && qsName != "OrvexAccount")
                    listCommands.append(qsGroup + '/' + qsName + '#');
            }
            continue;
        }
        for (QDomElement panel = group.firstChildElement("Panel"); !panel.isNull();
             panel = panel.nextSiblingElement("Panel")) {
            if (!InEdition(panel))
                continue;
            for (QDomElement control = panel.firstChildElement("Control"); !control.isNull();
                 control = control.nextSiblingElement("Control")) {
                if (InEdition(control))
                    listCommands.append(qsGroup + '/' + control.attribute("Name") + '#' + panel.attribute("Name"));
            }
        }
    }
    return listCommands;
}

// The control elements as "action|page|group".
QStringList Controls(const QDomElement& quickAccessBar)
{
    QStringList listControls;
    // Walks children of whatever tag and keeps the tag in the text, so an element of an unexpected
    // kind makes a comparison fail instead of being passed over.
    for (QDomElement control = quickAccessBar.firstChildElement(); !control.isNull();
         control = control.nextSiblingElement()) {
        listControls.append(QStringLiteral("%1:%2|%3|%4")
                                .arg(control.tagName(), control.attribute("action"), control.attribute("page"),
                                     control.attribute("group")));
    }
    return listControls;
}

QDomElement ParseElement(const QString& qsXml)
{
    QDomDocument document;
    // qFatal ends the run at once, so a slip in a test's own XML cannot pass for a null element.
    if (!document.setContent(qsXml))
        qFatal("Bad test XML: %s", qPrintable(qsXml));
    return document.documentElement();
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for its namesake, initTestCase runs once at the start, and init before each test and row.
// The temporary directory is shared by the tests and removed with the object.
class tst_QuickAccessBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void treeListsTemplateCommands_data();
    void treeListsTemplateCommands();
    void groupsAreNotCheckable();

    void saveDefaults();
    void savePlaces_data();
    void savePlaces();

    void importPlaces_data();
    void importPlaces();
    void handlerImport();
    void handlerRoundTrip();

private:
    QTemporaryDir m_dir;
};

void tst_QuickAccessBar::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QVERIFY(m_dir.isValid());
}

void tst_QuickAccessBar::init()
{
    // The edition is set through a static call and outlives a test. Without this reset the reader
    // row of treeListsTemplateCommands would leave the tests after it in the reader edition.
    CCommon::SetZRKAppType(APPTYPE_EDITOR);
}

void tst_QuickAccessBar::treeListsTemplateCommands_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

void tst_QuickAccessBar::treeListsTemplateCommands()
{
    QFETCH(bool, isEditor);
    // Comes before the page is built, since the tree is read right after construction and must
    // already hold this edition's commands.
    CCommon::SetZRKAppType(isEditor ? APPTYPE_EDITOR : APPTYPE_READER);

    QDomDocument document;
    QVERIFY(LoadXmlDocument(CRibbonTemplate::DefaultPath(), &document));

    tab_ribbonset_tabelem page;
    QTreeWidget* pTree = page.TreeWidget();
    QCOMPARE(CommandsWithPanels(pTree), ExpectedCommands(document.documentElement(), isEditor));

    const QStringList listPaths = ItemPaths(pTree);
    QVERIFY(!listPaths.filter("Ribbonbar_Search").size());
    QVERIFY(!listPaths.filter("OrvexAccount").size());
    // Menu entries and commands inside commands are not offered.
    QVERIFY(!listPaths.filter("Ribbon_Menu_Item_").size());
    QVERIFY(!listPaths.filter("Ribbon_Action_ShapeLine").size());

    // Only the toolbar's commands start checked.
    QTreeWidgetItem* pToolbar = pTree->topLevelItem(0);
    QCOMPARE(pToolbar->data(0, Qt::UserRole).toString(), QStringLiteral("TabElements"));
    // A lower bound keeps the comparison below from succeeding on an empty toolbar, while leaving
    // room for the template to gain commands.
    QVERIFY(pToolbar->childCount() >= 8);
    QStringList listDefaults;
    for (int i = 0; i < pToolbar->childCount(); ++i)
        listDefaults.append("TabElements/" + pToolbar->child(i)->data(0, Qt::UserRole).toString());
    QCOMPARE(CheckedPaths(pTree), listDefaults);
}

void tst_QuickAccessBar::groupsAreNotCheckable()
{
    tab_ribbonset_tabelem page(nullptr, WriteRibbonTemplate(m_dir, kPlacesTemplate));
    QTreeWidget* pTree = page.TreeWidget();
    QCOMPARE(pTree->topLevelItemCount(), 4);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
        QVERIFY(!(pGroup->flags() & Qt::ItemIsUserCheckable));
        // Qt item views draw a check box as soon as the check state role holds valid data, even
        // without the flag, so both are tested.
        QVERIFY(!pGroup->data(0, Qt::CheckStateRole).isValid());
        for (int j = 0; j < pGroup->childCount(); ++j)
            QVERIFY(pGroup->child(j)->flags() & Qt::ItemIsUserCheckable);
    }
    QCOMPARE(pTree->topLevelItem(2)->text(0), QStringLiteral("Home"));

    // Checking commands changes nothing else.
    ClickCheckBox(pTree, ItemAt(pTree, "Home/Find"));
    // The two toolbar commands were checked from the start. Find in the View tab stays unchecked,
    // so commands of equal name are independent here.
    QCOMPARE(CheckedPaths(pTree), QStringList({"TabElements/Open", "TabElements/Undo", "Home/Find"}));
}

void tst_QuickAccessBar::saveDefaults()
{
    tab_ribbonset_tabelem page;
    const QDomElement quickAccessBar = page.SaveToXml();
    QCOMPARE(quickAccessBar.tagName(), QStringLiteral("QuickAccessBar"));
    const QStringList listControls = Controls(quickAccessBar);
    QVERIFY(listControls.size() >= 8);
    QCOMPARE(listControls.first(), QStringLiteral("control:Ribbon_Action_Open|Other|Other"));
    QCOMPARE(listControls.filter("|Other|Other").size(), listControls.size());
}

// Two forms of place are expected. Commands of the toolbar and of the File tab, Ribbon_Page_Bar,
// are written with Other for page and group; those of the remaining tabs carry the Names of their
// tab and panel. Open and Undo begin checked, so they appear in rows that do not click them.
void tst_QuickAccessBar::savePlaces_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("controls");

    // Open starts checked, so this click removes it, and the Open in the File tab does not step
    // in.
    QTest::newRow("default unchecked") << QStringList({"TabElements/Open"})
                                       << QStringList({"control:Undo|Other|Other"});
    QTest::newRow("File tab command") << QStringList({"Ribbon_Page_Bar/Close"})
                                      << QStringList({"control:Open|Other|Other", "control:Undo|Other|Other",
                                                      "control:Close|Other|Other"});
    QTest::newRow("other tab command") << QStringList({"View/Find"})
                                       << QStringList({"control:Open|Other|Other", "control:Undo|Other|Other",
                                                       "control:Find|View|ViewFind"});
    // Find and both Twice make the Home tab complete, but the result is still one control per
    // command. The two Twice differ in their group alone.
    QTest::newRow("whole tab checked, tab not written")
        << QStringList({"Home/Find", "Home/Twice", "HomeMore"})
        << QStringList({"control:Open|Other|Other", "control:Undo|Other|Other", "control:Find|Home|HomeFind",
                        "control:Twice|Home|HomeFind", "control:Twice|Home|HomeMore"});
}

void tst_QuickAccessBar::savePlaces()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, controls);

    tab_ribbonset_tabelem page(nullptr, WriteRibbonTemplate(m_dir, kPlacesTemplate));
    QTreeWidget* pTree = page.TreeWidget();
    // Home's children are Find, Twice and Twice at 0, 1 and 2, as the panels are flattened. The
    // path Home/Twice fits both, so the one from HomeMore is taken by index.
    for (const QString& qsClick : clicks) {
        // "HomeMore" names the second "Twice" of the Home tab by its panel.
        QTreeWidgetItem* pItem = qsClick == "HomeMore" ? ItemAt(pTree, "Home")->child(2) : ItemAt(pTree, qsClick);
        ClickCheckBox(pTree, pItem);
    }
    QCOMPARE(Controls(page.SaveToXml()), controls);
}

void tst_QuickAccessBar::importPlaces_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("no control clears the defaults") << "<QuickAccessBar/>" << QStringList();
    // Other does not tell the toolbar from the File tab. Open stands in both, and the toolbar
    // takes precedence.
    QTest::newRow("File tab command of a toolbar name goes to the toolbar")
        << R"(<QuickAccessBar><control action="Open" page="Other" group="Other"/></QuickAccessBar>)"
        << QStringList({"TabElements/Open#"});
    QTest::newRow("File tab command goes to the File tab")
        << R"(<QuickAccessBar><control action="Close" page="Other" group="Other"/></QuickAccessBar>)"
        << QStringList({"Ribbon_Page_Bar/Close#Doc"});
    QTest::newRow("command of a tab goes exactly there")
        << R"(<QuickAccessBar><control action="Find" page="View" group="ViewFind"/></QuickAccessBar>)"
        << QStringList({"View/Find#ViewFind"});
    QTest::newRow("command of two panels goes to the stored panel")
        << R"(<QuickAccessBar><control action="Twice" page="Home" group="HomeMore"/></QuickAccessBar>)"
        << QStringList({"Home/Twice#HomeMore"});
    // No tab is called Elsewhere, but the group holds the Name of a tab, and that is enough to
    // place the command.
    QTest::newRow("tab named as group fits")
        << R"(<QuickAccessBar><control action="Find" page="Elsewhere" group="View"/></QuickAccessBar>)"
        << QStringList({"View/Find#ViewFind"});
    // Find is on neither the toolbar nor the File tab, so Other gives it no place. Elements that
    // fit nowhere do not stop the import: Undo at the end is still restored.
    QTest::newRow("unfitting and foreign elements are ignored") << R"(<QuickAccessBar>
                <control action="Find" page="Nowhere" group="NoPanel"/>
                <control action="Missing" page="Other" group="Other"/>
                <control action="Find" page="Other" group="Other"/>
                <Control action="Undo" page="Other" group="Other"/>
                <control action="Undo" page="Other" group="Other"/>
              </QuickAccessBar>)" << QStringList({"TabElements/Undo#"});
}

void tst_QuickAccessBar::importPlaces()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, checked);

    tab_ribbonset_tabelem page(nullptr, WriteRibbonTemplate(m_dir, kPlacesTemplate));
    QTreeWidget* pTree = page.TreeWidget();
    // Adds a check that no row expects, so a load that merely added to the present state would
    // fail.
    ClickCheckBox(pTree, ItemAt(pTree, "Home/Find"));
    page.LoadFromXml(ParseElement(xml));

    QCOMPARE(CommandsWithPanels(pTree, true), checked);
    // The tab of each restored command is opened.
    for (const QString& qsCommand : checked)
        QVERIFY(ItemAt(pTree, qsCommand.section('/', 0, 0))->isExpanded());
}

void tst_QuickAccessBar::handlerImport()
{
    CHandler_RibbonSet_TabElem handler(true);
    QCOMPARE(handler.GetTabId(), 1);
    QCOMPARE(handler.GetTabTitle(), QStringLiteral("Quick Access Toolbar"));
    QVERIFY(!handler.IsEditorOnly());

    EditorXmlData data;
    data.m_domQuickAccessBar = ParseElement(
        R"(<QuickAccessBar><control action="Ribbon_Action_Find" page="Ribbon_Page_Home" group="Ribbon_Panel_Home_Find"/></QuickAccessBar>)");
    // No page has been built yet, so there is nothing to import into.
    QVERIFY(!handler.ImportProperty(nullptr, &data));

    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    QTreeWidget* pTree = page->findChild<QTreeWidget*>("treeWidget");
    const QStringList listDefaults = CheckedPaths(pTree);

    EditorXmlData empty;
    // A null element and a null data pointer are both refused, and the checks stay. This differs
    // from an empty QuickAccessBar element, which clears them.
    QVERIFY(!handler.ImportProperty(page.get(), &empty));
    QVERIFY(!handler.ImportProperty(page.get(), nullptr));
    QCOMPARE(CheckedPaths(pTree), listDefaults);

    // The widget argument is not consulted.
    QWidget other;
    QVERIFY(handler.ImportProperty(&other, &data));
    QCOMPARE(CheckedPaths(pTree), QStringList({"Ribbon_Page_Home/Ribbon_Action_Find"}));
    QVERIFY(ItemAt(pTree, "Ribbon_Page_Home")->isExpanded());
}

void tst_QuickAccessBar::handlerRoundTrip()
{
    CHandler_RibbonSet_TabElem source(true);
    std::unique_ptr<QWidget> sourcePage(source.GetWidget(true));
    QTreeWidget* pSource = sourcePage->findChild<QTreeWidget*>("treeWidget");
    // Redo starts checked, so its click unchecks it. The round trip thus covers a removed default,
    // a File tab command saved as Other, and one command hosted by two tabs.
    for (const QString& qsPath :
         QStringList{"TabElements/Ribbon_Action_Redo", "Ribbon_Page_Bar/Ribbon_Action_Close",
                     "Ribbon_Page_Protect/Ribbon_Action_FillandSign", "Ribbon_Page_Form/Ribbon_Action_FillandSign"})
        ClickCheckBox(pSource, ItemAt(pSource, qsPath));
    const QStringList listChecked = CheckedPaths(pSource);
    QVERIFY(!listChecked.contains("TabElements/Ribbon_Action_Redo"));

    EditorXmlData* pModel = DlgCustomizationTool_v2::m_pEditorXmlData;
    source.OnBeforeSave();
    // Form comes before Protect although Protect was clicked first, so the controls are not
    // written in the order of clicks.
    QCOMPARE(Controls(pModel->m_domQuickAccessBar).filter("Ribbon_Action_FillandSign"),
             QStringList({"control:Ribbon_Action_FillandSign|Ribbon_Page_Form|Ribbon_Panel_Form_Fill",
                          "control:Ribbon_Action_FillandSign|Ribbon_Page_Protect|Ribbon_Panel_Protect_Sign"}));

    // A second handler with a page of its own starts from the defaults, so equal checks must come
    // from the model.
    CHandler_RibbonSet_TabElem target(true);
    std::unique_ptr<QWidget> targetPage(target.GetWidget(true));
    QVERIFY(target.ImportProperty(targetPage.get(), pModel));
    QCOMPARE(CheckedPaths(targetPage->findChild<QTreeWidget*>("treeWidget")), listChecked);
    // The model is static, so it is emptied again for whoever uses it next.
    pModel->m_domQuickAccessBar = QDomElement();
}

// Supplies main with the application object that widgets need. The moc output is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_QuickAccessBar)
#include "tst_quickaccessbar.moc"
