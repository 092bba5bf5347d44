#pragma once

#include <QCoreApplication>
#include <QKeySequence>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar of a desktop that shows it at the top of the screen: File (open, save,
// close, quit), Edit (undo to select all, on the text field that has the focus), Window
// (minimize, zoom) and Help (user guide, about). Qt moves the actions with the About and
// Quit roles into the application menu (About as an entry of its own that triggers the
// window's).
class CApplicationMenuBar
{
    Q_DECLARE_TR_FUNCTIONS(CApplicationMenuBar)

public:
    // The window's own commands, shown beside the standard ones.
    struct Actions
    {
        QAction* pOpen = nullptr;
        QAction* pSave = nullptr;
        QAction* pClose = nullptr;
        QAction* pQuit = nullptr;
        QAction* pUserGuide = nullptr;
        QAction* pAbout = nullptr;
    };

    CApplicationMenuBar() = delete;

    // The menu bar, a child of pWindow.
    static QMenuBar* Create(QWidget* pWindow, const Actions& actions);

private:
    // An Edit command: the slot pszSlot of the focused widget, when it has one.
    static void AddEditCommand(QMenu* pMenu, const QString& qsText, QKeySequence::StandardKey key, const char* pszSlot);
};
