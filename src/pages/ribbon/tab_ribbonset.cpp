#include "pages/ribbon/tab_ribbonset.h"
#include "ui_tab_ribbonset.h"

#include "common/IRibbonSetHandler.h"

#include <QButtonGroup>
#include <QSplitter>
#include <QToolButton>

namespace {

// Sub-page ids run from 0 to this.
constexpr int kMaxSubPageId = 1;

// A transparent line under an unchecked button keeps the text from moving when
// the purple line appears.
const char kTabButtonStyle[] = "QToolButton {"
                               " background: none; border: none; border-bottom: 2px solid transparent;"
                               " padding: 0px 12px; color: #000000; font-family: \"SF Pro Text\"; font-size: 14px; }"
                               "QToolButton:pressed, QToolButton:checked { border-bottom: 2px solid #923094; }"
                               "QToolButton:focus { background: #F6EAF6; color: #923094; }";

} // namespace

tab_ribbonset::tab_ribbonset(bool bEditor, QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_ribbonset)
    , m_bEditor(bEditor)
    , m_pButtonGroup(new QButtonGroup(this))
{
    m_ui->setupUi(this);

    // The form's placeholder pages go; the stack holds the sub-pages only.
    while (QWidget* pPage = m_ui->stackedWidget->widget(0)) {
        m_ui->stackedWidget->removeWidget(pPage);
        delete pPage;
    }

    m_pButtonGroup->setExclusive(true);
    connect(m_pButtonGroup, &QButtonGroup::idClicked, this, &tab_ribbonset::OnTabButtonClicked);

    Splitter()->addWidget(m_ui->widget);
}

tab_ribbonset::~tab_ribbonset() = default;

bool tab_ribbonset::Register(const std::shared_ptr<IRibbonSetHandler>& handler)
{
    if (!handler)
        return false;
    if (handler->IsEditorOnly() && !m_bEditor)
        return false;

    // The id is checked before the widget is made, so a refused handler leaves
    // no widget without owner behind.
    const int nId = handler->GetTabId();
    if (nId < 0 || nId > kMaxSubPageId || m_mapHandlers.count(nId))
        return false;
    QWidget* pWidget = handler->GetWidget(true);
    if (!pWidget)
        return false;

    m_mapHandlers.emplace(nId, handler);
    // The button is made before its sub-page joins the page, so Tab reaches the row of
    // buttons above the sub-pages first. (Tab stops at one button of the row, the arrow
    // keys move among them.)
    QToolButton* pButton = CreateTabButton(handler);
    pWidget->setParent(this);
    m_ui->stackedWidget->addWidget(pWidget);

    if (nId == 0) {
        m_ui->stackedWidget->setCurrentWidget(pWidget);
        pButton->setChecked(true);
    }
    return true;
}

QToolButton* tab_ribbonset::CreateTabButton(const std::shared_ptr<IRibbonSetHandler>& handler)
{
    if (!handler)
        return nullptr;

    auto* pButton = new QToolButton(this);
    pButton->setObjectName(handler->GetTabTitle());
    pButton->setText(handler->GetTabTitle());
    pButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pButton->setFixedHeight(40);
    pButton->setCheckable(true);
    pButton->setStyleSheet(QLatin1String(kTabButtonStyle));

    const int nId = handler->GetTabId();
    m_pButtonGroup->addButton(pButton, nId);
    // The row ends with the spacer; buttons stand before it in id order.
    m_ui->horizontalLayout_tabs->insertWidget(qMin(nId, m_ui->horizontalLayout_tabs->count() - 1), pButton);
    return pButton;
}

const tab_ribbonset::HandlerMap& tab_ribbonset::Handlers() const
{
    return m_mapHandlers;
}

void tab_ribbonset::OnTabButtonClicked()
{
    const int nId = m_pButtonGroup->checkedId();
    const auto it = m_mapHandlers.find(nId);
    if (nId > kMaxSubPageId || it == m_mapHandlers.end())
        return;
    if (QWidget* pWidget = it->second->GetWidget(true))
        m_ui->stackedWidget->setCurrentWidget(pWidget);
}
