#pragma once

#include "settings/CRibbonTemplate.h"

#include <QDomElement>
#include <QScopedPointer>
#include <QStringList>
#include <QWidget>

class QDomDocument;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class tab_ribbonset_ribcate;
}

// The "Ribbon Category" sub-page: the whole ribbon as a tree of check boxes
// (tabs, panels, commands, menu entries). A checked item is hidden in the
// target application; a parent is partially checked when only some of its
// descendants are. Items of the common actions, which stand in more than one
// place, are paired and kept in the same state.
class tab_ribbonset_ribcate : public QWidget
{
    Q_OBJECT

public:
    // Item data role of a paired common action: a pointer to its partner item.
    static constexpr int PartnerRole = Qt::UserRole + 1;

    // The tree of the template at qsTemplatePath; an unreadable template leaves it empty.
    explicit tab_ribbonset_ribcate(QWidget* parent = nullptr,
                                   const QString& qsTemplatePath = CRibbonTemplate::DefaultPath());
    // The tree of a template already read, which the Quick Access Toolbar page shares.
    explicit tab_ribbonset_ribcate(const CRibbonTemplate& ribbonTemplate, QWidget* parent = nullptr);
    ~tab_ribbonset_ribcate() override;

    // Stores the tree state into the settings model (m_domRibbonUI).
    void OnBeforeSave();
    // The RibbonUI element of the hidden items and of those with hidden descendants.
    QDomElement SaveToXml();
    // Clears every check, then restores the states a saved RibbonUI element gives.
    void LoadFromXml(const QDomElement& domRibbonUI);

    QTreeWidget* TreeWidget() const;

private slots:
    // Propagates a check change to the item's subtree, its ancestors and the
    // partners of the common actions in its subtree.
    void onItemChanged(QTreeWidgetItem* item, int column);

private:
    void InitCommonActions();
    void BuildRibbonsetTree(const CRibbonTemplate& ribbonTemplate);
    void AddItems(const RibbonElement& element, QTreeWidgetItem* parent);
    void updateChildItems(QTreeWidgetItem* item, Qt::CheckState state);
    void updateParentItems(QTreeWidgetItem* item);
    void UpdateCommonActionState(QTreeWidgetItem* item);
    bool hasAnyCheckedChild(QTreeWidgetItem* item);
    QDomElement saveTreeStateToXml(QTreeWidgetItem* item, QDomDocument& document, const QString& elementName);
    void updateTreeWidgetItemFromXml(QTreeWidgetItem* item, const QDomElement& element);

    QScopedPointer<Ui::tab_ribbonset_ribcate> m_ui;
    QStringList m_vecCommonActions;
    bool m_bUpdating = false;
};
