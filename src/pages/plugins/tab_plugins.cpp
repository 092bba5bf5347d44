#include "pages/plugins/tab_plugins.h"
#include "ui_tab_plugins.h"

#include "common/CCommon.h"
#include "common/widgets/CSwitchCheckBox.h"

#include <QSplitter>

#include <algorithm>

namespace {

constexpr int kRowHeight = 28;

} // namespace

tab_plugins::tab_plugins(bool bIsEditor, QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_plugins)
{
    // setupUi must come first, since it creates the list and the scroll area used below.
    m_ui->setupUi(this);
    EditorXmlInitPluginList(bIsEditor);
    Splitter()->addWidget(m_ui->scrollArea);
}

// Defined here because QScopedPointer needs the full Ui::tab_plugins type to delete it.
tab_plugins::~tab_plugins() = default;

QListWidget* tab_plugins::PluginList() const
{
    return m_ui->listWidget_pluginList;
}

void tab_plugins::EditorXmlInitPluginList(bool bIsEditor)
{
    m_listPlugins = CCommon::EditorXmlReadPluginsTemplate(bIsEditor);
    std::sort(m_listPlugins.begin(), m_listPlugins.end(), EditorXmlCompareFunc);

    QListWidget* pList = m_ui->listWidget_pluginList;
    pList->clear();
    for (const EditorXmlPuginData_& plugin : qAsConst(m_listPlugins)) {
        auto* pItem = new QListWidgetItem(pList);
        pItem->setData(PIPathRole, plugin.m_qsPIPath);
        pItem->setSizeHint(QSize(pList->width(), kRowHeight));
        auto* pSwitch = new CSwitchCheckBox(plugin.m_qsName, pList);
        pSwitch->setDescription(tr("Disables the plugin when on"));
        pList->setItemWidget(pItem, pSwitch);
    }
    // Every row stays on show and the page scrolls instead: a list hides the switches of
    // the rows it scrolls away, and Tab, which skips hidden controls, would never reach them.
    pList->ensurePolished();
    pList->setMinimumHeight(pList->count() * kRowHeight + 2 * pList->frameWidth());
    pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
