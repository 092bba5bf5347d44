// The main window's information panel and user guide.
#include "app/DlgCustomizationTool_v2.h"
#include "ui_DlgCustomizationTool_v2.h"

#include "common/CTabWidget.h"
#include "webview/CWebViewHandler.h"
#include "webview/HelpFolder.h"
#include "webview/HelpViews.h"
#include "webview/IHelpViews.h"

#include <QButtonGroup>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolButton>

namespace {

const int kMaxInfoTabId = 5;
const int kPanelWidth = 285;
// The toolbar width less this is the page's share of an open panel's splitter.
const int kPanelReserve = 301;
const int kPanelHandleWidth = 16;

bool IsCloseGuideCall(const std::wstring& module, const std::wstring& function)
{
    return module == L"closeguidfun" && function == L"closeguid";
}

} // namespace

QString DlgCustomizationTool_v2::InfoName()
{
    if (m_bTabsInited) {
        const auto it = m_mapHandlers.find(m_pButtonGroup->checkedId());
        // A start page can be on show while a category button is checked; it has the
        // start help, not the help of that category's page.
        if (it != m_mapHandlers.end() && it->first <= kMaxInfoTabId &&
            it->second->GetWidget(false) == m_pStackLayout->currentWidget()) {
            const QString qsName = it->second->GetInfoName();
            if (!qsName.isEmpty())
                return qsName;
        }
    }
    return QStringLiteral("Welcome.html");
}

bool DlgCustomizationTool_v2::ShowInfomation(bool bShow)
{
    if (m_pUserGuide && m_pStackLayout->currentWidget() == m_pUserGuide)
        RefreshStackLayoutWidget();

    auto* pPage = qobject_cast<CTabWidget*>(m_pStackLayout->currentWidget());
    if (!pPage)
        return false;
    QSplitter* pSplitter = pPage->Splitter();
    const QString qsName = InfoName();
    const int nToolbarWidth = m_ui->widget_toolbar->width();
    if (!bShow) {
        // A panel that was never shown has nothing to collapse; the web view is made
        // (and the web engine loaded) only for the first help shown.
        if (pSplitter->count() > 1) {
            pSplitter->setSizes({nToolbarWidth, 0});
            pSplitter->setHandleWidth(0);
        }
        return true;
    }

    IHelpViews* pViews = HelpViews();
    if (!pViews)
        return false;
    if (!m_pInfoWebView) {
        // Queued, so the page has its answer before the panel changes around it.
        auto pHandler = std::make_unique<CWebViewHandler>(
            [this](const std::wstring& module, const std::wstring& function, const std::wstring&, std::wstring&) {
                if (!IsCloseGuideCall(module, function))
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [this]() {
                        // Only an open panel is closed; a click on an unchecked button would open it.
                        if (m_ui->tb_info->isChecked())
                            m_ui->tb_info->click();
                    },
                    Qt::QueuedConnection);
            });
        m_pInfoWebView = pViews->NewPanelView(pHandler.get(), this);
        m_vecWebViewHandlers.push_back(std::move(pHandler));
    }

    const QString qsUrl = HelpFolderUrl() + qsName;
    if (pSplitter->count() < 2) {
        m_pInfoWebView->resize(kPanelWidth, 2);
        pViews->Load(m_pInfoWebView, qsUrl);
        // Takes the panel out of the splitter of the page that showed it before.
        pSplitter->addWidget(m_pInfoWebView);
        pSplitter->setSizes({nToolbarWidth - kPanelReserve, kPanelWidth});
        pSplitter->setHandleWidth(kPanelHandleWidth);
    } else if (pSplitter->sizes().value(1) == 0) {
        pSplitter->setSizes({nToolbarWidth - kPanelReserve, kPanelWidth});
        pSplitter->setHandleWidth(kPanelHandleWidth);
        // The help name may have changed while the panel was collapsed (another
        // Preferences sub-page); a stale help page is not what the user expects.
        if (qsUrl != m_qsInfoUrl)
            pViews->Load(m_pInfoWebView, qsUrl);
    } else {
        pViews->Load(m_pInfoWebView, qsUrl);
    }
    m_qsInfoUrl = qsUrl;
    return true;
}

void DlgCustomizationTool_v2::ShowUserGuide()
{
    if (m_pUserGuide && m_pStackLayout->currentWidget() == m_pUserGuide)
        return;

    if (!m_pUserGuide) {
        IHelpViews* pViews = HelpViews();
        if (!pViews)
            return;
        auto pHandler = std::make_unique<CWebViewHandler>(
            [this](const std::wstring& module, const std::wstring& function, const std::wstring&, std::wstring&) {
                if (IsCloseGuideCall(module, function))
                    QMetaObject::invokeMethod(
                        this, [this]() { RefreshStackLayoutWidget(); }, Qt::QueuedConnection);
            });
        m_pUserGuide = pViews->NewUserGuide(pHandler.get(), HelpFolderUrl() + QStringLiteral("Welcome.html"), this);
        m_vecWebViewHandlers.push_back(std::move(pHandler));
        m_pStackLayout->addWidget(m_pUserGuide);
    }
    m_pStackLayout->setCurrentWidget(m_pUserGuide);
}
