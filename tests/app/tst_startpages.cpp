/*
 * Checks three start pages from the outside: synthetic drags, drops and button clicks go in, and
 * the path signals come out. A page is built by name, a QSignalSpy watches it, and the test
 * compares the emitted path with a file just written to a temporary folder. Debug lines form a
 * second channel: a message handler collects what a page logs about drops into one shared list,
 * which is emptied after each test row. File dialogs are answered through CPrompts, whose answer
 * has to be set before the click that asks for it.
 */
#include "common/prompts/CPrompts.h"
#include "pages/start/tab_import_xml.h"
#include "pages/start/tab_welcome.h"
#include "pages/start/tab_welcome_profile.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Set once in initTestCase from what qInstallMessageHandler returns. CaptureDroppedLines calls it
// for each message, so the capture must be installed before it can run.
QtMessageHandler g_previousHandler = nullptr;

// "Dropped file:" lines written to the pages category.
QStringList& DroppedLines()
{
    // A function-local static, shared by the message handler, which is a plain function without a
    // test object, and the test methods. The reference returned lets cleanup() empty the same
    // list.
    static QStringList lines;
    return lines;
}

// Filters on both the category and the text prefix, so other debug lines of the pages do not
// disturb the counts the tests compare.
void CaptureDroppedLines(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    if (qstrcmp(context.category, "orvex.pages") == 0 && qsMessage.startsWith(QLatin1String("Dropped file:")))
        DroppedLines().append(qsMessage);
    // Forwarded whether captured or not, so the earlier handler still sees the full output.
    g_previousHandler(type, context, qsMessage);
}

// Each entry is a file name made in qsDir, or a URL as it stands when it has a scheme.
QList<QUrl> MakeUrls(const QString& qsDir, const QStringList& entries)
{
    // The result has one URL per entry in the same order. The data rows depend on that, since
    // their "emitted" column is an index into this list.
    QList<QUrl> urls;
    for (const QString& qsEntry : entries) {
        if (qsEntry.contains(QLatin1String("://"))) {
            urls.append(QUrl(qsEntry));
            continue;
        }
        const QString qsPath = QDir(qsDir).filePath(qsEntry);
        QFile file(qsPath);
        // This helper returns a value, so it cannot use QVERIFY, which returns nothing. A file
        // that cannot be written ends the whole run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write("content\n") < 0)
            qFatal("cannot write %s", qPrintable(qsPath));
        urls.append(QUrl::fromLocalFile(qsPath));
    }
    return urls;
}

// A drag with these URLs, or with plain text only when there are none.
std::unique_ptr<QMimeData> MakeMimeData(const QList<QUrl>& urls)
{
    // The caller keeps ownership. The drag events hold only a raw pointer to this object, so it
    // has to outlive DragAndDrop.
    auto pMimeData = std::make_unique<QMimeData>();
    if (urls.isEmpty())
        pMimeData->setText(QStringLiteral("settings.xml"));
    else
        pMimeData->setUrls(urls);
    return pMimeData;
}

// Acceptance of each step is kept apart, so a test can tell a refused enter from a refused drop.
struct DragResult
{
    bool bEnterAccepted;
    bool bDropAccepted;
};

// Delivers a drag enter and a drop as the window system would, the drop even
// when the enter was refused, so the drop handler's own check is exercised too.
DragResult DragAndDrop(QWidget* pPage, const QMimeData* pMimeData)
{
    // Both actions are offered, and the events live on the stack. sendEvent delivers
    // synchronously, so whatever the page emits directly in its handlers is already in the spy
    // when this function returns.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(20, 20), actions, pMimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pPage, &enter);
    QDropEvent drop(QPointF(20, 20), actions, pMimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pPage, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

// Must match the prefix the message handler filters on. An empty path gives the bare prefix with
// its trailing space.
QString DroppedLine(const QString& qsPath)
{
    return QStringLiteral("Dropped file: ") + qsPath;
}

} // namespace

class tst_startpages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void contentSitsInSplitter_data();
    void contentSitsInSplitter();
    void welcomeDropEmitsLastUrl_data();
    void welcomeDropEmitsLastUrl();
    void suffixDropTakesFirstMatch_data();
    void suffixDropTakesFirstMatch();
    void openButtonAsksForFile_data();
    void openButtonAsksForFile();
    void retrieveAsksForInstalledProfile();

private:
    // Returned as the common base so one test body can serve the three pages. A name that matches
    // neither comparison gives the profile page.
    std::unique_ptr<CTabWidget> MakePage(const QString& qsPage);
    // The pages do not share one signal name, and the base pointer gives no typed access to them,
    // so the spy takes the string form. A signature that does not match the page's signal would
    // leave the spy invalid and its count at zero.
    static const char* PathSignal(const QString& qsPage);

    // Handed by pointer to each profile page. It belongs to the test object, so it outlives the
    // pages, which are local to the test methods; cleanup() does not reset it.
    EditorXmlData m_data;
};

std::unique_ptr<CTabWidget> tst_startpages::MakePage(const QString& qsPage)
{
    if (qsPage == QLatin1String("tab_welcome"))
        return std::make_unique<tab_welcome>(nullptr);
    if (qsPage == QLatin1String("tab_import_xml"))
        return std::make_unique<tab_import_xml>(nullptr);
    return std::make_unique<tab_welcome_profile>(&m_data, nullptr);
}

const char* tst_startpages::PathSignal(const QString& qsPage)
{
    return qsPage == QLatin1String("tab_welcome_profile") ? SIGNAL(sig_profileloaded(QString))
                                                          : SIGNAL(sig_fileloaded(QString));
}

void tst_startpages::initTestCase()
{
    // Registers the compiled-in resources explicitly, which is needed when they are linked from a
    // static library, where nothing else refers to them.
    Q_INIT_RESOURCE(customizationtool);
    // Redirects the writable standard locations to test folders, so a run does not touch the
    // user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // The drop handler tells what it emits in a debug line.
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.pages.debug=true"));
    // Installed after the filter rule and kept for the whole run. The old handler is saved for
    // forwarding.
    g_previousHandler = qInstallMessageHandler(CaptureDroppedLines);
}

// Runs after every data row, not just after every method. Without it, the exact comparisons of the
// dropped lines would also count lines from earlier rows.
void tst_startpages::cleanup()
{
    CPrompts::ClearTestState();
    DroppedLines().clear();
}

void tst_startpages::contentSitsInSplitter_data()
{
    QTest::addColumn<QString>("page");

    QTest::newRow("package start page") << QStringLiteral("tab_welcome");
    QTest::newRow("settings import page") << QStringLiteral("tab_import_xml");
    QTest::newRow("profile start page") << QStringLiteral("tab_welcome_profile");
}

// The information panel is added to the page's splitter beside the content, so
// the content must sit in it as the first widget, and the splitter in the page.
void tst_startpages::contentSitsInSplitter()
{
    QFETCH(QString, page);

    const std::unique_ptr<CTabWidget> pPage = MakePage(page);
    QCOMPARE(pPage->objectName(), page);
    QVERIFY(pPage->acceptDrops());

    // The search is recursive, so a size of 1 also rules out a second splitter nested inside the
    // content.
    const QList<QSplitter*> splitters = pPage->findChildren<QSplitter*>();
    QCOMPARE(splitters.size(), 1);
    QSplitter* pSplitter = pPage->Splitter();
    QCOMPARE(splitters.first(), pSplitter);
    // One widget only at this point: a freshly built page has no panel yet.
    QCOMPARE(pSplitter->count(), 1);
    QCOMPARE(pSplitter->widget(0)->objectName(), QStringLiteral("widget"));

    QLayout* pLayout = pPage->layout();
    QVERIFY(pLayout);
    QCOMPARE(pLayout->count(), 1);
    QCOMPARE(pLayout->itemAt(0)->widget(), pSplitter);
}

void tst_startpages::welcomeDropEmitsLastUrl_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("accepted");
    // Entry whose local path is emitted; -1 for an empty path.
    QTest::addColumn<int>("emitted");

    QTest::newRow("one package") << QStringList{"Orvex Editor.pkg"} << true << 0;
    QTest::newRow("two files emit the second") << QStringList{"first.pkg", "second.pkg"} << true << 1;
    QTest::newRow("text file is left to the package check") << QStringList{"notes.txt"} << true << 0;
    // The last URL decides even when it has no local path: toLocalFile() gives an empty string for
    // https, and the page is expected to emit that empty path rather than fall back to first.pkg.
    QTest::newRow("last URL not local") << QStringList{"first.pkg", "https://example.com/second.pkg"} << true << -1;
    // With no URLs the drag carries plain text and must be refused. The -1 is not used, because
    // the test returns before it builds an expected path.
    QTest::newRow("no URLs") << QStringList() << false << -1;
}

void tst_startpages::welcomeDropEmitsLastUrl()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, accepted);
    QFETCH(int, emitted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QUrl> urls = MakeUrls(dir.path(), entries);
    const std::unique_ptr<QMimeData> pMimeData = MakeMimeData(urls);

    tab_welcome page(nullptr);
    QSignalSpy spy(&page, &tab_welcome::sig_fileloaded);
    const DragResult result = DragAndDrop(&page, pMimeData.get());

    QCOMPARE(result.bEnterAccepted, accepted);
    QCOMPARE(result.bDropAccepted, accepted);
    if (!accepted) {
        QCOMPARE(spy.count(), 0);
        QVERIFY(DroppedLines().isEmpty());
        return;
    }

    // The test for a negative index also keeps urls.at() in range. A null QString compares equal
    // to an empty one, so it matches the empty path of a remote URL.
    const QString qsExpected = emitted < 0 ? QString() : urls.at(emitted).toLocalFile();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), qsExpected);
    // Every dropped URL is logged, the emitted one last.
    QCOMPARE(DroppedLines().size(), urls.size());
    QCOMPARE(DroppedLines().last(), DroppedLine(qsExpected));
}

void tst_startpages::suffixDropTakesFirstMatch_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("entries");
    // Entry whose path is emitted; -1 when the drag is refused.
    QTest::addColumn<int>("emitted");

    const QString qsXml = QStringLiteral("tab_import_xml");
    QTest::newRow("xml: lower-case suffix") << qsXml << QStringList{"ProfStore.xml"} << 0;
    // The suffix comparison is case-sensitive: "XML" is refused where "xml" is taken.
    QTest::newRow("xml: upper-case suffix") << qsXml << QStringList{"ProfStore.XML"} << -1;
    QTest::newRow("xml: text file then settings file") << qsXml << QStringList{"notes.txt", "ProfStore.xml"} << 1;
    QTest::newRow("xml: settings file then text file") << qsXml << QStringList{"ProfStore.xml", "notes.txt"} << 0;
    QTest::newRow("xml: first of two settings files") << qsXml << QStringList{"first.xml", "second.xml"} << 0;
    // The suffix here is "bak", so the inner ".xml" does not count.
    QTest::newRow("xml: suffix is after the last dot") << qsXml << QStringList{"ProfStore.xml.bak"} << -1;
    QTest::newRow("xml: profile file") << qsXml << QStringList{"settings.mobileconfig"} << -1;
    // A matching suffix is not enough. This URL ends in ".xml" but names no local file, so the
    // drag has to be refused.
    QTest::newRow("xml: remote settings file") << qsXml << QStringList{"https://example.com/ProfStore.xml"} << -1;
    QTest::newRow("xml: no URLs") << qsXml << QStringList() << -1;

    const QString qsProfile = QStringLiteral("tab_welcome_profile");
    QTest::newRow("profile: lower-case suffix") << qsProfile << QStringList{"settings.mobileconfig"} << 0;
    QTest::newRow("profile: upper-case suffix") << qsProfile << QStringList{"settings.MOBILECONFIG"} << -1;
    QTest::newRow("profile: text file then profile")
        << qsProfile << QStringList{"notes.txt", "settings.mobileconfig"} << 1;
    QTest::newRow("profile: profile then text file")
        << qsProfile << QStringList{"settings.mobileconfig", "notes.txt"} << 0;
    QTest::newRow("profile: settings file") << qsProfile << QStringList{"ProfStore.xml"} << -1;
    QTest::newRow("profile: remote profile")
        << qsProfile << QStringList{"https://example.com/settings.mobileconfig"} << -1;
}

void tst_startpages::suffixDropTakesFirstMatch()
{
    QFETCH(QString, page);
    QFETCH(QStringList, entries);
    QFETCH(int, emitted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QUrl> urls = MakeUrls(dir.path(), entries);
    const std::unique_ptr<QMimeData> pMimeData = MakeMimeData(urls);

    const std::unique_ptr<CTabWidget> pPage = MakePage(page);
    QSignalSpy spy(pPage.get(), PathSignal(page));
    const DragResult result = DragAndDrop(pPage.get(), pMimeData.get());

    // One column carries both facts: an index of 0 or more means accepted, and -1 means refused
    // with no signal and no log line.
    const bool bAccepted = emitted >= 0;
    QCOMPARE(result.bEnterAccepted, bAccepted);
    QCOMPARE(result.bDropAccepted, bAccepted);
    if (!bAccepted) {
        QCOMPARE(spy.count(), 0);
        QVERIFY(DroppedLines().isEmpty());
        return;
    }

    const QString qsExpected = urls.at(emitted).toLocalFile();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), qsExpected);
    // Exactly one line, unlike the package page, which logs each URL. For first.xml and second.xml
    // only the line for first.xml may appear.
    QCOMPARE(DroppedLines(), QStringList{DroppedLine(qsExpected)});
}

void tst_startpages::openButtonAsksForFile_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cancelled");

    const QString qsWelcome = QStringLiteral("tab_welcome");
    const QString qsXml = QStringLiteral("tab_import_xml");
    const QString qsProfile = QStringLiteral("tab_welcome_profile");
    QTest::newRow("Browse chooses a package") << qsWelcome << "btnBrowse"
                                              << "Orvex Editor.pkg" << false;
    QTest::newRow("Browse cancelled") << qsWelcome << "btnBrowse"
                                      << "Orvex Editor.pkg" << true;
    QTest::newRow("Import chooses a settings file") << qsXml << "btnImport"
                                                    << "ProfStore.xml" << false;
    QTest::newRow("Import of settings cancelled") << qsXml << "btnImport"
                                                  << "ProfStore.xml" << true;
    QTest::newRow("import chooses a profile") << qsProfile << "btnImport"
                                              << "settings.mobileconfig" << false;
    QTest::newRow("import of a profile cancelled") << qsProfile << "btnImport"
                                                   << "settings.mobileconfig" << true;
}

void tst_startpages::openButtonAsksForFile()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    QFETCH(bool, cancelled);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made absolute because it is compared as a string with the remembered folder.
    const QString qsStartDir = QFileInfo(dir.path()).absoluteFilePath();
    const QString qsChosenDir = QDir(qsStartDir).filePath(QStringLiteral("chosen folder"));
    QVERIFY(QDir().mkpath(qsChosenDir));
    const QString qsChosen = MakeUrls(qsChosenDir, {fileName}).first().toLocalFile();
    // Takes a file path and remembers its folder. The file earlier.txt is not created here; only
    // its folder matters. The check that follows fixes the starting value, so a later change can
    // be put down to the click.
    CProfileGenerator::SyncLastOpenDirectory(QDir(qsStartDir).filePath(QStringLiteral("earlier.txt")));
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), qsStartDir);

    const std::unique_ptr<CTabWidget> pPage = MakePage(page);
    pPage->resize(1200, 650);
    pPage->show();
    // The button needs its real geometry before a click can be aimed at its centre.
    QVERIFY(QTest::qWaitForWindowExposed(pPage.get()));
    auto* pButton = pPage->findChild<QPushButton*>(button);
    QVERIFY(pButton);
    QSignalSpy spy(pPage.get(), PathSignal(page));

    // Set before the click, since the page asks for the name while the click is handled. An empty
    // name stands for a cancelled dialog.
    CPrompts::SetNextFileName(cancelled ? QString() : qsChosen);
    QTest::mouseClick(pButton, Qt::LeftButton);

    if (cancelled) {
        // Cancelling must leave no trace: no signal, and the remembered folder stays the one set
        // above.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), qsStartDir);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), qsChosen);
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), qsChosenDir);
}

void tst_startpages::retrieveAsksForInstalledProfile()
{
    tab_welcome_profile page(&m_data, nullptr);
    page.resize(1200, 650);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Both signals are watched, because the page must ask for the installed profile without also
    // reporting a file.
    QSignalSpy spySystem(&page, &tab_welcome_profile::sig_systemprofileloaded);
    QSignalSpy spyFile(&page, &tab_welcome_profile::sig_profileloaded);

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnRetrieve")), Qt::LeftButton);

    QCOMPARE(spySystem.count(), 1);
    QCOMPARE(spyFile.count(), 0);
}

// Creates the application object the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_startpages)
#include "tst_startpages.moc"
