/*
 * Shows the ribbon template as a tree of check boxes in which a tick means hidden, and converts
 * the ticks to and from XML. The constructor builds the tree and links items that stand for the
 * same action, and only then connects onItemChanged. From there every tick, by the user or by
 * LoadFromXml, spreads to descendants, linked partners and ancestors. SaveToXml relies on that
 * spreading, as it writes the states as it finds them.
 */
#include "pages/ribbon/tab_ribbonset_ribcate.h"
#include "ui_tab_ribbonset_ribcate.h"

#include "common/CCommon.h"
#include "settings/EditorXmlData.h"

#include <QDomDocument>
#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Used both as an element name and as the name of the top-level item that is saved under it; other
// top-level items are saved as Category.
const QString kTabElements = QStringLiteral("TabElements");
const QString kCategory = QStringLiteral("Category");
const QString kPanel = QStringLiteral("Panel");
const QString kControl = QStringLiteral("Control");
const QString kSubItem = QStringLiteral("SubItem");

// The name from the template, kept apart from the title on display. Pairing, saving and loading
// all go by this name.
QString ItemName(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, Qt::UserRole).toString();
}

// Null for an item without a partner, as an unset role yields a null pointer. The pointers are
// plain, so they hold only as long as both items exist.
QTreeWidgetItem* Partner(const QTreeWidgetItem* pItem)
{
    return static_cast<QTreeWidgetItem*>(pItem->data(0, tab_ribbonset_ribcate::PartnerRole).value<void*>());
}

// Element name of the children of an element, by the element's own name.
// Below a SubItem the items are written as SubItem elements as well: menus nest
// one level deeper in places, and a partially hidden menu entry would otherwise
// lose the state of its own entries. The reader matches on Text alone.
QString ChildElementName(const QString& qsElementName)
{
    if (qsElementName == kTabElements || qsElementName == kPanel)
        return kControl;
    if (qsElementName == kCategory)
        return kPanel;
    return kSubItem;
}

// Occurrences of a common action pair up in pre-order: first with second,
// third with fourth; a last odd one stays alone.
void PairCommonActions(QTreeWidgetItem* pItem, const QStringList& listCommonActions,
                       QHash<QString, QTreeWidgetItem*>& hashWaiting)
{
    const QString qsName = ItemName(pItem);
    if (listCommonActions.contains(qsName)) {
        // Taking the waiting item out of the hash closes the pair, so a third occurrence finds
        // nothing and starts to wait itself. The link is stored on both items, so a change on
        // either side reaches the other.
        if (QTreeWidgetItem* pWaiting = hashWaiting.take(qsName)) {
            pWaiting->setData(0, tab_ribbonset_ribcate::PartnerRole, QVariant::fromValue(static_cast<void*>(pItem)));
            pItem->setData(0, tab_ribbonset_ribcate::PartnerRole, QVariant::fromValue(static_cast<void*>(pWaiting)));
        } else {
            hashWaiting.insert(qsName, pItem);
        }
    }
    for (int i = 0; i < pItem->childCount(); ++i)
        PairCommonActions(pItem->child(i), listCommonActions, hashWaiting);
}

// Only "1" means hidden; "0", any other text and a missing attribute all give an unticked item.
Qt::CheckState StateFromHidden(const QDomElement& element)
{
    return element.attribute(QStringLiteral("Hidden")) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
}

} // namespace

tab_ribbonset_ribcate::tab_ribbonset_ribcate(QWidget* parent, const QString& qsTemplatePath)
    : tab_ribbonset_ribcate(CRibbonTemplate::Loaded(qsTemplatePath), parent)
{}

tab_ribbonset_ribcate::tab_ribbonset_ribcate(const CRibbonTemplate& ribbonTemplate, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_ribbonset_ribcate)
{
    m_ui->setupUi(this);
    // The list of common actions has to be filled before the tree is built, because the pairing
    // reads it.
    InitCommonActions();
    BuildRibbonsetTree(ribbonTemplate);
    connect(m_ui->treeWidget, &QTreeWidget::itemChanged, this, &tab_ribbonset_ribcate::onItemChanged);
}

tab_ribbonset_ribcate::~tab_ribbonset_ribcate() = default;

QTreeWidget* tab_ribbonset_ribcate::TreeWidget() const
{
    return m_ui->treeWidget;
}

// Names of actions that can occur twice in the ribbon. Two items with the same name are kept in
// step only if that name is listed here.
void tab_ribbonset_ribcate::InitCommonActions()
{
    m_vecCommonActions = QStringList{
        QStringLiteral("Ribbon_Action_SearchHighlight"),
        QStringLiteral("Ribbon_Action_EditPageObject"),
        QStringLiteral("Ribbon_Action_EditPageObject_Text"),
        QStringLiteral("Ribbon_Action_EditPageObject_Image"),
        QStringLiteral("Ribbon_Action_EditPageObject_Shape"),
        QStringLiteral("Ribbon_Action_EditPageObject_Shading"),
        QStringLiteral("Ribbon_Action_EditPageObject_All"),
        QStringLiteral("Ribbon_Action_EditText"),
        QStringLiteral("Ribbon_Action_Bookmark"),
        QStringLiteral("Ribbon_Action_QuickOcr"),
        QStringLiteral("Ribbon_Action_RotateView"),
        QStringLiteral("Ribbon_Menu_Item_RotateLeft"),
        QStringLiteral("Ribbon_Action_Typewriter"),
        QStringLiteral("Ribbon_Action_FillandSign"),
    };
}

void tab_ribbonset_ribcate::BuildRibbonsetTree(const CRibbonTemplate& ribbonTemplate)
{
    QTreeWidget* pTree = m_ui->treeWidget;
    pTree->clear();

    // Each tab is built and paired detached from the view, then added in one
    // step, so building raises no item-changed signal and no per-item update.
    QTreeWidgetItem detachedRoot;
    for (const RibbonElement& element : ribbonTemplate.Elements())
        AddItems(element, &detachedRoot);

    // One hash serves all tabs, so an action in one tab can pair with its second occurrence in
    // another.
    QHash<QString, QTreeWidgetItem*> hashWaiting;
    for (int i = 0; i < detachedRoot.childCount(); ++i)
        PairCommonActions(detachedRoot.child(i), m_vecCommonActions, hashWaiting);

    // takeChildren moves the items instead of copying them, so the partner pointers stay valid,
    // and detachedRoot no longer owns them when it is destroyed.
    pTree->addTopLevelItems(detachedRoot.takeChildren());
}

void tab_ribbonset_ribcate::AddItems(const RibbonElement& element, QTreeWidgetItem* parent)
{
    // An element outside the running edition is left out with its whole subtree.
    if (!element.IsInEdition(Edition::FromIsEditor(CCommon::GetZRKAppType() == APPTYPE_EDITOR)))
        return;

    auto* pItem = new QTreeWidgetItem(parent);
    pItem->setText(0, element.qsTitle);
    pItem->setCheckState(0, Qt::Unchecked);
    pItem->setData(0, Qt::UserRole, element.qsName);

    for (const RibbonElement& child : element.children)
        AddItems(child, pItem);
}

void tab_ribbonset_ribcate::onItemChanged(QTreeWidgetItem* item, int column)
{
    // The changes made below raise this signal again; they are ignored here.
    if (m_bUpdating)
        return;
    m_bUpdating = true;

    if (column == 0) {
        const Qt::CheckState state = item->checkState(0);
        // Descendants come first, because UpdateCommonActionState walks them and copies their new
        // states to their partners. The ancestors come last, when the states below them are
        // settled.
        if (item->childCount() > 0)
            updateChildItems(item, state);
        UpdateCommonActionState(item);
        updateParentItems(item);
    }

    m_bUpdating = false;
}

void tab_ribbonset_ribcate::updateChildItems(QTreeWidgetItem* item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* pChild = item->child(i);
        // m_bUpdating is set during this walk, so the signal raised by each change does not start
        // another round.
        pChild->setCheckState(0, state);
        updateChildItems(pChild, state);
    }
}

void tab_ribbonset_ribcate::updateParentItems(QTreeWidgetItem* item)
{
    QTreeWidgetItem* pParent = item->parent();
    if (!pParent)
        return;

    bool bAllChecked = true;
    bool bAllUnchecked = true;
    // The loop ends once both flags are false, as the result is then fixed. One ticked and one
    // unticked child give a partial state, and a single partially ticked child does so alone.
    for (int i = 0; i < pParent->childCount() && (bAllChecked || bAllUnchecked); ++i) {
        const Qt::CheckState state = pParent->child(i)->checkState(0);
        bAllChecked = bAllChecked && state == Qt::Checked;
        bAllUnchecked = bAllUnchecked && state == Qt::Unchecked;
    }
    pParent->setCheckState(0, bAllChecked ? Qt::Checked : bAllUnchecked ? Qt::Unchecked : Qt::PartiallyChecked);
    // Goes on up to the top level, since a new state here can change that of the grandparent.
    updateParentItems(pParent);
}

void tab_ribbonset_ribcate::UpdateCommonActionState(QTreeWidgetItem* item)
{
    if (m_vecCommonActions.contains(ItemName(item))) {
        if (QTreeWidgetItem* pPartner = Partner(item)) {
            const Qt::CheckState state = item->checkState(0);
            pPartner->setCheckState(0, state);
            // The partner may sit in another branch, so its own descendants and ancestors are
            // brought in line as well.
            updateChildItems(pPartner, state);
            updateParentItems(pPartner);
        }
    }
    // Runs for items that are not common actions too: ticking a whole tab must reach the partners
    // of the actions inside it.
    for (int i = 0; i < item->childCount(); ++i)
        UpdateCommonActionState(item->child(i));
}

// Counts the item itself as well as its descendants. A partial tick is not enough on its own;
// somewhere below there has to be a full one.
bool tab_ribbonset_ribcate::hasAnyCheckedChild(QTreeWidgetItem* item)
{
    if (item->checkState(0) == Qt::Checked)
        return true;
    for (int i = 0; i < item->childCount(); ++i) {
        if (hasAnyCheckedChild(item->child(i)))
            return true;
    }
    return false;
}

void tab_ribbonset_ribcate::OnBeforeSave()
{
    g_editorXmlData.SetRibbonUI(SaveToXml());
}

QDomElement tab_ribbonset_ribcate::SaveToXml()
{
    QDomDocument document;
    QDomElement ribbonUI = document.createElement(QStringLiteral("RibbonUI"));

    QTreeWidget* pTree = m_ui->treeWidget;
    // Items without a tick in their subtree give a null element and are left out, so an untouched
    // tree yields an empty RibbonUI element.
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = pTree->topLevelItem(i);
        const QString qsElementName = ItemName(pItem) == kTabElements ? kTabElements : kCategory;
        const QDomElement element = saveTreeStateToXml(pItem, document, qsElementName);
        if (!element.isNull())
            ribbonUI.appendChild(element);
    }

    document.appendChild(ribbonUI);
    return ribbonUI;
}

// Returns the element for an item and its subtree, or a null one if nothing in it is hidden. In a
// category with two panels, the first ticked, the category is written with Hidden "0", the first
// panel with "1", and the second panel not at all.
QDomElement tab_ribbonset_ribcate::saveTreeStateToXml(QTreeWidgetItem* item, QDomDocument& document,
                                                      const QString& elementName)
{
    QString qsHidden;
    if (item->checkState(0) == Qt::Checked)
        qsHidden = QStringLiteral("1");
    else if (hasAnyCheckedChild(item))
        qsHidden = QStringLiteral("0");
    else
        return QDomElement();

    QDomElement element = document.createElement(elementName);
    element.setAttribute(QStringLiteral("Text"), ItemName(item));
    element.setAttribute(QStringLiteral("Hidden"), qsHidden);

    const QString qsChildElementName = ChildElementName(elementName);
    for (int i = 0; i < item->childCount(); ++i) {
        const QDomElement child = saveTreeStateToXml(item->child(i), document, qsChildElementName);
        if (!child.isNull())
            element.appendChild(child);
    }
    return element;
}

void tab_ribbonset_ribcate::LoadFromXml(const QDomElement& domRibbonUI)
{
    QTreeWidget* pTree = m_ui->treeWidget;

    // Each change runs onItemChanged, so partners and ancestors clear as well.
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            (*it)->setCheckState(0, Qt::Unchecked);
    }

    for (QDomElement element = domRibbonUI.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString qsText = element.attribute(QStringLiteral("Text"));
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = pTree->topLevelItem(i);
            if (ItemName(pItem) == qsText) {
                // The parent is set before its children, because its change spreads downwards and
                // would overwrite them. For a tab with Hidden "0" and one of two panels with "1",
                // the tab is unticked, then the panel is ticked, and updateParentItems turns the
                // tab to partial.
                pItem->setCheckState(0, StateFromHidden(element));
                updateTreeWidgetItemFromXml(pItem, element);
                break;
            }
        }
    }
}

// Matches only direct children at each level and then descends, so a name is looked up below the
// parent it was saved under. An element whose Text matches no child is passed over with everything
// inside it.
void tab_ribbonset_ribcate::updateTreeWidgetItemFromXml(QTreeWidgetItem* item, const QDomElement& element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString qsText = child.attribute(QStringLiteral("Text"));
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* pChild = item->child(i);
            if (ItemName(pChild) == qsText) {
                pChild->setCheckState(0, StateFromHidden(child));
                updateTreeWidgetItemFromXml(pChild, child);
                break;
            }
        }
    }
}
