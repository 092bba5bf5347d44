#include "common/CCommon.h"

#include <QLayout>
#include <QWidget>

namespace {

// Written into the style sheet of a widget that exists only in the editor edition.
const QString kEditorOnlyMarker = QStringLiteral("apptype:onlyeditor;");

void traverseWidgetsTree(QWidget* pWidget, bool bIsEditor, int nDepth)
{
    for (QObject* pChild : pWidget->children()) {
        QWidget* pChildWidget = qobject_cast<QWidget*>(pChild);
        if (!pChildWidget)
            continue;
        if (!bIsEditor && pChildWidget->styleSheet().contains(kEditorOnlyMarker))
            pChildWidget->hide();
        traverseWidgetsTree(pChildWidget, bIsEditor, nDepth + 1);
    }
}

} // namespace

void CCommon::ReLayout(QWidget* widget, bool bIsEditor)
{
    if (!widget || !widget->layout())
        return;
    traverseWidgetsTree(widget, bIsEditor, 0);
}
