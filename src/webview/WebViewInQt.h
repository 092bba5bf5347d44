#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class CWebViewPage;
class IWebViewHandler;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

// A widget hosting a web engine view. It loads URLs, runs scripts, offers pages the
// script object "external" and passes their calls and load events to its handler.
class WebViewInQt : public QWidget
{
    Q_OBJECT

public:
    explicit WebViewInQt(QWidget* parent = nullptr);
    // Loads url at once, with a 15-second time-out for that load.
    WebViewInQt(QString url, QWidget* parent = nullptr);
    ~WebViewInQt() override;

    // The owner's callbacks, not owned; the owner keeps them alive as long as the view.
    void SetHandler(IWebViewHandler* pHandler);

    // Loads a complete, already percent-encoded URL; an invalid text loads nothing.
    void loadRequest(const QString& url);
    // Runs script in the page and returns its result as text, empty when there is none.
    QString runJavascript(QString script);
    // Stores each key and value of a JSON object in the page's localStorage.
    void SetStorageData(const QString& text);
    // The page's localStorage as the JSON text of one object.
    QString GetStorageData();
    void SetNavigateEndURL(QString url);
    QString GetNavigateEndURL();
    // Not used by this tool's pages; they do nothing.
    void DragFile(QString path);
    void ExtractCookies(const QString& url, const QString& name);

    // The two functions of the script object "external".
    QVariant DispatchFun(const QString& module, const QString& function, const QString& parameter);
    QVariant DispatchFunAsync(const QString& module, const QString& function, const QString& parameter,
                              const QString& callback);

    // Notifications of the engine page.
    void loadStart();
    void loadFinish(const QString& url, const QString& html);
    void loadError();
    void urlChanged(const QString& url);
    void decidePolicyForNavigationAction(QString url);

    // The user agent a system of this product version needs, or empty for the engine's own.
    static QString UserAgentForSystem(const QString& qsProductVersion);

signals:
    void Signals_LoadStart();
    void Signals_LoadFinish(QString strUrl, QString strHtml);
    void Signals_LoadError();
    void SignalAcceptNatigationRequest(QString strUrl);

public slots:
    void accpetNavigationRequest(QString strUrl);

private:
    void Build();
    void OnLoadFinished(bool bOk);
    // Waits a bounded time for the engine's answer; *pbAnswered tells whether it came.
    QVariant Evaluate(const QString& qsScript, bool* pbAnswered);

    QWebEngineProfile* m_pProfile = nullptr;
    QWebEngineView* m_pView = nullptr;
    CWebViewPage* m_pPage = nullptr;
    IWebViewHandler* m_pHandler = nullptr;
    QString m_qsNavigateEndUrl;
    QTimer* m_pLoadTimeout = nullptr;
};
