#pragma once

#include <QList>

class DlgCustomizationTool_v2;
class QToolButton;
class QWidget;

// The four starts as rows of a test's data table: columns "bIsEditor" (bool) and
// "nConfigType" (int, a ZRK_CONFIGTYPE), one row per edition and mode.
void AddStartRows();
// The main window as start-up fills it: the four top-level pages offered in its order.
void RegisterStartUpPages(DlgCustomizationTool_v2& window, bool bIsEditor);
// The window's category buttons, top to bottom.
QList<QToolButton*> CategoryButtons(DlgCustomizationTool_v2& window);
// The page or start page on show in the window's stack, or null.
QWidget* PageOnShow(DlgCustomizationTool_v2& window);
