#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;
class QTreeWidget;
class QTreeWidgetItem;

// Writes a small ribbon template into dir: the root element RibbonUI around
// qsBody. Returns its path.
QString WriteRibbonTemplate(const QTemporaryDir& dir, const QString& qsBody);

// The item reached from the top level by the item Names of qsPath, separated by
// "/" (for example "Cat/Panel/Cmd"); null when there is none.
QTreeWidgetItem* ItemAt(QTreeWidget* pTree, const QString& qsPath);

// The Names of all items in pre-order, each as its path from the top level.
QStringList ItemPaths(QTreeWidget* pTree);

// Every item as "path=state" in pre-order, the state being 0 (unchecked),
// 1 (partially checked) or 2 (checked); for comparing whole trees.
QStringList ItemStates(QTreeWidget* pTree);

// The paths of the checked items, in pre-order.
QStringList CheckedPaths(QTreeWidget* pTree);

// Clicks the check box of an item the way the administrator does: the tree is
// shown, the item scrolled into view and its check indicator clicked.
void ClickCheckBox(QTreeWidget* pTree, QTreeWidgetItem* pItem);
