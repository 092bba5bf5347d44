#pragma once

#include <QWebEnginePage>

class WebViewInQt;

// The engine page of a WebViewInQt: decides which navigations stay in the view,
// never opens a window, and carries the synchronous script object "external"
// over the page's prompt dialog.
class CWebViewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    CWebViewPage(WebViewInQt* pView, QWebEngineProfile* pProfile, QObject* parent);

    // True once after a main-frame navigation was refused by the policy; the engine
    // then reports a failed load that is a cancellation, not an error.
    bool TakeRefusedNavigation();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    WebViewInQt* m_pView;
    bool m_bRefusedNavigation = false;
};
