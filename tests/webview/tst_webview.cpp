/*
 * Drives WebViewInQt in a real, shown window and checks what passes between page scripts, the
 * view's handler, local storage and the desktop. initTestCase writes small pages to a temporary
 * folder, routes the tested URL schemes to a recorder and loads one shared view. Tests that count
 * loads, leave the page or change its globals build their own view, through ShowPage or directly;
 * tests of script calls, script results and storage borrow the shared one. Each _data function
 * fills the rows that the test of the same name fetches by column name.
 */
#include "webview/CWebViewHandler.h"
#include "webview/IWebViewHandler.h"
#include "webview/WebViewInQt.h"
#include "webview/WebViewTestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

namespace {

// Records what a web view hands its owner.
class RecordingHandler : public IWebViewHandler
{
public:
    // Leaves the result argument as it came in, so a script calling through this recorder gets an
    // empty text back. externalInEveryFrame expects exactly that.
    void OnDispatchFun(const std::wstring& module, const std::wstring& function, const std::wstring& parameter,
                       std::wstring&) override
    {
        m_calls.append(QStringList{QString::fromStdWString(module), QString::fromStdWString(function),
                                   QString::fromStdWString(parameter)});
    }
    // The callback name becomes a fourth entry, so an async call differs from a sync one by
    // length: {m, f, p, done} against {m, f, p}.
    void OnDispatchFunAsync(const std::wstring& module, const std::wstring& function, const std::wstring& parameter,
                            const std::wstring& callback) override
    {
        m_calls.append(QStringList{QString::fromStdWString(module), QString::fromStdWString(function),
                                   QString::fromStdWString(parameter), QString::fromStdWString(callback)});
    }
    // A failed load has to pass these checks too: the missing-file row of loadNotifications
    // expects one event from this same method. A check that fails returns from this method only,
    // so the test is marked failed and the event stays uncounted.
    void OnLoadEvent(int nCode, const std::wstring& text, int nFlag) override
    {
        QCOMPARE(nCode, 0);
        QVERIFY(text.empty());
        QCOMPARE(nFlag, 0);
        ++m_nLoadEvents;
    }

    // Kept in order of arrival; the tests read the first or the last entry.
    QList<QStringList> m_calls;
    int m_nLoadEvents = 0;
};

// Stands in for the system's handlers of the schemes it is registered for.
class SystemUrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by the name given in initTestCase, so it must stay a slot named
    // Open that takes one QUrl.
    void Open(const QUrl& url) { m_opened.append(url.toString()); }

public:
    QStringList m_opened;
};

// navigationPolicy clicks these links by id. Each link is a block 30 pixels high, so it has a line
// of its own to click. The frame is loaded from the same folder, so frame.html has to be written
// beside this page.
const char* const kPage =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"><style>a { display: block; height: 30px; }</style></head>\n"
    "<body>\n"
    "<a id=\"mail\" href=\"mailto:help@example.com\">mail</a>\n"
    "<a id=\"blank\" href=\"https://example.invalid/blank\" target=\"_blank\">new window</a>\n"
    "<a id=\"unknown\" href=\"orvex-test:thing\">unknown scheme</a>\n"
    "<a id=\"local\" href=\"other.html\">other page</a>\n"
    "<a id=\"sentinel\" href=\"mailto:sentinel@example.com\">sentinel</a>\n"
    "<iframe src=\"frame.html\"></iframe>\n"
    "</body></html>\n";

// Reports through the bridge what a sub-frame sees of "external".
const char* const kFrame =
    "<!DOCTYPE html>\n"
    "<html><body><script>\n"
    "external.DispatchFun(\"frame\", Object.keys(external).join(\",\"),\n"
    "                     typeof external.DispatchFun + \",\" + typeof external.DispatchFunAsync);\n"
    "</script></body></html>\n";

const char* const kOther = "<!DOCTYPE html><html><body>other</body></html>";

// Must equal the href of the page's sentinel link, or navigationPolicy waits for it until the
// timeout.
const QString kSentinel = QStringLiteral("mailto:sentinel@example.com");

} // namespace

// Qt Test runs initTestCase once before the tests, init before each data row and cleanupTestCase
// at the end. When initTestCase skips or fails, no test runs, which is why the tests use m_pShared
// without checking it.
class tst_webview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dispatchFun_data();
    void dispatchFun();
    void externalInEveryFrame();
    void navigationPolicy_data();
    void navigationPolicy();
    void linkLoadsInsideTheView();
    void loadNotifications_data();
    void loadNotifications();
    void storageRoundTrip_data();
    void storageRoundTrip();
    void runJavascriptResult_data();
    void runJavascriptResult();
    void userAgentOnlyFor1014_data();
    void userAgentOnlyFor1014();

private:
    QString FileUrl(const QString& qsName) const;
    // A shown view with the test page loaded.
    std::unique_ptr<WebViewInQt> ShowPage(IWebViewHandler* pHandler);

    // Deletes the folder and the pages in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Registered by address with QDesktopServices, so cleanupTestCase unregisters it while it
    // still exists.
    SystemUrlRecorder m_system;
    // For the tests that need no fresh page: a new view costs a new renderer process.
    std::unique_ptr<WebViewInQt> m_pShared;
};

QString tst_webview::FileUrl(const QString& qsName) const
{
    // Percent-encodes the path, because loadRequest takes encoded text: a folder name with a space
    // arrives as %20, while a bare space would make the URL invalid.
    return QString::fromUtf8(QUrl::fromLocalFile(m_dir.filePath(qsName)).toEncoded());
}

// Returns null when the window is not exposed or the page does not arrive, so callers check the
// result before using it. The handler stays the caller's and has to outlive the view; the tests
// declare it first so that it is destroyed last.
std::unique_ptr<WebViewInQt> tst_webview::ShowPage(IWebViewHandler* pHandler)
{
    auto pView = std::make_unique<WebViewInQt>();
    // Set before the load, so that the handler also receives the page's load event and the call
    // made by the script in its frame.
    pView->SetHandler(pHandler);
    // Five links of 30 pixels take about 150 of the 600 pixels in height, so they are all in sight
    // without scrolling.
    pView->resize(800, 600);
    pView->show();
    if (!QTest::qWaitForWindowExposed(pView.get()))
        return nullptr;
    pView->loadRequest(FileUrl(QStringLiteral("page.html")));
    if (!WaitForPage(pView.get(), QStringLiteral("page.html")))
        return nullptr;
    return pView;
}

void tst_webview::initTestCase()
{
    if (!HasDisplay())
        QSKIP("The web engine needs a display; run under xvfb-run.");
    // Comes before the first view is made, so that data placed through the standard paths goes to
    // test locations and not to the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // The log lines of the script calls are part of what is checked.
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.webview.debug=true"));
    QVERIFY(m_dir.isValid());
    const QList<QPair<QString, const char*>> files = {
        {QStringLiteral("page.html"), kPage},
        {QStringLiteral("frame.html"), kFrame},
        {QStringLiteral("other.html"), kOther},
    };
    // Each file is closed, and its buffered text written out, when it leaves scope at the end of
    // the pass, before ShowPage loads the page.
    for (const auto& file : files) {
        QFile out(m_dir.filePath(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    // orvex-test is registered although no test expects it to open: if the view did pass that
    // scheme on, the recorder would show it.
    for (const char* pszScheme : {"mailto", "http", "https", "orvex-test"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(pszScheme), &m_system, "Open");
    // Loaded without a handler; dispatchFun attaches one for each row.
    m_pShared = ShowPage(nullptr);
    QVERIFY(m_pShared);
}

void tst_webview::cleanupTestCase()
{
    // The view goes while the recorder is still registered, so a late link cannot reach a real
    // desktop program.
    m_pShared.reset();
    for (const char* pszScheme : {"mailto", "http", "https", "orvex-test"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pszScheme));
}

void tst_webview::init()
{
    // Leaves each data row with only the URLs it opened itself.
    m_system.m_opened.clear();
}

void tst_webview::dispatchFun_data()
{
    // "none": no handler; "writes nothing": a CWebViewHandler whose callback leaves the
    // result alone; "answers": a CWebViewHandler that answers; "recording": a handler
    // that records every call.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // The arguments the handler should receive; an empty list means that it must not be called.
    QTest::addColumn<QStringList>("call");
    // Debug lines that must appear. An empty list means the log is not checked, not that nothing
    // is logged.
    QTest::addColumn<QStringList>("log");

    // A script still gets a fixed answer when no handler is set, and each argument is logged on
    // its own line, even an empty one.
    QTest::newRow("sync without handler") << "none"
                                          << "external.DispatchFun(\"closeguidfun\", \"closeguid\", \"\")"
                                          << "{ ret:999 }" << QStringList()
                                          << QStringList{"WebViewInQt::DispatchFun-----strModule = closeguidfun",
                                                         "WebViewInQt::DispatchFun-----strFuncName = closeguid",
                                                         "WebViewInQt::DispatchFun-----strParam = "};
    QTest::newRow("async without handler") << "none"
                                           << "external.DispatchFunAsync(\"m\", \"f\", \"p\", \"done\")"
                                           << "{ ret:999 }" << QStringList()
                                           << QStringList{"WebViewInQt::DispatchFunAsync-----strModule = m",
                                                          "WebViewInQt::DispatchFunAsync-----strFuncName = f",
                                                          "WebViewInQt::DispatchFunAsync-----strParam = p",
                                                          "WebViewInQt::DispatchFunAsync-----callback = done"};
    // The empty answer tells a handler that wrote nothing from a missing handler, which gives "{
    // ret:999 }".
    QTest::newRow("callback writes nothing") << "writes nothing"
                                             << "external.DispatchFun(\"m\", \"f\", \"p\")"
                                             << "" << QStringList{"m", "f", "p"} << QStringList();
    // The script text is unescaped twice, by C++ and then by JavaScript. The four backslashes
    // before the n become two in the script and one in the argument, so the handler must see a
    // backslash and an n, not a line break. The surrogate pair must arrive as one character.
    QTest::newRow("callback answers, texts cross intact")
        << "answers"
        << "external.DispatchFun(\"mo\\\"d'\", \"f\\\\n</script>\", \"\\u00e9 \\ud83d\\ude00 \\u2028\")"
        << QString::fromUtf8("answer \xc3\xa9 \xf0\x9f\x98\x80")
        << QStringList{"mo\"d'", "f\\n</script>", QString::fromUtf8("\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8")}
        << QStringList();
    // Omitted arguments are undefined in JavaScript and must not reach the handler as the word
    // "undefined".
    QTest::newRow("missing arguments are empty texts")
        << "answers"
        << "external.DispatchFun()" << QString::fromUtf8("answer \xc3\xa9 \xf0\x9f\x98\x80") << QStringList{"", "", ""}
        << QStringList();
    // The script gets an empty text, and the callback given to CWebViewHandler must not have run
    // by then, hence the empty call list.
    QTest::newRow("async with a CWebViewHandler returns at once")
        << "writes nothing"
        << "external.DispatchFunAsync(\"m\", \"f\", \"p\", \"done\")"
        << "" << QStringList() << QStringList();
    QTest::newRow("async reaches the handler with its callback")
        << "recording"
        << "external.DispatchFunAsync(\"m\", \"f\", \"p\", \"done\")"
        << "" << QStringList{"m", "f", "p", "done"} << QStringList();
}

void tst_webview::dispatchFun()
{
    QFETCH(QString, handler);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QStringList, call);
    QFETCH(QStringList, log);

    QStringList received;
    RecordingHandler recorder;
    // Takes the result argument without a name and never writes it, which gives the row its empty
    // answer.
    CWebViewHandler silent(
        [&](const std::wstring& module, const std::wstring& function, const std::wstring& parameter, std::wstring&) {
            received = QStringList{QString::fromStdWString(module), QString::fromStdWString(function),
                                   QString::fromStdWString(parameter)};
        });
    CWebViewHandler answering([&](const std::wstring& module, const std::wstring& function,
                                  const std::wstring& parameter, std::wstring& result) {
        received = QStringList{QString::fromStdWString(module), QString::fromStdWString(function),
                               QString::fromStdWString(parameter)};
        // Must be the same text as the UTF-8 bytes in the "answers" rows; it has a character
        // outside the 16-bit range to test the way back to the script.
        result = L"answer \u00e9 \U0001F600";
    });
    // Stays null for "none", and equally for a name that matches no branch, so a misspelled row
    // would run without a handler.
    IWebViewHandler* pHandler = nullptr;
    if (handler == QLatin1String("writes nothing"))
        pHandler = &silent;
    else if (handler == QLatin1String("answers"))
        pHandler = &answering;
    else if (handler == QLatin1String("recording"))
        pHandler = &recorder;

    WebViewInQt* pView = m_pShared.get();
    pView->SetHandler(pHandler);

    // Announced before the call, because ignoreMessage does more than hide a line: Qt Test fails
    // the row if the message never comes.
    for (const QString& qsLine : log)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(qsLine));
    QCOMPARE(pView->runJavascript(script), expected);
    // The handlers are locals of this test while the shared view lives on, so the view must not
    // keep pointing at them.
    pView->SetHandler(nullptr);
    // The recorder keeps its own list, while the two CWebViewHandler lambdas fill received.
    // value(0) yields an empty list when nothing was recorded, so the row fails without reading
    // past the end.
    if (handler == QLatin1String("recording"))
        QCOMPARE(recorder.m_calls.value(0), call);
    else
        QCOMPARE(received, call);
}

// The object is in sub-frames too, with exactly its two functions, and it keeps
// working when a page replaces the functions it is built on.
void tst_webview::externalInEveryFrame()
{
    RecordingHandler recorder;
    const std::unique_ptr<WebViewInQt> pView = ShowPage(&recorder);
    QVERIFY(pView);

    // Keys, types and frozen state are joined into one text, so a single comparison covers the
    // whole object in the main frame.
    QCOMPARE(pView->runJavascript(QStringLiteral(
                 "[Object.keys(external).join(','), typeof external.DispatchFun, typeof external.DispatchFunAsync,"
                 " Object.isFrozen(external)].join('|')")),
             QStringLiteral("DispatchFun,DispatchFunAsync|function|function|true"));
    // The frame runs its script in its own time, hence the wait. Nothing has called the handler
    // from the main frame yet, so the first entry is the frame's, and the call made below is
    // certain to come last.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_calls.value(0),
                              (QStringList{"frame", "DispatchFun,DispatchFunAsync", "function,function"}), 20000);

    // If the bridge looked up prompt or JSON.stringify at call time, "hijacked" would show up in
    // the answer or in the recorded arguments. Setting window.external to null must have no
    // effect, as the last line still calls through it.
    QCOMPARE(pView->runJavascript(QStringLiteral("window.prompt = function () { return 'hijacked'; };"
                                                 "JSON.stringify = function () { return 'hijacked'; };"
                                                 "window.external = null;"
                                                 "external.DispatchFun('after', 'replacing', 'prompt')")),
             QString());
    QCOMPARE(recorder.m_calls.last(), (QStringList{"after", "replacing", "prompt"}));
}

void tst_webview::navigationPolicy_data()
{
    // An element id to click, or a script to run ("script:" prefix).
    QTest::addColumn<QString>("action");
    // What the action hands to the system; the sentinel click comes after it.
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("mailto link opens the mail handler") << "mail" << QStringList{"mailto:help@example.com", kSentinel};
    // A new-window link goes to the desktop with its full address and does not open a second view.
    QTest::newRow("clicked new-window link opens the browser")
        << "blank" << QStringList{"https://example.invalid/blank", kSentinel};
    // A script that opens a window without a user's click gets null from window.open; String turns
    // that into the text "null", which navigationPolicy checks.
    QTest::newRow("window without a click opens nothing")
        << "script:String(window.open('https://example.invalid/popup'))" << QStringList{kSentinel};
    // The recorder is registered for this scheme too, so its silence shows that the view did not
    // pass the link on.
    QTest::newRow("clicked link of an unknown scheme goes nowhere") << "unknown" << QStringList{kSentinel};
}

// None of these leave the page, and none is reported as a load.
void tst_webview::navigationPolicy()
{
    QFETCH(QString, action);
    QFETCH(QStringList, opened);

    RecordingHandler recorder;
    const std::unique_ptr<WebViewInQt> pView = ShowPage(&recorder);
    QVERIFY(pView);
    // Waits for the first page's own event, so that the count stands at 1 before the action and
    // the load at the end can bring it to 2.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nLoadEvents, 1, 20000);

    // The prefix "script:" is 7 characters long, so mid(7) is the script itself. Any other action
    // is an id and becomes a selector: "mail" gives "#mail".
    if (action.startsWith(QLatin1String("script:")))
        QCOMPARE(pView->runJavascript(action.mid(7)), QStringLiteral("null"));
    else
        QVERIFY(ClickElement(pView.get(), QLatin1Char('#') + action));
    // Clicks are handled in order, so once the sentinel has arrived the action's
    // effect, if any, has too.
    QVERIFY(ClickElement(pView.get(), QStringLiteral("#sentinel")));
    // While nothing has been opened the index is -1, for which value returns an empty string, so
    // the wait simply goes on.
    QTRY_COMPARE_WITH_TIMEOUT(m_system.m_opened.value(m_system.m_opened.size() - 1), kSentinel, 20000);
    // Compares the whole list, so an extra or a missing URL fails as well as a wrong order.
    QCOMPARE(m_system.m_opened, opened);

    // A later load is the next event: the refused navigations reported nothing.
    QCOMPARE(ShownPageName(pView.get()), QStringLiteral("page.html"));
    pView->loadRequest(FileUrl(QStringLiteral("other.html")));
    QVERIFY(WaitForPage(pView.get(), QStringLiteral("other.html")));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nLoadEvents, 2, 20000);
}

void tst_webview::linkLoadsInsideTheView()
{
    RecordingHandler recorder;
    const std::unique_ptr<WebViewInQt> pView = ShowPage(&recorder);
    QVERIFY(pView);
    // Created after ShowPage has finished, so it counts the clicked link and not the load of
    // page.html.
    QSignalSpy accepted(pView.get(), &WebViewInQt::SignalAcceptNatigationRequest);

    QVERIFY(ClickElement(pView.get(), QStringLiteral("#local")));
    QVERIFY(WaitForPage(pView.get(), QStringLiteral("other.html")));
    QCOMPARE(accepted.size(), 1);
    // The first argument of the first signal: the relative link "other.html" resolved against the
    // folder of page.html.
    QCOMPARE(accepted.first().first().toString(), FileUrl(QStringLiteral("other.html")));
    QVERIFY(m_system.m_opened.isEmpty());
}

void tst_webview::loadNotifications_data()
{
    QTest::addColumn<QString>("url");
    // The page the view shows afterwards; empty when it loads nothing.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("events");

    QTest::newRow("page loads") << FileUrl("other.html") << "other.html" << 1;
    // The view still takes the address of a file that does not exist, so the wait is for that
    // name.
    QTest::newRow("missing file fails") << FileUrl("missing.html") << "missing.html" << 1;
    // A space is not allowed in an encoded URL.
    QTest::newRow("invalid URL text loads nothing") << "file:///no such"
                                                    << "" << 0;
}

void tst_webview::loadNotifications()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QFETCH(int, events);

    RecordingHandler recorder;
    // A fresh view with nothing loaded: its event count starts at 0 and its address is empty,
    // which the invalid URL row relies on.
    WebViewInQt view;
    view.SetHandler(&recorder);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy started(&view, &WebViewInQt::Signals_LoadStart);

    // An empty page name marks the row where loadRequest must refuse the text; there is no page to
    // wait for, so the address is checked straight after the call.
    if (shown.isEmpty()) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("loadRequest: not a valid URL: ") + url));
        view.loadRequest(url);
        QVERIFY(EngineView(&view)->url().isEmpty());
        return;
    }
    view.loadRequest(url);
    QVERIFY(WaitForPage(&view, shown));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nLoadEvents, events, 20000);
    // Asks for at least one start signal and leaves the exact number open.
    QVERIFY(!started.isEmpty());
}

void tst_webview::storageRoundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QJsonObject>("stored");

    // For objects that hold only strings, what is stored should equal the input, so one object
    // serves as both.
    const auto same = [](const QJsonObject& values) { return QJsonDocument(values).toJson(QJsonDocument::Compact); };
    // Text that would close the string and run code if it were pasted into a script unescaped.
    // window.hacked is the trace it would leave, and storageRoundTrip looks for it.
    const QJsonObject quotes{{"it's \"quoted\"", "'); window.hacked = 1; ('"}};
    const QJsonObject backslashes{{"C:\\path\\", "\\\"\\'\\\\"}};
    const QJsonObject scriptEnd{{"</script><script>window.hacked = 1</script>", "</script>"}};
    // The literals are split because a hex escape in C++ takes in every hex digit after it: \xa8
    // followed directly by b would be read as one number.
    const QJsonObject lineBreaks{{"line\nbreak", QString::fromUtf8("a\xe2\x80\xa8"
                                                                   "b\xe2\x80\xa9"
                                                                   "c\r\n")}};
    const QJsonObject nonAscii{{QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                  "e \xf0\x9f\x98\x80"),
                                QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")}};
    // Assigning a string to __proto__ on an ordinary JavaScript object is ignored, so this key
    // would be lost if the values were collected that way.
    const QJsonObject prototype{{"__proto__", "kept"}, {"constructor", "kept too"}};

    QTest::newRow("quotes") << same(quotes) << quotes;
    QTest::newRow("backslashes") << same(backslashes) << backslashes;
    QTest::newRow("script end tag") << same(scriptEnd) << scriptEnd;
    QTest::newRow("line breaks and separators") << same(lineBreaks) << lineBreaks;
    QTest::newRow("non-ASCII") << same(nonAscii) << nonAscii;
    QTest::newRow("prototype names") << same(prototype) << prototype;
    // Local storage holds only strings, so 3 comes back as "3" and the nested object as compact
    // JSON without the spaces of the input.
    QTest::newRow("other values are kept as JSON text")
        << QByteArray("{\"n\": 3, \"b\": true, \"o\": {\"x\": [1, \"y\"]}, \"z\": null}")
        << QJsonObject{{"n", "3"}, {"b", "true"}, {"o", "{\"x\":[1,\"y\"]}"}, {"z", "null"}};
    // Valid JSON, but without keys to store under, so the storage reads back as an empty object.
    QTest::newRow("not an object stores nothing") << QByteArray("[\"a\", \"b\"]") << QJsonObject();
    QTest::newRow("malformed text stores nothing") << QByteArray("{\"a\": ") << QJsonObject();
}

void tst_webview::storageRoundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QJsonObject, stored);

    WebViewInQt* pView = m_pShared.get();
    // Rows share one page and its storage, so leftovers of the last row have to go. The closing
    // true gives the script a result; undefined would be logged as an execution error.
    pView->runJavascript(QStringLiteral("localStorage.clear(); true"));

    pView->SetStorageData(QString::fromUtf8(input));
    // Parsed before comparing, so the order of keys in the returned text does not matter.
    const QJsonDocument document = QJsonDocument::fromJson(pView->GetStorageData().toUtf8());
    QVERIFY(document.isObject());
    QCOMPARE(document.object(), stored);
    QCOMPARE(pView->runJavascript(QStringLiteral("typeof window.hacked")), QStringLiteral("undefined"));
}

void tst_webview::runJavascriptResult_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("log");

    QTest::newRow("text") << "'abc'"
                          << "abc"
                          << "ret = abc";
    QTest::newRow("number") << "1 + 2"
                            << "3"
                            << "ret = 3";
    QTest::newRow("boolean") << "1 < 2"
                             << "true"
                             << "ret = true";
    QTest::newRow("array") << "[1, 'a']"
                           << "[1,\"a\"]"
                           << "ret = [1,\"a\"]";
    // The parentheses make this an object; a bare {a: 1} would be read as a block with a label and
    // give 1.
    QTest::newRow("object") << "({a: 1})"
                            << "{\"a\":1}"
                            << "ret = {\"a\":1}";
    // Undefined and a thrown error both give an empty text and the same log line, so a caller
    // cannot tell them apart from either.
    QTest::newRow("no result") << "undefined"
                               << ""
                               << "JavaScript execution error: ";
    QTest::newRow("exception") << "throw new Error('broken')"
                               << ""
                               << "JavaScript execution error: ";
}

void tst_webview::runJavascriptResult()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QString, log);

    WebViewInQt* pView = m_pShared.get();
    QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
    QCOMPARE(pView->runJavascript(script), expected);
}

void tst_webview::userAgentOnlyFor1014_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("changed");

    QTest::newRow("10.14") << "10.14" << true;
    // Shows that the whole version text is compared: starting with 10.14 is not enough.
    QTest::newRow("10.14.6") << "10.14.6" << false;
    QTest::newRow("10.15") << "10.15" << false;
    QTest::newRow("14.5") << "14.5" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_webview::userAgentOnlyFor1014()
{
    QFETCH(QString, version);
    QFETCH(bool, changed);

    // A static function of the version text alone, so every row can be checked on any system and
    // without a view.
    const QString qsAgent = WebViewInQt::UserAgentForSystem(version);
    if (changed)
        QCOMPARE(qsAgent, QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_6) AppleWebKit/605.1.15 "
                                         "(KHTML, like Gecko) Version/12.1.2 Safari/605.1.15"));
    else
        QVERIFY(qsAgent.isEmpty());
}

ORVEX_WEBVIEW_TEST_MAIN(tst_webview)

#include "tst_webview.moc"
