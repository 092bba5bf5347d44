#pragma once

#include "common/CTabWidget.h"

#include <QScopedPointer>

#include <map>
#include <memory>

class IRibbonSetHandler;
class QButtonGroup;
class QToolButton;

namespace Ui {
class tab_ribbonset;
}

// The Ribbon Set page: a row of tab buttons over a stack with one sub-page per
// tab ("Ribbon Category", "Quick Access Toolbar").
class tab_ribbonset : public CTabWidget
{
    Q_OBJECT

public:
    using HandlerMap = std::map<int, std::shared_ptr<IRibbonSetHandler>>;

    tab_ribbonset(bool bEditor, QWidget* parent);
    ~tab_ribbonset() override;

    // Adds a sub-page: its widget joins the stack, its button the tab row. Refuses
    // an empty handler, an editor-only one in the reader edition, an id above 1,
    // an id already registered, and a handler without widget. Sub-page 0 is shown.
    bool Register(const std::shared_ptr<IRibbonSetHandler>& handler);
    // Makes the tab button of a sub-page and places it in the row at its id.
    QToolButton* CreateTabButton(const std::shared_ptr<IRibbonSetHandler>& handler);

    // The registered sub-pages in ascending id order.
    const HandlerMap& Handlers() const;

private:
    void OnTabButtonClicked();

    QScopedPointer<Ui::tab_ribbonset> m_ui;
    bool m_bEditor;
    HandlerMap m_mapHandlers;
    QButtonGroup* m_pButtonGroup;
};
