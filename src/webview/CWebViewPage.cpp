#include "webview/CWebViewPage.h"

#include "platform/LogCategories.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// Marks a prompt as a call of the script object rather than a dialog of the page.
const QString kBridgePrefix = QStringLiteral("orvex-external:");

// Installs "external" in every frame before the page's own scripts run. It keeps its
// own references to prompt and JSON, so a page replacing them cannot redirect calls.
const char* const kBridgeScript = R"JS(
(function () {
    "use strict";
    var callPrompt = Function.prototype.call.bind(window.prompt, window);
    var stringify = JSON.stringify;
    var toText = String;
    function text(value) {
        return value === undefined || value === null ? "" : toText(value);
    }
    function send(call) {
        var answer = callPrompt("%1" + stringify(call));
        return answer === null ? "" : answer;
    }
    var external = Object.freeze({
        DispatchFun: function (module, func, parameter) {
            return send(["DispatchFun", text(module), text(func), text(parameter)]);
        },
        DispatchFunAsync: function (module, func, parameter, callback) {
            return send(["DispatchFunAsync", text(module), text(func), text(parameter), text(callback)]);
        }
    });
    Object.defineProperty(window, "external", { value: external, enumerable: true });
})();
)JS";

// Schemes the engine shows itself. Any other scheme would be handed to the desktop
// by the engine; only "mailto" is meant to leave the view.
bool IsShownInView(const QString& qsScheme)
{
    static const QStringList s_schemes = {
        QStringLiteral("about"), QStringLiteral("blob"),  QStringLiteral("data"), QStringLiteral("file"),
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("qrc"),
    };
    return s_schemes.contains(qsScheme);
}

// Receives the engine's new window and is never shown: a clicked link goes to the
// default browser, anything else is dropped.
class CNewWindowCatcher : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        if (type == NavigationTypeLinkClicked)
            QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

} // namespace

CWebViewPage::CWebViewPage(QWebEngineProfile* pProfile, QObject* parent)
    : QWebEnginePage(pProfile, parent)
{
    // Scripts cannot open windows without a user's click; clicked links still ask.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("external"));
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(true);
    bridge.setSourceCode(QString::fromLatin1(kBridgeScript).arg(kBridgePrefix));
    scripts().insert(bridge);
}

bool CWebViewPage::TakeRefusedNavigation()
{
    const bool bRefused = m_bRefusedNavigation;
    m_bRefusedNavigation = false;
    return bRefused;
}

bool CWebViewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    bool bAccept = false;
    if (url.scheme() == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
    } else if (!IsShownInView(url.scheme())) {
        qCDebug(lcWebView).noquote() << "Refused a link the view cannot show:" << url.toString();
    } else {
        const QString qsUrl = QString::fromUtf8(url.toEncoded());
        qCDebug(lcWebView).noquote() << "webView:(WebView *)sender decidePolicyForNavigationAction {}";
        qCDebug(lcWebView).noquote() << QStringLiteral("main frame url ") + qsUrl;
        emit sig_NavigationAccepted(qsUrl);
        bAccept = true;
    }
    if (isMainFrame)
        m_bRefusedNavigation = !bAccept;
    return bAccept;
}

QWebEnginePage* CWebViewPage::createWindow(WebWindowType)
{
    qCDebug(lcWebView).noquote() << "webView:(WebView *)sender decidePolicyForNewWindowAction {}";
    return new CNewWindowCatcher(profile(), this);
}

bool CWebViewPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString* result)
{
    // The view shows no dialogs of its own pages; a refused prompt gives the script null.
    if (!msg.startsWith(kBridgePrefix))
        return false;

    const QJsonArray call = QJsonDocument::fromJson(msg.mid(kBridgePrefix.size()).toUtf8()).array();
    const QString qsKind = call.at(0).toString();
    if (qsKind == QLatin1String("DispatchFun") && call.size() == 4) {
        QString qsResult;
        emit sig_DispatchFun(call.at(1).toString(), call.at(2).toString(), call.at(3).toString(), &qsResult);
        *result = qsResult;
        return true;
    }
    if (qsKind == QLatin1String("DispatchFunAsync") && call.size() == 5) {
        QString qsResult;
        emit sig_DispatchFunAsync(call.at(1).toString(), call.at(2).toString(), call.at(3).toString(),
                                  call.at(4).toString(), &qsResult);
        *result = qsResult;
        return true;
    }
    return false;
}
