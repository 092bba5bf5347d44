// The main window's commands on the keyboard and, on macOS, in the menu bar.
#include "app/DlgCustomizationTool_v2.h"
#include "ui_DlgCustomizationTool_v2.h"

#include "app/CApplicationMenuBar.h"
#include "platform/MenuBarConvention.h"

#include <QAction>
#include <QToolButton>

void DlgCustomizationTool_v2::InitActions(QAction* pUserGuide, QAction* pAbout)
{
    // Keys of the window's own actions work wherever the focus is in it.
    const auto addCommand = [this](const QString& qsText, QKeySequence::StandardKey key) {
        auto* pAction = new QAction(qsText, this);
        pAction->setShortcuts(key);
        addAction(pAction);
        return pAction;
    };
    QAction* pOpen = addCommand(tr("Open\u2026"), QKeySequence::Open);
    connect(pOpen, &QAction::triggered, this, &DlgCustomizationTool_v2::OpenFile);
    m_pSaveAction = addCommand(tr("Save\u2026"), QKeySequence::Save);
    connect(m_pSaveAction, &QAction::triggered, this, &DlgCustomizationTool_v2::Save);
    // The window is the only one: closing it ends the run, as quitting does.
    QAction* pClose = addCommand(tr("Close Window"), QKeySequence::Close);
    connect(pClose, &QAction::triggered, this, &QWidget::close);
    QAction* pQuit = addCommand(tr("Quit"), QKeySequence::Quit);
    connect(pQuit, &QAction::triggered, this, &QWidget::close);
    pUserGuide->setShortcuts(QKeySequence::HelpContents);
    addAction(pUserGuide);

    if (HasScreenMenuBar())
        CApplicationMenuBar::Create(this, {pOpen, m_pSaveAction, pClose, pQuit, pUserGuide, pAbout});
}

void DlgCustomizationTool_v2::SetSaveEnabled(bool bEnabled)
{
    m_ui->tb_save->setEnabled(bEnabled);
    m_pSaveAction->setEnabled(bEnabled);
}
