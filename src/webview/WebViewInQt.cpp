/*
 * Wraps a web engine view in a widget and links its page with an IWebViewHandler. Build makes
 * profile, view and page and connects the page's signals; script calls then reach the handler and
 * its answer returns before the signal does, while finished loads reach it through OnLoadFinished.
 * In the other direction, runJavascript sends a script to the page and waits in a nested event
 * loop. Other events run meanwhile, so the widget may be destroyed during the call. The handler is
 * borrowed and may be null.
 */
#include "webview/WebViewInQt.h"

#include "platform/LogCategories.h"
#include "platform/ProcessUser.h"
#include "webview/CWebViewPage.h"
#include "webview/IWebViewHandler.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

// How long runJavascript waits for the engine before it gives up.
const int kScriptTimeoutMs = 5000;
const int kFirstLoadTimeoutMs = 15000;

const char* const kUserAgent1014 =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_6) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/12.1.2 Safari/605.1.15";

// Chromium refuses to start as root while its sandbox is on. The engine reads these
// flags when the first profile starts it, so this runs before any profile is made.
void PrepareEngine()
{
    static bool s_bPrepared = false;
    if (s_bPrepared)
        return;
    // Set before the checks, so the environment is examined once per process, whatever the
    // outcome.
    s_bPrepared = true;
    if (!RunningAsRoot())
        return;
    QByteArray baFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Splitting at spaces compares whole flags, so a longer flag that merely starts with the same
    // text does not count.
    if (baFlags.split(' ').contains("--no-sandbox"))
        return;
    baFlags.append(baFlags.isEmpty() ? "--no-sandbox" : " --no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", baFlags);
}

// A script string literal of pure ASCII: quotes, backslashes, angle brackets, line
// separators and everything outside printable ASCII are escaped, so no text can
// end the literal or the script around it.
QString ScriptStringLiteral(const QString& qsText)
{
    QString qsLiteral = QStringLiteral("\"");
    for (const QChar ch : qsText) {
        const ushort nCode = ch.unicode();
        const bool bPlain = nCode >= 0x20 && nCode < 0x7F && ch != QLatin1Char('"') && ch != QLatin1Char('\\') &&
                            ch != QLatin1Char('\'') && ch != QLatin1Char('<') && ch != QLatin1Char('>') &&
                            ch != QLatin1Char('&');
        if (bPlain)
            qsLiteral += ch;
        else
            qsLiteral += QStringLiteral("\\u%1").arg(nCode, 4, 16, QLatin1Char('0'));
    }
    qsLiteral += QLatin1Char('"');
    return qsLiteral;
}

// localStorage keeps texts: a JSON string as it is, any other value as its JSON text.
QString StorageText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A JSON document holds an array or object at its top, so a bare value is wrapped and the
    // brackets are cut off: 5 becomes [5] and then 5.
    const QByteArray baArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(baArray.mid(1, baArray.size() - 2));
}

QString ResultText(const QVariant& result)
{
    // QVariant::toString gives an empty string for maps and lists, so these are written as JSON.
    if (result.type() == QVariant::Map || result.type() == QVariant::List)
        return QString::fromUtf8(QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact));
    return result.toString();
}

} // namespace

WebViewInQt::WebViewInQt(QWidget* parent)
    : QWidget(parent)
{
    Build();
}

WebViewInQt::WebViewInQt(QString url, QWidget* parent)
    : QWidget(parent)
{
    Build();
    // The user agent has to be set before loadRequest below, so that the first request already
    // carries it.
    const QString qsUserAgent = UserAgentForSystem(QSysInfo::productVersion());
    if (!qsUserAgent.isEmpty())
        m_pProfile->setHttpUserAgent(qsUserAgent);

    // The engine has no request time-out; the first load is stopped when it takes too long.
    m_pLoadTimeout = new QTimer(this);
    m_pLoadTimeout->setSingleShot(true);
    // With the page as context object the connection ends when the destructor deletes the page,
    // which happens before this timer goes.
    connect(m_pLoadTimeout, &QTimer::timeout, m_pPage, [this]() { m_pPage->triggerAction(QWebEnginePage::Stop); });
    m_pLoadTimeout->start(kFirstLoadTimeoutMs);
    loadRequest(url);
}

WebViewInQt::~WebViewInQt()
{
    // Nothing reaches the owner while the page goes; the page must go before its profile.
    m_pHandler = nullptr;
    disconnect(m_pPage, nullptr, this, nullptr);
    // The page is a child of the view and goes with it. Left to QObject's own cleanup, children
    // would go in order of creation, the profile first.
    delete m_pView;
    delete m_pProfile;
}

void WebViewInQt::Build()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PrepareEngine();

    // An off-the-record profile of its own: help pages leave nothing on disk, and a
    // user agent set for one view changes no other.
    m_pProfile = new QWebEngineProfile(this);
    m_pView = new QWebEngineView(this);
    m_pPage = new CWebViewPage(m_pProfile, m_pView);
    m_pView->setPage(m_pPage);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pView);

    connect(m_pPage, &QWebEnginePage::loadStarted, this, &WebViewInQt::loadStart);
    connect(m_pPage, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { urlChanged(QString::fromUtf8(url.toEncoded())); });
    connect(m_pPage, &QWebEnginePage::loadFinished, this, &WebViewInQt::OnLoadFinished);
    // An accepted navigation passes through decidePolicyForNavigationAction to this signal. It
    // carries only the URL, so its receivers can observe the navigation but not veto it.
    connect(this, &WebViewInQt::SignalAcceptNatigationRequest, this, &WebViewInQt::accpetNavigationRequest);
    connect(m_pPage, &CWebViewPage::sig_NavigationAccepted, this, &WebViewInQt::decidePolicyForNavigationAction);
    // The script waits for these answers: they are given on the spot.
    connect(
        m_pPage, &CWebViewPage::sig_DispatchFun, this,
        [this](const QString& qsModule, const QString& qsFunction, const QString& qsParameter, QString* pqsResult) {
            *pqsResult = DispatchFun(qsModule, qsFunction, qsParameter).toString();
        },
        Qt::DirectConnection);
    // pqsResult points to a local variable of the page's prompt handler. A queued call would write
    // to it after that function had returned.
    connect(
        m_pPage, &CWebViewPage::sig_DispatchFunAsync, this,
        [this](const QString& qsModule, const QString& qsFunction, const QString& qsParameter,
               const QString& qsCallback, QString* pqsResult) {
            *pqsResult = DispatchFunAsync(qsModule, qsFunction, qsParameter, qsCallback).toString();
        },
        Qt::DirectConnection);
}

void WebViewInQt::SetHandler(IWebViewHandler* pHandler)
{
    m_pHandler = pHandler;
}

void WebViewInQt::loadRequest(const QString& url)
{
    // Strict mode refuses a "%" that two hexadecimal digits do not follow, such as "%zz". The
    // request is then dropped with a log line, and the handler hears nothing.
    const QUrl target = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    if (!target.isValid()) {
        qCDebug(lcWebView).noquote() << "loadRequest: not a valid URL:" << url;
        return;
    }
    m_pPage->load(target);
}

// Turns the engine's asynchronous script call into a waiting one. *pbAnswered separates a time-out
// from a script that yielded nothing, since both return an invalid value. After the loop only the
// shared answer and the caller's flag are used, not this object, which may be gone by then.
QVariant WebViewInQt::Evaluate(const QString& qsScript, bool* pbAnswered)
{
    // Shared with the engine's callback, which may come after a time-out.
    struct Answer
    {
        QVariant result;
        bool bAnswered = false;
        QEventLoop* pLoop = nullptr;
    };
    const auto pAnswer = std::make_shared<Answer>();
    m_pPage->runJavaScript(qsScript, [pAnswer](const QVariant& result) {
        pAnswer->result = result;
        pAnswer->bAnswered = true;
        // The loop pointer is null when the answer comes before the wait has begun; the wait is
        // then skipped.
        if (pAnswer->pLoop)
            pAnswer->pLoop->quit();
    });
    if (!pAnswer->bAnswered) {
        QEventLoop loop;
        // The loop is the timer's context, so a time-out that is no longer needed cannot reach a
        // loop that has ended.
        QTimer::singleShot(kScriptTimeoutMs, &loop, &QEventLoop::quit);
        pAnswer->pLoop = &loop;
        // User input is held back so that clicks cannot start new work in the middle of a call;
        // the engine's events still get through.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop is about to leave scope, and a late callback must not call quit on it.
        pAnswer->pLoop = nullptr;
    }
    *pbAnswered = pAnswer->bAnswered;
    return pAnswer->result;
}

QString WebViewInQt::runJavascript(QString script)
{
    QPointer<WebViewInQt> pSelf(this);
    bool bAnswered = false;
    const QVariant result = Evaluate(script, &bAnswered);
    // This check has to come before any use of a member, as the widget may have been destroyed
    // during the wait.
    if (!pSelf)
        return QString();
    if (!bAnswered) {
        qCDebug(lcWebView).noquote() << "runJavascript: no answer from the page in time";
        return QString();
    }
    // A script that throws or yields undefined gives an invalid result. The page's window.onerror
    // is then fetched for the log only, and nothing after that second wait touches this object.
    if (!result.isValid()) {
        const QVariant onError = Evaluate(QStringLiteral("window.onerror"), &bAnswered);
        qCDebug(lcWebView).noquote() << QStringLiteral("JavaScript execution error: ") + ResultText(onError);
        return QString();
    }
    const QString qsResult = ResultText(result);
    qCDebug(lcWebView).noquote() << QStringLiteral("ret = ") + qsResult;
    return qsResult;
}

void WebViewInQt::SetStorageData(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        qCDebug(lcWebView).noquote() << "SetStorageData: the text is not a JSON object";
        return;
    }
    const QJsonObject values = document.object();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // {"a":1} runs localStorage.setItem("a", "1"); true;. The closing "true" matters because
        // setItem yields undefined, which runJavascript would log as an error.
        runJavascript(QStringLiteral("localStorage.setItem(") + ScriptStringLiteral(it.key()) + QStringLiteral(", ") +
                      ScriptStringLiteral(StorageText(it.value())) + QStringLiteral("); true;"));
    }
}

// Empty storage gives "{}", whereas an empty text means that the script failed or did not answer
// in time.
QString WebViewInQt::GetStorageData()
{
    // A prototype-free object, so a key such as "__proto__" is kept like any other.
    return runJavascript(QStringLiteral("(function () {"
                                        " var values = Object.create(null);"
                                        " for (var i = 0; i < localStorage.length; ++i) {"
                                        "  var key = localStorage.key(i);"
                                        "  values[key] = localStorage.getItem(key);"
                                        " }"
                                        " return JSON.stringify(values);"
                                        "})()"));
}

void WebViewInQt::SetNavigateEndURL(QString url)
{
    m_qsNavigateEndUrl = url;
}

QString WebViewInQt::GetNavigateEndURL()
{
    return m_qsNavigateEndUrl;
}

void WebViewInQt::DragFile(QString) {}

void WebViewInQt::ExtractCookies(const QString&, const QString&) {}

QVariant WebViewInQt::DispatchFun(const QString& module, const QString& function, const QString& parameter)
{
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFun-----strModule = ") + module;
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFun-----strFuncName = ") + function;
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFun-----strParam = ") + parameter;
    if (!m_pHandler)
        return QStringLiteral("{ ret:999 }");
    // Starts empty, so a handler that writes nothing gives the script an empty text.
    std::wstring result;
    m_pHandler->OnDispatchFun(module.toStdWString(), function.toStdWString(), parameter.toStdWString(), result);
    return QString::fromStdWString(result);
}

QVariant WebViewInQt::DispatchFunAsync(const QString& module, const QString& function, const QString& parameter,
                                       const QString& callback)
{
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFunAsync-----strModule = ") + module;
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFunAsync-----strFuncName = ") + function;
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFunAsync-----strParam = ") + parameter;
    qCDebug(lcWebView).noquote() << QStringLiteral("WebViewInQt::DispatchFunAsync-----callback = ") + callback;
    if (!m_pHandler)
        return QStringLiteral("{ ret:999 }");
    // The handler gets the callback only as a name; nothing here calls it. The empty answer below
    // merely lets the waiting script go on.
    m_pHandler->OnDispatchFunAsync(module.toStdWString(), function.toStdWString(), parameter.toStdWString(),
                                   callback.toStdWString());
    return QString();
}

void WebViewInQt::OnLoadFinished(bool bOk)
{
    // The timer exists only when the view was built with a URL. The first load to end, successful
    // or not, lifts the limit for good.
    if (m_pLoadTimeout)
        m_pLoadTimeout->stop();
    if (!bOk) {
        // A navigation the policy refused is reported as a failed load; it is a cancellation.
        if (!m_pPage->TakeRefusedNavigation())
            loadError();
        return;
    }
    // Clears a refusal left over from while this page was loading; otherwise it would hide the
    // next real failure as a cancellation.
    m_pPage->TakeRefusedNavigation();
    // The URL is taken now because the HTML arrives later, when the page may have moved on or, as
    // pSelf checks, the widget may be gone.
    const QString qsUrl = QString::fromUtf8(m_pPage->url().toEncoded());
    QPointer<WebViewInQt> pSelf(this);
    m_pPage->toHtml([pSelf, qsUrl](const QString& qsHtml) {
        if (pSelf)
            pSelf->loadFinish(qsUrl, qsHtml);
    });
}

void WebViewInQt::loadStart()
{
    emit Signals_LoadStart();
}

void WebViewInQt::loadFinish(const QString&, const QString&)
{
    if (m_pHandler)
        m_pHandler->OnLoadEvent(0, std::wstring(), 0);
}

void WebViewInQt::loadError()
{
    if (m_pHandler)
        m_pHandler->OnLoadEvent(0, std::wstring(), 0);
}

void WebViewInQt::urlChanged(const QString&) {}

void WebViewInQt::decidePolicyForNavigationAction(QString url)
{
    emit SignalAcceptNatigationRequest(url);
}

QString WebViewInQt::UserAgentForSystem(const QString& qsProductVersion)
{
    // Only the exact text "10.14" matches. "10.15" gives an empty string, and the constructor then
    // keeps the engine's own user agent.
    return qsProductVersion == QLatin1String("10.14") ? QString::fromLatin1(kUserAgent1014) : QString();
}

void WebViewInQt::accpetNavigationRequest(QString) {}
