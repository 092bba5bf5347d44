#include "pages/ribbon/tab_ribbonset_tabelem.h"
#include "ui_tab_ribbonset_tabelem.h"

#include "common/CCommon.h"
#include "settings/EditorXmlData.h"

#include <QDomDocument>
#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>

namespace {

const QString kTabElements = QStringLiteral("TabElements");
const QString kFileTab = QStringLiteral("Ribbon_Page_Bar");
const QString kOther = QStringLiteral("Other");

// The Name attribute, kept at Qt::UserRole, identifies an item in the saved data; the Title is
// only shown.
QString ItemName(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, Qt::UserRole).toString();
}

// A top-level item: a tab, or the toolbar itself. It carries no check box.
QTreeWidgetItem* NewGroupItem(const RibbonElement& element)
{
    auto* pItem = new QTreeWidgetItem();
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsUserCheckable);
    pItem->setText(0, element.qsTitle);
    pItem->setData(0, Qt::UserRole, element.qsName);
    return pItem;
}

QTreeWidgetItem* NewCommandItem(const RibbonElement& element, QTreeWidgetItem* pParent, Qt::CheckState state)
{
    auto* pItem = new QTreeWidgetItem(pParent);
    pItem->setText(0, element.qsTitle);
    pItem->setCheckState(0, state);
    pItem->setData(0, Qt::UserRole, element.qsName);
    return pItem;
}

// The child elements named qsTag that exist in this edition.
QVector<const RibbonElement*> ChildElements(const RibbonElement& element, const QString& qsTag)
{
    QVector<const RibbonElement*> vecChildren;
    for (const RibbonElement& child : element.children) {
        if (child.qsTag == qsTag &&
            child.IsInEdition(Edition::FromIsEditor(CCommon::GetZRKAppType() == APPTYPE_EDITOR)))
            vecChildren.append(&child);
    }
    return vecChildren;
}

// Commands of the toolbar and of the File tab are stored without tab and panel.
bool IsStoredAsOther(const QString& qsGroupName)
{
    // Both groups share one stored place, so the saved data does not tell them apart and loading
    // takes the first match in tree order.
    return qsGroupName == kTabElements || qsGroupName == kFileTab;
}

// Whether a command item's place fits the page and group a control element gives.
bool FitsPlace(const QTreeWidgetItem* pItem, const QString& qsPage, const QString& qsGroup)
{
    // The item must have a parent; LoadFromXml collects only items that do.
    const QTreeWidgetItem* pParent = pItem->parent();
    const QString qsParentName = ItemName(pParent);
    // The page is not compared here, because SaveToXml writes Other for page and group alike.
    if (qsGroup == kOther)
        return IsStoredAsOther(qsParentName);
    // For a command directly under a tab the page is enough: page T with group P fits an item
    // under tab T whatever its panel, and LoadFromXml then prefers the one from panel P.
    if (!pParent->parent())
        return qsParentName == qsGroup || qsParentName == qsPage;
    return qsParentName == qsGroup && ItemName(pParent->parent()) == qsPage;
}

} // namespace

tab_ribbonset_tabelem::tab_ribbonset_tabelem(QWidget* parent, const QString& qsTemplatePath)
    : tab_ribbonset_tabelem(CRibbonTemplate::Loaded(qsTemplatePath), parent)
{}

tab_ribbonset_tabelem::tab_ribbonset_tabelem(const CRibbonTemplate& ribbonTemplate, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_ribbonset_tabelem)
{
    m_ui->setupUi(this);
    BuildRibbonsetTree(ribbonTemplate);
}

// Defaulted here and not in the header, because QScopedPointer needs the complete Ui type to
// delete it.
tab_ribbonset_tabelem::~tab_ribbonset_tabelem() = default;

QTreeWidget* tab_ribbonset_tabelem::TreeWidget() const
{
    return m_ui->treeWidget;
}

void tab_ribbonset_tabelem::BuildRibbonsetTree(const CRibbonTemplate& ribbonTemplate)
{
    QTreeWidget* pTree = m_ui->treeWidget;
    pTree->clear();
    for (const RibbonElement& element : ribbonTemplate.Elements())
        AddGroup(element, pTree->invisibleRootItem());
}

void tab_ribbonset_tabelem::AddGroup(const RibbonElement& element, QTreeWidgetItem* parent)
{
    if (!element.IsInEdition(Edition::FromIsEditor(CCommon::GetZRKAppType() == APPTYPE_EDITOR)))
        return;

    // Each group is filled detached from the view and then added in one step.
    QTreeWidgetItem* pGroup = nullptr;
    if (element.qsTag == kTabElements) {
        pGroup = NewGroupItem(element);
        for (const RibbonElement* pControl : ChildElements(element, QStringLiteral("Control"))) {
            // Always on the toolbar in the target application; not a choice.
            if (pControl->qsName == QLatin1String("Ribbonbar_Search") ||
                pControl->qsName == QLatin1String("OrvexAccount"))
                continue;
            NewCommandItem(*pControl, pGroup, Qt::Checked);
        }
    } else if (element.qsTag == QLatin1String("Category")) {
        pGroup = NewGroupItem(element);
        for (const RibbonElement* pPanel : ChildElements(element, QStringLiteral("Panel"))) {
            for (const RibbonElement* pControl : ChildElements(*pPanel, QStringLiteral("Control")))
                NewCommandItem(*pControl, pGroup, Qt::Unchecked)->setData(0, PanelRole, pPanel->qsName);
        }
    }
    if (pGroup)
        parent->addChild(pGroup);
}

void tab_ribbonset_tabelem::OnBeforeSave()
{
    g_editorXmlData.SetQuickAccessBar(SaveToXml());
}

QDomElement tab_ribbonset_tabelem::SaveToXml()
{
    QDomDocument document;
    QDomElement quickAccessBar = document.createElement(QStringLiteral("QuickAccessBar"));

    for (QTreeWidgetItemIterator it(m_ui->treeWidget); *it; ++it) {
        QTreeWidgetItem* pItem = *it;
        QTreeWidgetItem* pParent = pItem->parent();
        if (pItem->checkState(0) != Qt::Checked || pItem->childCount() > 0 || !pParent)
            continue;

        // A command C in panel P of tab T is written as action C, page T, group P; checked under
        // the toolbar item instead, it has Other for both page and group.
        const bool bOther = IsStoredAsOther(ItemName(pParent));
        QDomElement control = document.createElement(QStringLiteral("control"));
        control.setAttribute(QStringLiteral("action"), ItemName(pItem));
        control.setAttribute(QStringLiteral("page"), bOther ? kOther : ItemName(pParent));
        control.setAttribute(QStringLiteral("group"), bOther ? kOther : pItem->data(0, PanelRole).toString());
        quickAccessBar.appendChild(control);
    }

    document.appendChild(quickAccessBar);
    return quickAccessBar;
}

void tab_ribbonset_tabelem::LoadFromXml(const QDomElement& domQuickAccessBar)
{
    QTreeWidget* pTree = m_ui->treeWidget;

    // Command items by name, each list in pre-order.
    QHash<QString, QVector<QTreeWidgetItem*>> hashCommands;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        QTreeWidgetItem* pItem = *it;
        // The toolbar's commands start checked, so a null or empty element ends with nothing
        // checked. Group items have no check state, and the test keeps it so: setting even
        // Unchecked on them would make the view draw a box.
        if (pItem->checkState(0) == Qt::Checked)
            pItem->setCheckState(0, Qt::Unchecked);
        if (pItem->parent())
            hashCommands[ItemName(pItem)].append(pItem);
    }

    for (QDomElement control = domQuickAccessBar.firstChildElement(QStringLiteral("control")); !control.isNull();
         control = control.nextSiblingElement(QStringLiteral("control"))) {
        const QString qsPage = control.attribute(QStringLiteral("page"));
        const QString qsGroup = control.attribute(QStringLiteral("group"));

        // A tab may list a command in more than one of its panels; the place is
        // matched on the tab, so the command of the stored panel is preferred
        // over the first fitting one, or the other panel's would be checked.
        QTreeWidgetItem* pFound = nullptr;
        // A command name the tree does not have gives an empty list, and its control element is
        // skipped.
        for (QTreeWidgetItem* pItem : hashCommands.value(control.attribute(QStringLiteral("action")))) {
            if (!FitsPlace(pItem, qsPage, qsGroup))
                continue;
            if (!pFound)
                pFound = pItem;
            if (qsGroup != kOther && pItem->data(0, PanelRole).toString() == qsGroup) {
                pFound = pItem;
                break;
            }
        }
        if (!pFound)
            continue;

        pFound->setCheckState(0, Qt::Checked);
        pFound->parent()->setExpanded(true);
        if (QTreeWidgetItem* pGrandparent = pFound->parent()->parent())
            pGrandparent->setExpanded(true);
    }
}
