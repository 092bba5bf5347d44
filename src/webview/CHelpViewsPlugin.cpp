/*
 * Creates the web engine widgets behind the IHelpViews interface, so callers handle them as plain
 * QWidgets.
 */
#include "webview/CHelpViewsPlugin.h"

#include "webview/WebViewInQt.h"
#include "webview/tab_userguide.h"

QWidget* CHelpViewsPlugin::NewPanelView(IWebViewHandler* pHandler, QWidget* pParent)
{
    auto* pView = new WebViewInQt(pParent);
    pView->SetHandler(pHandler);
    return pView;
}

void CHelpViewsPlugin::Load(QWidget* pPanelView, const QString& qsUrl)
{
    // The cast gives null for a null pointer or any widget that is no WebViewInQt; the call then
    // does nothing.
    if (auto* pView = qobject_cast<WebViewInQt*>(pPanelView))
        pView->loadRequest(qsUrl);
}

QWidget* CHelpViewsPlugin::NewUserGuide(IWebViewHandler* pHandler, const QString& qsUrl, QWidget* pParent)
{
    return new tab_userguide(pHandler, qsUrl, pParent);
}
