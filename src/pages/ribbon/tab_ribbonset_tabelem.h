#pragma once

#include "settings/CRibbonTemplate.h"

#include <QDomElement>
#include <QScopedPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class tab_ribbonset_tabelem;
}

// The "Quick Access Toolbar" sub-page: the toolbar's default commands and,
// grouped by ribbon tab, every command of the ribbon, each with a check box.
// A checked command is on the target application's Quick Access Toolbar.
class tab_ribbonset_tabelem : public QWidget
{
    Q_OBJECT

public:
    // Item data role of a command under a tab: the Name of the panel holding it.
    static constexpr int PanelRole = Qt::UserRole + 1;

    // The tree of the template at qsTemplatePath; an unreadable template leaves it empty.
    explicit tab_ribbonset_tabelem(QWidget* parent = nullptr,
                                   const QString& qsTemplatePath = CRibbonTemplate::DefaultPath());
    // The tree of a template already read, which the Ribbon Category page shares.
    explicit tab_ribbonset_tabelem(const CRibbonTemplate& ribbonTemplate, QWidget* parent = nullptr);
    ~tab_ribbonset_tabelem() override;

    // Stores the checked commands into the settings model (m_domQuickAccessBar).
    void OnBeforeSave();
    // The QuickAccessBar element: one control element per checked command.
    QDomElement SaveToXml();
    // Clears every check, then checks the command each control element names.
    void LoadFromXml(const QDomElement& domQuickAccessBar);

    QTreeWidget* TreeWidget() const;

private:
    void BuildRibbonsetTree(const CRibbonTemplate& ribbonTemplate);
    void AddGroup(const RibbonElement& element, QTreeWidgetItem* parent);

    QScopedPointer<Ui::tab_ribbonset_tabelem> m_ui;
};
