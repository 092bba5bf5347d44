/*
 * Helpers that let ribbon tests write small templates, name tree items by path and work check
 * boxes with the mouse. Paths are built from the Name kept in Qt::UserRole of column 0, not from
 * the visible title, so ItemAt() can look up what ItemPaths() lists.
 */
#include "RibbonTestSupport.h"

#include <QFile>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Walks from the item up to the top level and prepends each Name, so Cmd, Panel, Cat becomes
// "Cat/Panel/Cmd".
QString ItemPath(const QTreeWidgetItem* pItem)
{
    QStringList listNames;
    for (; pItem; pItem = pItem->parent())
        listNames.prepend(pItem->data(0, Qt::UserRole).toString());
    return listNames.join(QLatin1Char('/'));
}

} // namespace

QString WriteRibbonTemplate(const QTemporaryDir& dir, const QString& qsBody)
{
    // Counts across calls, so a second template in the same folder does not overwrite the first.
    static int s_nCount = 0;
    const QString qsPath = dir.filePath(QStringLiteral("ribbon%1.xml").arg(++s_nCount));
    QFile file(qsPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("Cannot write %s", qPrintable(qsPath));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RibbonUI>\n");
    file.write(qsBody.toUtf8());
    file.write("\n</RibbonUI>\n");
    return qsPath;
}

QTreeWidgetItem* ItemAt(QTreeWidget* pTree, const QString& qsPath)
{
    QTreeWidgetItem* pItem = pTree->invisibleRootItem();
    for (const QString& qsName : qsPath.split(QLatin1Char('/'))) {
        QTreeWidgetItem* pFound = nullptr;
        // Stops at the first match: of two siblings with the same Name, the later one cannot be
        // reached by path.
        for (int i = 0; i < pItem->childCount() && !pFound; ++i) {
            if (pItem->child(i)->data(0, Qt::UserRole).toString() == qsName)
                pFound = pItem->child(i);
        }
        if (!pFound)
            return nullptr;
        pItem = pFound;
    }
    return pItem;
}

QStringList ItemPaths(QTreeWidget* pTree)
{
    QStringList listPaths;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        listPaths.append(ItemPath(*it));
    return listPaths;
}

QStringList ItemStates(QTreeWidget* pTree)
{
    QStringList listStates;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        listStates.append(QStringLiteral("%1=%2").arg(ItemPath(*it)).arg(int((*it)->checkState(0))));
    return listStates;
}

QStringList CheckedPaths(QTreeWidget* pTree)
{
    QStringList listPaths;
    // The iterator's Checked filter takes partially checked items too.
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            listPaths.append(ItemPath(*it));
    }
    return listPaths;
}

void ClickCheckBox(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    // A failed check returns from this helper alone; the test is marked as failed but its caller
    // runs on.
    QVERIFY(pItem);
    if (!pTree->isVisible()) {
        pTree->window()->resize(1200, 650);
        pTree->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(pTree->window()));
    }
    // An item below a collapsed parent has no rectangle to click.
    for (QTreeWidgetItem* pParent = pItem->parent(); pParent; pParent = pParent->parent())
        pParent->setExpanded(true);
    pTree->scrollToItem(pItem);

    QStyleOptionViewItem option;
    option.initFrom(pTree->viewport());
    option.rect = pTree->visualItemRect(pItem);
    // Without the check indicator feature the style would give no rectangle for the box.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = pItem->text(0);
    const QRect rectCheck = pTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, pTree);
    QVERIFY(rectCheck.isValid());
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, rectCheck.center());
}
