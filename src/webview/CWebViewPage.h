#pragma once

#include <QWebEnginePage>

// The engine page of a WebViewInQt: decides which navigations stay in the view,
// never opens a window, and carries the synchronous script object "external"
// over the page's prompt dialog. It knows nothing of its view: what the view must
// hear of goes out as signals.
class CWebViewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    CWebViewPage(QWebEngineProfile* pProfile, QObject* parent);

    // True once after a main-frame navigation was refused by the policy; the engine
    // then reports a failed load that is a cancellation, not an error.
    bool TakeRefusedNavigation();

signals:
    // A navigation the page lets happen, with its encoded URL.
    void sig_NavigationAccepted(const QString& qsUrl);
    // The two functions of the script object "external". They are answered at once: a
    // receiver connected directly writes the answer into *pqsResult.
    void sig_DispatchFun(const QString& qsModule, const QString& qsFunction, const QString& qsParameter,
                         QString* pqsResult);
    void sig_DispatchFunAsync(const QString& qsModule, const QString& qsFunction, const QString& qsParameter,
                              const QString& qsCallback, QString* pqsResult);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    bool m_bRefusedNavigation = false;
};
