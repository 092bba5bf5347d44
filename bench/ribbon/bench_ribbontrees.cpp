// Measures the Ribbon Set trees on a generated template of 2,000 items: building
// both trees, and checking and unchecking a category of 500 items. Prints the
// median, lowest and highest of several runs in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen bin/bench_ribbontrees [runs]

#include "common/CCommon.h"
#include "pages/ribbon/tab_ribbonset_ribcate.h"
#include "pages/ribbon/tab_ribbonset_tabelem.h"
#include "settings/CRibbonTemplate.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// AddCategory hands these fourteen names to its first controls when bCommon is set. WriteTemplate
// sets it for both "Big" and "Tab1", which gives each name a partner outside the big category. At
// twelve controls to a panel, they fill the first panel and two places of the second.
const QStringList kCommonActions = {"Ribbon_Action_SearchHighlight",
                                    "Ribbon_Action_EditPageObject",
                                    "Ribbon_Action_EditPageObject_Text",
                                    "Ribbon_Action_EditPageObject_Image",
                                    "Ribbon_Action_EditPageObject_Shape",
                                    "Ribbon_Action_EditPageObject_Shading",
                                    "Ribbon_Action_EditPageObject_All",
                                    "Ribbon_Action_EditText",
                                    "Ribbon_Action_Bookmark",
                                    "Ribbon_Action_QuickOcr",
                                    "Ribbon_Action_RotateView",
                                    "Ribbon_Menu_Item_RotateLeft",
                                    "Ribbon_Action_Typewriter",
                                    "Ribbon_Action_FillandSign"};

// Counts the toolbar element, categories, panels, commands and menu entries, but not the RibbonUI
// root. The labels printed by main spell out 2,000 and 500 as text, so they have to change along
// with these constants.
constexpr int kTotalItems = 2000;
constexpr int kBigCategoryItems = 500;

// Appends a Control with nSubItems menu entries; returns the items written.
int AddControl(QDomDocument& doc, QDomElement& panel, const QString& qsName, int nSubItems)
{
    QDomElement control = doc.createElement("Control");
    control.setAttribute("Name", qsName);
    control.setAttribute("Title", qsName);
    for (int i = 0; i < nSubItems; ++i) {
        QDomElement sub = doc.createElement("SubItem");
        sub.setAttribute("Name", QStringLiteral("%1_Sub%2").arg(qsName).arg(i));
        sub.setAttribute("Title", QStringLiteral("Entry %1").arg(i));
        control.appendChild(sub);
    }
    panel.appendChild(control);
    // The control itself counts as one item, so a command with three entries returns 4 and a plain
    // one returns 1. The callers keep their totals with this value.
    return 1 + nSubItems;
}

// A category of exactly nItems items (itself included): panels of 12 commands,
// every third command with three menu entries. The common actions are spread
// over the first commands, so the category holds one of each.
void AddCategory(QDomDocument& doc, QDomElement& root, const QString& qsName, int nItems, bool bCommon)
{
    QDomElement category = doc.createElement("Category");
    category.setAttribute("Name", qsName);
    category.setAttribute("Title", qsName);
    root.appendChild(category);

    // The category element has used up one item already. A full panel takes 25: itself, twelve
    // commands and four times three entries. For 500 items the remaining 499 make 19 full panels,
    // and a last one with the 24 items left over.
    int nLeft = nItems - 1;
    int nCommon = 0;
    for (int nPanel = 0; nLeft > 0; ++nPanel) {
        QDomElement panel = doc.createElement("Panel");
        panel.setAttribute("Name", QStringLiteral("%1_Panel%2").arg(qsName).arg(nPanel));
        panel.setAttribute("Title", QStringLiteral("Panel %1").arg(nPanel));
        category.appendChild(panel);
        --nLeft;
        for (int nControl = 0; nControl < 12 && nLeft > 0; ++nControl) {
            // Keeps one item back for the command itself, so nLeft ends at exactly 0 and never
            // below. In a category of 165 the last panel reaches its seventh command with nLeft at
            // 1, and min(3, 0) gives it no entries.
            const int nSubItems = (nControl % 3 == 0) ? std::min(3, nLeft - 1) : 0;
            const QString qsControl = bCommon && nCommon < kCommonActions.size()
                                          ? kCommonActions.at(nCommon++)
                                          : QStringLiteral("%1_P%2_Cmd%3").arg(qsName).arg(nPanel).arg(nControl);
            nLeft -= AddControl(doc, panel, qsControl, nSubItems);
        }
    }
}

// Returns the path of a file inside dir, so the caller has to keep dir alive for as long as the
// template is read; QTemporaryDir deletes its contents when it is destroyed.
QString WriteTemplate(const QTemporaryDir& dir)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("RibbonUI");
    doc.appendChild(root);

    QDomElement toolbar = doc.createElement("TabElements");
    toolbar.setAttribute("Name", "TabElements");
    toolbar.setAttribute("Title", "Quick Access Toolbar");
    root.appendChild(toolbar);
    int nItems = 1;
    for (const QString& qsName : QStringList{"Ribbonbar_Search", "OrvexAccount"}) {
        nItems += AddControl(doc, toolbar, qsName, 0);
    }
    for (int i = 0; i < 10; ++i)
        nItems += AddControl(doc, toolbar, QStringLiteral("Toolbar_Cmd%1").arg(i), 0);

    // The File tab, the big tab, a tab holding the partners of its common
    // actions, then plain tabs up to the total.
    const int nOthers = 9;
    // With 13 toolbar items this is 2000 - 13 - 500 = 1487. Divided by 9, each plain category gets
    // 165 items, and the last one also takes the remainder of 2, so the total comes out exact.
    const int nRest = kTotalItems - nItems - kBigCategoryItems;
    AddCategory(doc, root, "Ribbon_Page_Bar", nRest / nOthers, false);
    AddCategory(doc, root, "Big", kBigCategoryItems, true);
    for (int i = 1; i < nOthers; ++i)
        AddCategory(doc, root, QStringLiteral("Tab%1").arg(i),
                    nRest / nOthers + (i == nOthers - 1 ? nRest % nOthers : 0), i == 1);

    const QString qsPath = dir.filePath("ribbon2000.xml");
    QFile file(qsPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("Cannot write %s", qPrintable(qsPath));
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream stream(&file);
    doc.save(stream, 2);
    return qsPath;
}

// Counts pItem and everything below it by recursion. pItem must not be null.
int CountItems(QTreeWidgetItem* pItem)
{
    int nCount = 1;
    for (int i = 0; i < pItem->childCount(); ++i)
        nCount += CountItems(pItem->child(i));
    return nCount;
}

// The iterator walks every level of the tree, collapsed branches included, so the result does not
// depend on what is expanded.
int CountAll(QTreeWidget* pTree)
{
    int nCount = 0;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        ++nCount;
    return nCount;
}

struct Figures
{
    double dMedian;
    double dLowest;
    double dHighest;
};

// Calls prepare before each run and outside the timed span, so resetting state costs nothing in
// the figures. nRuns must be at least 1, since the median, front and back are read from the
// vector. With 21 runs the median is the element at index 10; an even count takes the upper of the
// two middle values.
Figures Measure(int nRuns, const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> vecMs;
    for (int i = 0; i < nRuns; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        vecMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(vecMs.begin(), vecMs.end());
    return {vecMs[vecMs.size() / 2], vecMs.front(), vecMs.back()};
}

// The limit is compared with the median alone, so a single slow run does not fail it. A dLimit of
// 0 means no limit and leaves the last column empty.
void Print(const char* pszWhat, const Figures& figures, double dLimit)
{
    std::printf("%-52s %8.2f %8.2f %8.2f   %s\n", pszWhat, figures.dMedian, figures.dLowest, figures.dHighest,
                dLimit > 0 ? (figures.dMedian <= dLimit ? "within limit" : "OVER LIMIT") : "");
}

} // namespace

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(customizationtool);
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, and max raises that or a negative value to 1, which
    // meets the precondition of Measure.
    const int nRuns = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 21;
    CCommon::SetZRKAppType(APPTYPE_EDITOR);

    QTemporaryDir dir;
    const QString qsPath = WriteTemplate(dir);

    {
        // These two widgets serve only the counts in the heading and are gone at the closing
        // brace, before any measurement starts.
        tab_ribbonset_ribcate ribcate(nullptr, qsPath);
        tab_ribbonset_tabelem tabelem(nullptr, qsPath);
        QTreeWidget* pTree = ribcate.TreeWidget();
        std::printf("Generated template: %d items (category tree), %d items in the Quick Access Toolbar tree,\n"
                    "the category \"Big\" %d items; %d runs each, times in ms.\n\n",
                    CountAll(pTree), CountAll(tabelem.TreeWidget()), CountItems(pTree->topLevelItem(2)), nRuns);
    }
    std::printf("%-52s %8s %8s %8s\n", "", "median", "lowest", "highest");

    for (const QString& qsTemplate : QStringList{qsPath, CRibbonTemplate::DefaultPath()}) {
        const bool bGenerated = qsTemplate == qsPath;
        // Declared outside the timed lambda so that a run's widgets outlive it. Discard then
        // deletes them as the prepare step; otherwise the reset calls in the next run would add
        // the deletion of the old trees to its time.
        std::unique_ptr<tab_ribbonset_ribcate> pRibCate;
        std::unique_ptr<tab_ribbonset_tabelem> pTabElem;
        // Only the building is timed; the widgets of a run go before the next.
        const auto Discard = [&] {
            pRibCate.reset();
            pTabElem.reset();
        };
        // As the Ribbon Set page builds them: the template read once for both trees.
        Print(bGenerated ? "both trees built (2,000-item template)" : "both trees built (shipped template)",
              Measure(nRuns, Discard,
                      [&] {
                          // Loading sits inside the timed lambda, so its cost counts toward the
                          // figure together with that of the two widgets.
                          const CRibbonTemplate ribbonTemplate = CRibbonTemplate::Loaded(qsTemplate);
                          pRibCate.reset(new tab_ribbonset_ribcate(ribbonTemplate));
                          pTabElem.reset(new tab_ribbonset_tabelem(ribbonTemplate));
                      }),
              bGenerated ? 5 : 0);
    }

    // The category tree as the administrator sees it: shown, the big tab open.
    tab_ribbonset_ribcate page(nullptr, qsPath);
    page.resize(1200, 650);
    page.show();
    QTreeWidget* pTree = page.TreeWidget();
    // "Big" is the third child of the generated root, after TabElements and Ribbon_Page_Bar.
    // Reordering WriteTemplate would change this index.
    QTreeWidgetItem* pBig = pTree->topLevelItem(2);
    pBig->setExpanded(true);
    QCoreApplication::processEvents();

    // Uncheck and Check serve as prepare steps for each other's measurement: each run starts from
    // the opposite state and has a real change to make. Handling the events here keeps leftover
    // repaints out of the next timed span.
    const auto Uncheck = [&] {
        pBig->setCheckState(0, Qt::Unchecked);
        QCoreApplication::processEvents();
    };
    const auto Check = [&] {
        pBig->setCheckState(0, Qt::Checked);
        QCoreApplication::processEvents();
    };
    Print("check the 500-item category", Measure(nRuns, Uncheck, [&] { pBig->setCheckState(0, Qt::Checked); }), 20);
    Print("check the 500-item category, then repaint", Measure(nRuns, Uncheck, Check), 20);
    Print("uncheck the 500-item category", Measure(nRuns, Check, [&] { pBig->setCheckState(0, Qt::Unchecked); }), 20);

    // The figures mean something only if the whole category was checked.
    Check();
    // The last measurement left the category unchecked, hence the Check call just before. The
    // count covers the whole tree, so partners outside "Big" come on top of its 500 items.
    int nChecked = 0;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        nChecked += (*it)->checkState(0) == Qt::Checked;
    if (nChecked < kBigCategoryItems)
        qFatal("Only %d items checked", nChecked);
    std::printf("\nChecked after checking the category: %d items (its own and the partners of its common actions)\n",
                nChecked);

    // Filled by the save runs and read by the load runs, so the two measurements cannot be
    // swapped. The load starts from the unchecked state, which differs from the saved one.
    QDomElement saved;
    Print("SaveToXml with the category hidden", Measure(nRuns, Check, [&] { saved = page.SaveToXml(); }), 0);
    Print("LoadFromXml of that state", Measure(nRuns, Uncheck, [&] { page.LoadFromXml(saved); }), 0);
    return 0;
}
