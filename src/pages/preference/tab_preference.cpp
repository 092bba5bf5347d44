#include "pages/preference/tab_preference.h"
#include "ui_tab_preference.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QStackedLayout>
#include <QStringListModel>

namespace {

constexpr int kMaxSubPageId = 7;

} // namespace

tab_preference::tab_preference(bool bIsEditor, QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_preference)
    , m_bEditor(bIsEditor)
{
    m_ui->setupUi(this);

    m_pStackLayout = new QStackedLayout();
    m_pStackLayout->setContentsMargins(16, 16, 16, 16);
    m_ui->horizontalLayout->addLayout(m_pStackLayout);
    m_ui->horizontalLayout->setStretch(0, 2);
    m_ui->horizontalLayout->setStretch(1, 10);

    m_pListModel = new QStringListModel(this);
    m_ui->listView->setModel(m_pListModel);
    connect(m_ui->listView, &QListView::clicked, this, &tab_preference::OnListClicked);
    // The keyboard's click: the arrows move the selection, Return opens the sub-page.
    connect(m_ui->listView, &QListView::activated, this, &tab_preference::OnListClicked);

    ConnectToMainWindow();

    Splitter()->addWidget(m_ui->scrollArea);
}

tab_preference::~tab_preference() = default;

void tab_preference::ConnectToMainWindow()
{
    // The main window refreshes its information panel for the sub-page on show. It is
    // found and connected by name: the page sits below the window and knows no more of it.
    const QWidgetList listTopLevel = QApplication::topLevelWidgets();
    for (QWidget* pTopLevel : listTopLevel) {
        if (pTopLevel->objectName() != QLatin1String("DlgCustomizationTool_v2"))
            continue;
        connect(this, SIGNAL(sig_reloadinformation()), pTopLevel, SLOT(On_ReloadInformation()));
        return;
    }
}

bool tab_preference::Register(const std::shared_ptr<IPreferenceHandler>& handler)
{
    if (!handler)
        return false;
    if (handler->IsEditorOnly() && !m_bEditor)
        return false;

    // Id and duplicate are checked before the widget is built, so a refused
    // sub-page leaves no stray widget behind in the page.
    const int nId = handler->GetTabId();
    if (nId > kMaxSubPageId || m_mapHandlers.count(nId) != 0)
        return false;
    if (m_ui->listView->model() != m_pListModel)
        return false;
    QWidget* pWidget = handler->GetWidget(true);
    if (!pWidget)
        return false;

    m_mapHandlers.emplace(nId, handler);
    // The stack makes the widget a descendant of the page.
    m_pStackLayout->addWidget(pWidget);
    const int nRow = m_pListModel->rowCount();
    m_pListModel->insertRows(nRow, 1);
    m_pListModel->setData(m_pListModel->index(nRow), handler->GetTabTitle());

    QItemSelectionModel* pSelection = m_ui->listView->selectionModel();
    if (!pSelection->hasSelection())
        pSelection->select(m_pListModel->index(0), QItemSelectionModel::ClearAndSelect);
    return true;
}

std::shared_ptr<IPreferenceHandler> tab_preference::GetCurrentHandler() const
{
    QWidget* pCurrent = m_pStackLayout->currentWidget();
    if (!pCurrent)
        return nullptr;
    for (const auto& entry : m_mapHandlers) {
        if (entry.second->GetWidget(false) == pCurrent)
            return entry.second;
    }
    return nullptr;
}

const std::map<int, std::shared_ptr<IPreferenceHandler>>& tab_preference::Handlers() const
{
    return m_mapHandlers;
}

void tab_preference::OnListClicked(const QModelIndex& index)
{
    // Titles are unique, so the row's text names its sub-page.
    const QString qsTitle = index.data(Qt::DisplayRole).toString();
    for (const auto& entry : m_mapHandlers) {
        if (entry.second->GetTabTitle() != qsTitle)
            continue;
        QWidget* pWidget = entry.second->GetWidget(true);
        if (pWidget) {
            m_pStackLayout->setCurrentWidget(pWidget);
            emit sig_reloadinformation();
        }
        return;
    }
}
