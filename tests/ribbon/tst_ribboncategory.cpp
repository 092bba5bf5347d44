/*
 * Tests the page that hides parts of the ribbon, and its handler; a checked item stands for a
 * hidden element. The tree mirrors the template's elements for one edition. A click spreads down
 * to the item's subtree, up to its ancestors as checked or partial, and across to the partner of a
 * common action. SaveToXml writes the affected branches as nested elements with Text and Hidden,
 * and LoadFromXml turns them back into check states. The edition must be set before a page is
 * built, which init does for the editor.
 */
#include "RibbonTestSupport.h"

#include "app/DlgCustomizationTool_v2.h"
#include "common/CCommon.h"
#include "pages/ribbon/CHandler_RibbonSet_RibCate.h"
#include "pages/ribbon/tab_ribbonset_ribcate.h"
#include "settings/CRibbonTemplate.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Two tabs share the common action Ribbon_Action_EditText; Ribbon_Action_QuickOcr
// stands four times (two pairs), Ribbon_Action_Bookmark three times (a pair and
// one alone). A menu entry of a common action is a common action itself.
const char kCommonTemplate[] = R"(
  <Category Name="A" Title="A">
    <Panel Name="A1" Title="A1">
      <Control Name="Ribbon_Action_EditText" Title="Edit Text"/>
      <Control Name="Ribbon_Action_QuickOcr" Title="OCR"/>
      <Control Name="Ribbon_Action_Bookmark" Title="Bookmark"/>
      <Control Name="Ribbon_Action_EditPageObject" Title="Edit Object">
        <SubItem Name="Ribbon_Action_EditPageObject_Text" Title="Text"/>
        <SubItem Name="Ribbon_Action_EditPageObject_Image" Title="Image"/>
      </Control>
      <Control Name="Plain" Title="Plain"/>
    </Panel>
  </Category>
  <Category Name="B" Title="B">
    <Panel Name="B1" Title="B1">
      <Control Name="Ribbon_Action_EditText" Title="Edit Text"/>
      <Control Name="Other" Title="Other"/>
    </Panel>
    <Panel Name="B2" Title="B2">
      <Control Name="Ribbon_Action_QuickOcr" Title="OCR"/>
      <Control Name="Ribbon_Action_Bookmark" Title="Bookmark"/>
      <Control Name="Ribbon_Action_EditPageObject" Title="Edit Object">
        <SubItem Name="Ribbon_Action_EditPageObject_Text" Title="Text"/>
        <SubItem Name="Ribbon_Action_EditPageObject_Image" Title="Image"/>
      </Control>
    </Panel>
  </Category>
  <Category Name="C" Title="C">
    <Panel Name="C1" Title="C1">
      <Control Name="Ribbon_Action_QuickOcr" Title="OCR"/>
      <Control Name="Ribbon_Action_Bookmark" Title="Bookmark"/>
    </Panel>
    <Panel Name="C2" Title="C2">
      <Control Name="Ribbon_Action_QuickOcr" Title="OCR"/>
    </Panel>
  </Category>)";

// Every level of nesting the template knows, the toolbar element included.
const char kNestingTemplate[] = R"(
  <TabElements Name="TabElements" Title="Quick Access Toolbar">
    <Control Name="Open" Title="Open"/>
    <Control Name="Save" Title="Save">
      <SubItem Name="SaveAs" Title="Save As"/>
    </Control>
  </TabElements>
  <!-- a comment between elements -->
  <Category Name="Cat" Title="Cat">
    <Panel Name="Pan" Title="Pan">
      <Control Name="Cmd" Title="Cmd">
        <SubItem Name="Sub" Title="Sub">
          <SubItem Name="SubSub" Title="SubSub"/>
          <SubItem Name="SubSub2" Title="SubSub2"/>
        </SubItem>
        <SubItem Name="Sub2" Title="Sub2"/>
      </Control>
      <Control Name="Menu" Title="Menu">
        <Control Name="Inner" Title="Inner"/>
        <Control Name="Inner2" Title="Inner2"/>
      </Control>
      <Control Name="Cmd2" Title="Cmd2"/>
    </Panel>
    <Panel Name="Pan2" Title="Pan2">
      <Control Name="Cmd3" Title="Cmd3"/>
    </Panel>
  </Category>
  <Category Name="Cat2" Title="Cat2">
    <Panel Name="Pan3" Title="Pan3">
      <Control Name="Cmd4" Title="Cmd4"/>
    </Panel>
  </Category>)";

// The element names from RibbonUI down to the first element without children,
// each with its Text and Hidden, as "Name(Text,Hidden)" joined by " > ".
QString FirstChain(const QDomElement& ribbonUI)
{
    // Follows first children alone, so later siblings do not show. That suits a save that leaves a
    // single branch: hiding Cmd2 in the nesting template gives Category(Cat,0) > Panel(Pan,0) >
    // Control(Cmd2,1).
    QStringList listParts;
    for (QDomElement element = ribbonUI.firstChildElement(); !element.isNull(); element = element.firstChildElement())
        listParts.append(
            QStringLiteral("%1(%2,%3)").arg(element.tagName(), element.attribute("Text"), element.attribute("Hidden")));
    return listParts.join(QStringLiteral(" > "));
}

// What the tree of one edition must hold: the template's elements in pre-order,
// those of the other edition left out with their subtrees.
void ExpectedPaths(const QDomElement& element, const QString& qsPrefix, bool bIsEditor, QStringList* pPaths)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The editor skips what is marked OnlyReader and the reader what is marked OnlyEditor. The
        // value has to be exactly 1, and skipping before the recursion drops the whole subtree
        // with the element.
        if (child.attribute(bIsEditor ? "OnlyReader" : "OnlyEditor") == QLatin1String("1"))
            continue;
        const QString qsPath = qsPrefix + child.attribute("Name");
        pPaths->append(qsPath);
        ExpectedPaths(child, qsPath + '/', bIsEditor, pPaths);
    }
}

QDomElement ParseElement(const QString& qsXml)
{
    QDomDocument document;
    if (!document.setContent(qsXml))
        qFatal("Bad test XML: %s", qPrintable(qsXml));
    return document.documentElement();
}

} // namespace

// The slots run in the order of their declaration, with init before each test and data row, and a
// slot ending in _data fills the table its namesake fetches from. m_dir is shared by the tests and
// removed with the object.
class tst_RibbonCategory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void editionFilter_data();
    void editionFilter();
    void templateTreeMatchesTemplate_data();
    void templateTreeMatchesTemplate();
    void unreadableTemplateGivesEmptyTree_data();
    void unreadableTemplateGivesEmptyTree();

    void checkingPropagates();
    void commonActionPartners_data();
    void commonActionPartners();
    void commonActionsOfTheTemplate();

    void saveNothingHidden();
    void saveChains_data();
    void saveChains();
    void saveHiddenToolbar();

    void loadRestoresSavedStates();
    void loadSkipsUnknownText();
    void loadEmptyRibbonUIClearsAll();
    void handlerImportRefusals_data();
    void handlerImportRefusals();
    void handlerSavesIntoModel();

private:
    QTemporaryDir m_dir;
};

void tst_RibbonCategory::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QVERIFY(m_dir.isValid());
}

void tst_RibbonCategory::init()
{
    // The edition persists beyond a test, and two data-driven tests switch to the reader, so each
    // test begins by returning to the editor.
    CCommon::SetZRKAppType(APPTYPE_EDITOR);
}

void tst_RibbonCategory::editionFilter_data()
{
    QTest::addColumn<int>("appType");
    QTest::addColumn<QStringList>("expected");

    // Keep stays in both editions because an empty mark and a 0 do not count as 1, and Value2
    // stays because 2 does not either. EditorCmd goes together with Under, which has no mark
    // itself.
    QTest::newRow("reader drops OnlyEditor") << int(APPTYPE_READER)
                                             << QStringList({"Both", "Both/P", "Both/P/Keep", "Both/P/Keep/K",
                                                             "Both/P/ReaderCmd", "Both/P/Value2", "ReaderTab"});
    // ReaderCmd and ReaderTab are gone, and the unmarked K is joined by EditorSub. EditorTab
    // brings its empty panel P along, so a panel without commands is still listed.
    QTest::newRow("editor drops OnlyReader")
        << int(APPTYPE_EDITOR)
        << QStringList({"Both", "Both/P", "Both/P/Keep", "Both/P/Keep/K", "Both/P/Keep/EditorSub", "Both/P/EditorCmd",
                        "Both/P/EditorCmd/Under", "Both/P/Value2", "Both/EditorPanel", "Both/EditorPanel/Inside",
                        "EditorTab", "EditorTab/P"});
}

void tst_RibbonCategory::editionFilter()
{
    QFETCH(int, appType);
    QFETCH(QStringList, expected);
    // The column holds a plain int, so the value is cast back here. This has to precede the page,
    // whose tree is built for the edition in force.
    CCommon::SetZRKAppType(ZRK_APPTYPE(appType));

    const QString qsPath = WriteRibbonTemplate(m_dir, R"(
      <Category Name="Both" Title="Both">
        <Panel Name="P" Title="P">
          <Control Name="Keep" Title="Keep" OnlyEditor="" OnlyReader="0">
            <SubItem Name="K" Title="K"/>
            <SubItem Name="EditorSub" Title="E" OnlyEditor="1"/>
          </Control>
          <Control Name="EditorCmd" Title="E" OnlyEditor="1">
            <SubItem Name="Under" Title="U"/>
          </Control>
          <Control Name="ReaderCmd" Title="R" OnlyReader="1"/>
          <Control Name="Value2" Title="V" OnlyEditor="2"/>
        </Panel>
        <Panel Name="EditorPanel" Title="E" OnlyEditor="1">
          <Control Name="Inside" Title="I"/>
        </Panel>
      </Category>
      <Category Name="EditorTab" Title="E" OnlyEditor="1"><Panel Name="P" Title="P"/></Category>
      <Category Name="ReaderTab" Title="R" OnlyReader="1"/>)");
    tab_ribbonset_ribcate page(nullptr, qsPath);
    QCOMPARE(ItemPaths(page.TreeWidget()), expected);
}

void tst_RibbonCategory::templateTreeMatchesTemplate_data()
{
    QTest::addColumn<bool>("isEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

void tst_RibbonCategory::templateTreeMatchesTemplate()
{
    QFETCH(bool, isEditor);
    CCommon::SetZRKAppType(isEditor ? APPTYPE_EDITOR : APPTYPE_READER);

    QDomDocument document;
    QVERIFY(LoadXmlDocument(CRibbonTemplate::DefaultPath(), &document));
    QStringList listExpected;
    ExpectedPaths(document.documentElement(), QString(), isEditor, &listExpected);

    tab_ribbonset_ribcate page;
    QTreeWidget* pTree = page.TreeWidget();
    // Compares the complete pre-order, nested menu entries included, with the walk that
    // ExpectedPaths made of the same template.
    QCOMPARE(ItemPaths(pTree), listExpected);
    QVERIFY(CheckedPaths(pTree).isEmpty());
    QVERIFY(ItemAt(pTree, "TabElements"));
    QVERIFY(ItemAt(pTree, "Ribbon_Page_Bar"));
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home")->text(0), QStringLiteral("Home"));
    QCOMPARE(pTree->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("TabElements"));
}

void tst_RibbonCategory::unreadableTemplateGivesEmptyTree_data()
{
    QTest::addColumn<QString>("content");
    // A null string stands for the file that does not exist; the other rows hold text to be
    // written.
    QTest::newRow("missing file") << QString();
    QTest::newRow("not well-formed") << "<RibbonUI><Category Name=\"A\">";
    QTest::newRow("other root") << "<Ribbon><Category Name=\"A\" Title=\"A\"/></Ribbon>";
    // The entity is declared and used properly, so what is refused is the internal DTD itself.
    QTest::newRow("internal DTD")
        << "<!DOCTYPE RibbonUI [<!ENTITY a \"b\">]><RibbonUI><Category Name=\"A\" Title=\"&a;\"/></RibbonUI>";
    // The first root would make a usable tree by itself; the element after it voids the whole
    // document.
    QTest::newRow("element after the root") << "<RibbonUI><Category Name=\"A\" Title=\"A\"/></RibbonUI><RibbonUI/>";
}

void tst_RibbonCategory::unreadableTemplateGivesEmptyTree()
{
    QFETCH(QString, content);
    QString qsPath = m_dir.filePath("missing.xml");
    if (!content.isNull()) {
        qsPath = m_dir.filePath("broken.xml");
        // The file object lives in this block, so its destructor flushes and closes the file
        // before the page below reads it. Moved outside, it could leave the text in its buffer.
        QFile file(qsPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
    }
    tab_ribbonset_ribcate page(nullptr, qsPath);
    QCOMPARE(page.TreeWidget()->topLevelItemCount(), 0);
    QCOMPARE(page.SaveToXml().childNodes().count(), 0);
}

void tst_RibbonCategory::checkingPropagates()
{
    tab_ribbonset_ribcate page(nullptr, WriteRibbonTemplate(m_dir, kNestingTemplate));
    QTreeWidget* pTree = page.TreeWidget();

    ClickCheckBox(pTree, ItemAt(pTree, "Cat"));
    QStringList listChecked = CheckedPaths(pTree);
    // Cat and its twelve descendants: Pan with Cmd, Sub, SubSub, SubSub2, Sub2, Menu, Inner,
    // Inner2 and Cmd2, then Pan2 with Cmd3.
    QCOMPARE(listChecked.size(), 13);
    QVERIFY(listChecked.contains("Cat/Pan/Cmd/Sub/SubSub"));
    QVERIFY(listChecked.contains("Cat/Pan/Menu/Inner"));
    QCOMPARE(ItemAt(pTree, "Cat2")->checkState(0), Qt::Unchecked);

    ClickCheckBox(pTree, ItemAt(pTree, "Cat/Pan/Cmd2"));
    QCOMPARE(ItemAt(pTree, "Cat/Pan/Cmd2")->checkState(0), Qt::Unchecked);
    // One unchecked command makes Pan and Cat partial, while the neighbouring branches Pan2 and
    // Cmd keep their full checks.
    QCOMPARE(ItemAt(pTree, "Cat/Pan")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Cat")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Cat/Pan2")->checkState(0), Qt::Checked);
    QCOMPARE(ItemAt(pTree, "Cat/Pan/Cmd")->checkState(0), Qt::Checked);

    // A partially checked grandchild makes every ancestor partial.
    ClickCheckBox(pTree, ItemAt(pTree, "Cat2"));
    ClickCheckBox(pTree, ItemAt(pTree, "Cat/Pan/Cmd2"));
    QCOMPARE(ItemAt(pTree, "Cat")->checkState(0), Qt::Checked);
    ClickCheckBox(pTree, ItemAt(pTree, "Cat/Pan/Cmd/Sub/SubSub"));
    QCOMPARE(ItemAt(pTree, "Cat/Pan/Cmd/Sub")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Cat/Pan/Cmd")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Cat/Pan")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Cat")->checkState(0), Qt::PartiallyChecked);

    // Clicking a partially checked item checks its whole subtree again.
    ClickCheckBox(pTree, ItemAt(pTree, "Cat"));
    QCOMPARE(CheckedPaths(pTree).size(), 13 + 3);

    // Unchecking the last checked child unchecks the parent.
    ClickCheckBox(pTree, ItemAt(pTree, "Cat2/Pan3/Cmd4"));
    QCOMPARE(ItemAt(pTree, "Cat2/Pan3")->checkState(0), Qt::Unchecked);
    QCOMPARE(ItemAt(pTree, "Cat2")->checkState(0), Qt::Unchecked);
}

// Partners are formed by order of occurrence in the tree: the first with the second, the third
// with the fourth, and an odd last one stays alone. QuickOcr stands in A1, B2, C1 and C2, which
// pairs A1 with B2 and C1 with C2. Bookmark stands in A1, B2 and C1, so the one in C1 has no
// partner. A panel enters an expected list when its commands are all checked.
void tst_RibbonCategory::commonActionPartners_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("first of a pair checks the second")
        << "A/A1/Ribbon_Action_EditText" << QStringList({"A/A1/Ribbon_Action_EditText", "B/B1/Ribbon_Action_EditText"});
    QTest::newRow("second of a pair checks the first")
        << "B/B1/Ribbon_Action_EditText" << QStringList({"A/A1/Ribbon_Action_EditText", "B/B1/Ribbon_Action_EditText"});
    // C2 is listed because this is its sole command; C1 also holds Bookmark and is merely partial.
    QTest::newRow("third pairs with fourth")
        << "C/C1/Ribbon_Action_QuickOcr"
        << QStringList({"C/C1/Ribbon_Action_QuickOcr", "C/C2", "C/C2/Ribbon_Action_QuickOcr"});
    QTest::newRow("first of four leaves third and fourth")
        << "A/A1/Ribbon_Action_QuickOcr" << QStringList({"A/A1/Ribbon_Action_QuickOcr", "B/B2/Ribbon_Action_QuickOcr"});
    QTest::newRow("odd third stays alone")
        << "C/C1/Ribbon_Action_Bookmark" << QStringList({"C/C1/Ribbon_Action_Bookmark"});
    // The click spreads to the two entries, and the partner in B2 is checked with its own entries.
    // B2 itself stays partial, as OCR and Bookmark are not touched.
    QTest::newRow("menu entries follow their menu's partner")
        << "A/A1/Ribbon_Action_EditPageObject"
        << QStringList({"A/A1/Ribbon_Action_EditPageObject",
                        "A/A1/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Text",
                        "A/A1/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Image",
                        "B/B2/Ribbon_Action_EditPageObject",
                        "B/B2/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Text",
                        "B/B2/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Image"});
    // Hiding B2 reaches into A1 for three actions. A1 is not listed, because Edit Text and Plain
    // remain, and C keeps its OCR pair and its single Bookmark unchecked.
    QTest::newRow("a panel takes the partners of its actions along")
        << "B/B2"
        << QStringList(
               {"A/A1/Ribbon_Action_QuickOcr", "A/A1/Ribbon_Action_Bookmark", "A/A1/Ribbon_Action_EditPageObject",
                "A/A1/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Text",
                "A/A1/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Image", "B/B2",
                "B/B2/Ribbon_Action_QuickOcr", "B/B2/Ribbon_Action_Bookmark", "B/B2/Ribbon_Action_EditPageObject",
                "B/B2/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Text",
                "B/B2/Ribbon_Action_EditPageObject/Ribbon_Action_EditPageObject_Image"});
}

void tst_RibbonCategory::commonActionPartners()
{
    QFETCH(QString, click);
    QFETCH(QStringList, checked);

    tab_ribbonset_ribcate page(nullptr, WriteRibbonTemplate(m_dir, kCommonTemplate));
    QTreeWidget* pTree = page.TreeWidget();
    ClickCheckBox(pTree, ItemAt(pTree, click));
    QCOMPARE(CheckedPaths(pTree), checked);

    // Every ancestor of a checked item is checked or partial, the others unchecked.
    for (const QString& qsCategory : QStringList{"A", "B", "C"}) {
        QTreeWidgetItem* pCategory = ItemAt(pTree, qsCategory);
        // The slash after the category name limits the match to items below it. A category counts
        // as touched even when its share is the partner alone: clicking Edit Text in A makes B
        // partial as well.
        const bool bTouched = std::any_of(checked.begin(), checked.end(),
                                          [&](const QString& qs) { return qs.startsWith(qsCategory + '/'); });
        QCOMPARE(pCategory->checkState(0) != Qt::Unchecked, bTouched);
    }

    // Unchecking the clicked item clears its partners as well.
    ClickCheckBox(pTree, ItemAt(pTree, click));
    // The clicked item is fully checked by now, so the second click unchecks it. An empty list
    // shows that the partner went too; the category states are read as well because CheckedPaths
    // does not report partial items.
    QCOMPARE(CheckedPaths(pTree), QStringList());
    QCOMPARE(ItemAt(pTree, "A")->checkState(0), Qt::Unchecked);
    QCOMPARE(ItemAt(pTree, "B")->checkState(0), Qt::Unchecked);
}

void tst_RibbonCategory::commonActionsOfTheTemplate()
{
    // The shipped template lists each common action at least twice.
    tab_ribbonset_ribcate page;
    QTreeWidget* pTree = page.TreeWidget();
    const QStringList listPaths = ItemPaths(pTree);
    for (const QString& qsName : QStringList{
             "Ribbon_Action_SearchHighlight", "Ribbon_Action_EditPageObject", "Ribbon_Action_EditPageObject_Text",
             "Ribbon_Action_EditPageObject_Image", "Ribbon_Action_EditPageObject_Shape",
             "Ribbon_Action_EditPageObject_Shading", "Ribbon_Action_EditPageObject_All", "Ribbon_Action_EditText",
             "Ribbon_Action_Bookmark", "Ribbon_Action_QuickOcr", "Ribbon_Action_RotateView",
             "Ribbon_Menu_Item_RotateLeft", "Ribbon_Action_Typewriter", "Ribbon_Action_FillandSign"}) {
        // The slash makes the whole last part of a path match, so a name that is just the tail of
        // a longer one is not counted. Two hits are the least that can form a pair.
        const int nCount = std::count_if(listPaths.begin(), listPaths.end(),
                                         [&](const QString& qs) { return qs.endsWith('/' + QString(qsName)); });
        QVERIFY2(nCount >= 2, qPrintable(qsName));
    }

    // Hiding the Edit tab hides the Home tab's shortcuts to its commands; the
    // Edit tab's Quick OCR is the third one of its name and takes no partner.
    ClickCheckBox(pTree, ItemAt(pTree, "Ribbon_Page_Edit"));
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home/Ribbon_Panel_Home_Edit/Ribbon_Action_EditText")->checkState(0),
             Qt::Checked);
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home/Ribbon_Panel_Home_Edit/Ribbon_Action_EditPageObject")->checkState(0),
             Qt::Checked);
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home/Ribbon_Panel_Home_Edit")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Home/Ribbon_Panel_Home_Edit/Ribbon_Action_QuickOcr")->checkState(0),
             Qt::Unchecked);
    // One hidden command would be enough to make this tab partial, so the click on Edit has
    // touched nothing in it.
    QCOMPARE(ItemAt(pTree, "Ribbon_Page_Convert")->checkState(0), Qt::Unchecked);
}

void tst_RibbonCategory::saveNothingHidden()
{
    tab_ribbonset_ribcate page;
    const QDomElement ribbonUI = page.SaveToXml();
    // With nothing checked, a save still returns a RibbonUI element, empty but not null. The
    // handler's import tells the two apart: it accepts an empty one, which clears the tree, and
    // refuses a null one.
    QCOMPARE(ribbonUI.tagName(), QStringLiteral("RibbonUI"));
    QVERIFY(!ribbonUI.hasChildNodes());
    QVERIFY(!ribbonUI.hasAttributes());
}

// A save writes the branch from the top level down to the checked item and leaves untouched
// branches out. Hidden is 1 on a checked item and 0 on a partial one, whose element is there to
// lead to the hidden part.
void tst_RibbonCategory::saveChains_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("chain");

    QTest::newRow("one command") << "Cat/Pan/Cmd2"
                                 << "Category(Cat,0) > Panel(Pan,0) > Control(Cmd2,1)";
    QTest::newRow("menu entry") << "Cat/Pan/Cmd/Sub2"
                                << "Category(Cat,0) > Panel(Pan,0) > Control(Cmd,0) > SubItem(Sub2,1)";
    QTest::newRow("entry below an entry")
        << "Cat/Pan/Cmd/Sub/SubSub2"
        << "Category(Cat,0) > Panel(Pan,0) > Control(Cmd,0) > SubItem(Sub,0) > SubItem(SubSub2,1)";
    // In the template Inner2 is a Control inside a Control; below a command the save writes
    // SubItem all the same.
    QTest::newRow("command inside a command") << "Cat/Pan/Menu/Inner2"
                                              << "Category(Cat,0) > Panel(Pan,0) > Control(Menu,0) > SubItem(Inner2,1)";
    // SaveAs is the one entry of Save, so checking it checks Save too, and both get 1. The toolbar
    // stays at 0 since Open is not hidden.
    QTest::newRow("toolbar menu entry") << "TabElements/Save/SaveAs"
                                        << "TabElements(TabElements,0) > Control(Save,1) > SubItem(SaveAs,1)";
}

void tst_RibbonCategory::saveChains()
{
    QFETCH(QString, click);
    QFETCH(QString, chain);

    tab_ribbonset_ribcate page(nullptr, WriteRibbonTemplate(m_dir, kNestingTemplate));
    ClickCheckBox(page.TreeWidget(), ItemAt(page.TreeWidget(), click));
    const QDomElement ribbonUI = page.SaveToXml();
    QCOMPARE(ribbonUI.childNodes().count(), 1);
    QCOMPARE(FirstChain(ribbonUI), chain);
    QCOMPARE(ribbonUI.firstChildElement().attributes().count(), 2);
}

void tst_RibbonCategory::saveHiddenToolbar()
{
    tab_ribbonset_ribcate page(nullptr, WriteRibbonTemplate(m_dir, kNestingTemplate));
    ClickCheckBox(page.TreeWidget(), ItemAt(page.TreeWidget(), "TabElements"));

    const QDomElement ribbonUI = page.SaveToXml();
    QCOMPARE(ribbonUI.childNodes().count(), 1);
    const QDomElement toolbar = ribbonUI.firstChildElement();
    QCOMPARE(toolbar.tagName(), QStringLiteral("TabElements"));
    QCOMPARE(toolbar.attribute("Text"), QStringLiteral("TabElements"));
    QCOMPARE(toolbar.attribute("Hidden"), QStringLiteral("1"));
    QStringList listChildren;
    // FirstChain would show Open alone, so the toolbar's children are listed one by one. Those
    // below a hidden element are written too, down to the menu entry of Save.
    for (QDomElement child = toolbar.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        listChildren.append(
            QStringLiteral("%1(%2,%3)").arg(child.tagName(), child.attribute("Text"), child.attribute("Hidden")));
    QCOMPARE(listChildren, QStringList({"Control(Open,1)", "Control(Save,1)"}));
    QCOMPARE(FirstChain(ribbonUI), QStringLiteral("TabElements(TabElements,1) > Control(Open,1)"));
    QCOMPARE(toolbar.lastChildElement().firstChildElement().tagName(), QStringLiteral("SubItem"));
}

void tst_RibbonCategory::loadRestoresSavedStates()
{
    // On the shipped template: a hidden panel, a partly hidden menu entry two
    // levels below a command, a common action with its partner, a toolbar command.
    tab_ribbonset_ribcate source;
    QTreeWidget* pSource = source.TreeWidget();
    for (const QString& qsPath :
         QStringList{"Ribbon_Page_Comment/Ribbon_Panel_Comment_Drawing",
                     "Ribbon_Page_Convert/Ribbon_Panel_Convert_Export/Ribbon_Action_ToImage/"
                     "Ribbon_Menu_Item_ToImageOther/Ribbon_Menu_Item_ToImageBmp",
                     "Ribbon_Page_View/Ribbon_Panel_View_Display/Ribbon_Action_RotateView/Ribbon_Menu_Item_RotateLeft",
                     "TabElements/Ribbon_Action_Print", "Ribbon_Page_Help"})
        ClickCheckBox(pSource, ItemAt(pSource, qsPath));
    // States rather than checked paths are kept, so that partial items take part in the
    // comparison.
    const QStringList listStates = ItemStates(pSource);
    const QDomElement saved = source.SaveToXml();

    tab_ribbonset_ribcate target;
    QTreeWidget* pTarget = target.TreeWidget();
    // Gives the target a hidden tab that the saved XML does not hide in full, so a load that
    // failed to reset the tree would leave extra checks behind.
    ClickCheckBox(pTarget, ItemAt(pTarget, "Ribbon_Page_Home"));
    target.LoadFromXml(saved);
    QCOMPARE(ItemStates(pTarget), listStates);
    // The clicked Bmp entry has neighbours that stay visible, so the entry above it must come back
    // as partial and not as hidden.
    QCOMPARE(ItemAt(pTarget, "Ribbon_Page_Convert/Ribbon_Panel_Convert_Export/Ribbon_Action_ToImage/"
                             "Ribbon_Menu_Item_ToImageOther")
                 ->checkState(0),
             Qt::PartiallyChecked);
    // This item was not clicked: it is the partner of the View tab's RotateLeft, and the save
    // stored both places.
    QCOMPARE(ItemAt(pTarget, "Ribbon_Page_Home/Ribbon_Panel_Home_Zoom/Ribbon_Action_RotateView/"
                             "Ribbon_Menu_Item_RotateLeft")
                 ->checkState(0),
             Qt::Checked);
}

void tst_RibbonCategory::loadSkipsUnknownText()
{
    tab_ribbonset_ribcate page(nullptr, WriteRibbonTemplate(m_dir, kNestingTemplate));
    // An element whose Text matches no item is skipped, and its siblings are still read: Pan and
    // Sub both follow a Gone element. Hidden counts when it is 1, so yes leaves Cmd2 unchecked.
    // Cat2 is given without children, and its mark covers the whole subtree.
    page.LoadFromXml(ParseElement(R"(
      <RibbonUI>
        <Category Text="Gone" Hidden="1"/>
        <Category Text="Cat" Hidden="0">
          <Panel Text="Gone" Hidden="1"/>
          <Panel Text="Pan" Hidden="0">
            <Control Text="Cmd" Hidden="0">
              <SubItem Text="Gone" Hidden="1"/>
              <SubItem Text="Sub" Hidden="0"><SubItem Text="SubSub" Hidden="1"/></SubItem>
            </Control>
            <Control Text="Cmd2" Hidden="yes"/>
          </Panel>
        </Category>
        <Category Text="Cat2" Hidden="1"/>
      </RibbonUI>)"));
    QCOMPARE(CheckedPaths(page.TreeWidget()),
             QStringList({"Cat/Pan/Cmd/Sub/SubSub", "Cat2", "Cat2/Pan3", "Cat2/Pan3/Cmd4"}));
    QCOMPARE(ItemAt(page.TreeWidget(), "Cat")->checkState(0), Qt::PartiallyChecked);
}

void tst_RibbonCategory::loadEmptyRibbonUIClearsAll()
{
    tab_ribbonset_ribcate page;
    QTreeWidget* pTree = page.TreeWidget();
    ClickCheckBox(pTree, ItemAt(pTree, "Ribbon_Page_Home"));
    ClickCheckBox(pTree, ItemAt(pTree, "TabElements/Ribbon_Action_Undo"));
    // Makes sure that there is something to clear, or the checks after the load would prove
    // nothing.
    QVERIFY(!CheckedPaths(pTree).isEmpty());

    page.LoadFromXml(ParseElement("<RibbonUI/>"));
    QCOMPARE(CheckedPaths(pTree), QStringList());
    // The click on one toolbar command had made TabElements partial, which CheckedPaths does not
    // show, so the top-level states are read directly.
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        QCOMPARE(pTree->topLevelItem(i)->checkState(0), Qt::Unchecked);
}

void tst_RibbonCategory::handlerImportRefusals_data()
{
    QTest::addColumn<bool>("ownWidget");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("withTree");
    QTest::addColumn<bool>("result");

    QTest::newRow("accepted") << true << true << true << true;
    QTest::newRow("other widget") << false << true << true << false;
    QTest::newRow("no data") << true << false << true << false;
    QTest::newRow("no tree in the model") << true << true << false << false;
}

void tst_RibbonCategory::handlerImportRefusals()
{
    QFETCH(bool, ownWidget);
    QFETCH(bool, withData);
    QFETCH(bool, withTree);
    QFETCH(bool, result);

    CHandler_RibbonSet_RibCate handler(true);
    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    QTreeWidget* pTree = page->findChild<QTreeWidget*>("treeWidget");
    // Leaves a visible mark on the tree, because the imported RibbonUI is empty and its effect is
    // to clear the checks.
    ClickCheckBox(pTree, ItemAt(pTree, "Ribbon_Page_View"));
    const QStringList listBefore = ItemStates(pTree);

    EditorXmlData data;
    // Without this assignment the model's element stays null, which is the case of settings
    // without a ribbon part.
    if (withTree)
        data.m_domRibbonUI = ParseElement("<RibbonUI/>");
    QWidget other;
    QCOMPARE(handler.ImportProperty(ownWidget ? page.get() : &other, withData ? &data : nullptr), result);
    // An accepted import clears the tree, and a refused one leaves the View tab checked, so both
    // cases follow from result. For refusals the whole set of states is then compared, to catch a
    // partly done import.
    QCOMPARE(CheckedPaths(pTree).isEmpty(), result);
    if (!result)
        QCOMPARE(ItemStates(pTree), listBefore);
}

void tst_RibbonCategory::handlerSavesIntoModel()
{
    CHandler_RibbonSet_RibCate handler(true);
    QCOMPARE(handler.GetTabId(), 0);
    QCOMPARE(handler.GetTabTitle(), QStringLiteral("Ribbon Category"));
    QVERIFY(!handler.IsEditorOnly());

    EditorXmlData* pModel = DlgCustomizationTool_v2::m_pEditorXmlData;
    pModel->m_domRibbonUI = QDomElement();
    handler.OnBeforeSave();
    // No page has been built, so OnBeforeSave must leave the model alone; even an empty RibbonUI
    // would be a change, as it is not null.
    QVERIFY(pModel->m_domRibbonUI.isNull());

    std::unique_ptr<QWidget> page(handler.GetWidget(true));
    QTreeWidget* pTree = page->findChild<QTreeWidget*>("treeWidget");
    ClickCheckBox(pTree, ItemAt(pTree, "Ribbon_Page_Share/Ribbon_Panel_Share_Cloud/Ribbon_Action_CloudSave"));
    handler.OnBeforeSave();
    QCOMPARE(FirstChain(pModel->m_domRibbonUI),
             QStringLiteral("Category(Ribbon_Page_Share,0) > Panel(Ribbon_Panel_Share_Cloud,0) > "
                            "Control(Ribbon_Action_CloudSave,1)"));
    // Empties the static model again so that this save does not carry over.
    pModel->m_domRibbonUI = QDomElement();
}

QTEST_MAIN(tst_RibbonCategory)
#include "tst_ribboncategory.moc"
