#include "app/CApplicationMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

QMenuBar* CApplicationMenuBar::Create(QWidget* pWindow, const Actions& actions)
{
    auto* pMenuBar = new QMenuBar(pWindow);

    QMenu* pFile = pMenuBar->addMenu(tr("File"));
    pFile->addAction(actions.pOpen);
    pFile->addAction(actions.pSave);
    pFile->addSeparator();
    pFile->addAction(actions.pClose);
    actions.pQuit->setMenuRole(QAction::QuitRole);
    pFile->addAction(actions.pQuit);

    // The line and text edits have these slots.
    QMenu* pEdit = pMenuBar->addMenu(tr("Edit"));
    AddEditCommand(pEdit, tr("Undo"), QKeySequence::Undo, "undo");
    AddEditCommand(pEdit, tr("Redo"), QKeySequence::Redo, "redo");
    pEdit->addSeparator();
    AddEditCommand(pEdit, tr("Cut"), QKeySequence::Cut, "cut");
    AddEditCommand(pEdit, tr("Copy"), QKeySequence::Copy, "copy");
    AddEditCommand(pEdit, tr("Paste"), QKeySequence::Paste, "paste");
    AddEditCommand(pEdit, tr("Select All"), QKeySequence::SelectAll, "selectAll");

    QMenu* pWindowMenu = pMenuBar->addMenu(tr("Window"));
    // Qt has no standard key for Minimize; Command-M is the one every Mac application uses.
    QAction* pMinimize = pWindowMenu->addAction(tr("Minimize"), pWindow, &QWidget::showMinimized);
    pMinimize->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_M));
    pWindowMenu->addAction(tr("Zoom"), pWindow, [pWindow]() {
        if (pWindow->isMaximized())
            pWindow->showNormal();
        else
            pWindow->showMaximized();
    });

    QMenu* pHelp = pMenuBar->addMenu(tr("Help"));
    pHelp->addAction(actions.pUserGuide);
    // An entry of its own: the window's About action is in the About button's menu too,
    // and a role would take it out of menus other than the menu bar.
    QAction* pAbout = pHelp->addAction(actions.pAbout->text(), actions.pAbout, &QAction::trigger);
    pAbout->setMenuRole(QAction::AboutRole);
    return pMenuBar;
}

void CApplicationMenuBar::AddEditCommand(QMenu* pMenu, const QString& qsText, QKeySequence::StandardKey key,
                                         const char* pszSlot)
{
    QAction* pAction = pMenu->addAction(qsText);
    pAction->setShortcuts(key);
    QObject::connect(pAction, &QAction::triggered, pMenu, [pszSlot]() {
        QWidget* pFocus = QApplication::focusWidget();
        const QByteArray baSignature = QByteArray(pszSlot) + "()";
        if (pFocus && pFocus->metaObject()->indexOfSlot(baSignature.constData()) >= 0)
            QMetaObject::invokeMethod(pFocus, pszSlot);
    });
}
