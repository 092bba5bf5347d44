/*
 * Finds the engine view inside a WebViewInQt, reads its page name, waits for a load and clicks
 * elements. Waiting and clicking both combine two routes: the Qt view for the URL and the mouse
 * event, and a script run in the page for its ready state and coordinates.
 */
#include "webview/WebViewTestSupport.h"

#include "webview/WebViewInQt.h"

#include <QUrl>
#include <QWebEngineView>

namespace {

// Applies to each of the two waits in WaitForPage, so one call can last up to 40 seconds.
const int kLoadTimeoutMs = 20000;

} // namespace

QWebEngineView* EngineView(WebViewInQt* pView)
{
    return pView ? pView->findChild<QWebEngineView*>() : nullptr;
}

QString ShownPageName(WebViewInQt* pView)
{
    QWebEngineView* pEngine = EngineView(pView);
    if (!pEngine)
        return QString();
    const QUrl url = pEngine->url();
    QString qsName = url.fileName(QUrl::FullyEncoded);
    if (url.hasFragment())
        qsName += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return qsName;
}

bool WaitForPage(WebViewInQt* pView, const QString& qsName)
{
    if (!QTest::qWaitFor([&]() { return ShownPageName(pView) == qsName; }, kLoadTimeoutMs))
        return false;
    // The URL changes when the new document commits; it may still be loading.
    return QTest::qWaitFor(
        [&]() { return pView->runJavascript(QStringLiteral("document.readyState")) == QLatin1String("complete"); },
        kLoadTimeoutMs);
}

bool ClickElement(WebViewInQt* pView, const QString& qsSelector)
{
    const QString qsCentre = pView->runJavascript(
        QStringLiteral("(function () {"
                       " var element = document.querySelector('%1');"
                       " if (!element) return '';"
                       " element.scrollIntoView({block: 'center'});"
                       " var rect = element.getBoundingClientRect();"
                       " return Math.round(rect.left + rect.width / 2) + ',' + Math.round(rect.top + rect.height / 2);"
                       "})()")
            .arg(qsSelector));
    // A hit gives text such as "120,45", two parts; no match gives an empty string, which splits
    // into one part and fails the size check.
    const QStringList coordinates = qsCentre.split(QLatin1Char(','));
    QWebEngineView* pEngine = EngineView(pView);
    if (coordinates.size() != 2 || !pEngine || !pEngine->focusProxy())
        return false;
    // The engine takes input on its focus proxy, not on the QWebEngineView itself.
    QTest::mouseClick(pEngine->focusProxy(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(coordinates.at(0).toInt(), coordinates.at(1).toInt()));
    return true;
}

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}
