#pragma once

#include <QApplication>
#include <QString>
#include <QTest>

class QWebEngineView;
class WebViewInQt;

// The engine view inside a WebViewInQt.
QWebEngineView* EngineView(WebViewInQt* pView);

// The encoded file name of the shown page's URL, with "#" and the encoded fragment
// when it has one: "Preferences.html#Start%20Page", "Installation%20Options.html".
QString ShownPageName(WebViewInQt* pView);

// Waits until the page named qsName (as ShownPageName gives it) has finished loading.
bool WaitForPage(WebViewInQt* pView, const QString& qsName);

// Clicks the middle of the first element matching the CSS selector, as a user's
// mouse click; false when there is no such element.
bool ClickElement(WebViewInQt* pView, const QString& qsSelector);

// True when the web engine can run: it needs a display (xcb), not the offscreen platform.
bool HasDisplay();

// Like QTEST_MAIN, but without a display the application starts on the offscreen
// platform, so that initTestCase can skip instead of the platform aborting.
#define ORVEX_WEBVIEW_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (!HasDisplay())                                                                                             \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        TestObject testObject;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&testObject, argc, argv);                                                                  \
    }
