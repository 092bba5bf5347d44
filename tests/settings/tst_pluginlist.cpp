/*
 * Checks the page that lists plugin libraries with one switch each, and the reader of the XML
 * templates behind it. The page tests build a page through ShownPage, click row switches and
 * compare the states and paths read from the widgets with what the handler gathers or imports. The
 * settings value between the two is a string of library paths separated by ";". The reader tests
 * write small XML files into a temporary folder and look at the entries that come back, or expect
 * an empty list and a warning.
 */
#include "common/CCommon.h"
#include "common/widgets/CSwitchCheckBox.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/plugins/tab_plugins.h"
#include "settings/EditorXmlData.h"

#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// One string serves two lookups: the object name that findChild searches for and the control name
// given to GetProperty. The list widget in the page has to carry exactly this name.
const QString kListName = QStringLiteral("listWidget_pluginList");

// Gives null for a null page and also for a page that holds no list of that name.
QListWidget* PluginList(QWidget* pPage)
{
    return pPage ? pPage->findChild<QListWidget*>(kListName) : nullptr;
}

// The switch is the widget set on the list item. The cast gives null when the row has no widget or
// one of another class.
CSwitchCheckBox* RowSwitch(QListWidget* pList, int nRow)
{
    return qobject_cast<CSwitchCheckBox*>(pList->itemWidget(pList->item(nRow)));
}

// The path travels with the item under Qt::UserRole + 1, while the switch shows the plugin's name.
// The page has to store it under the same role, or this gives an empty string.
QString RowPath(QListWidget* pList, int nRow)
{
    return pList->item(nRow)->data(Qt::UserRole + 1).toString();
}

// Switches a row on or off the way the administrator does: by clicking its switch.
void ClickSwitch(QListWidget* pList, int nRow)
{
    // The click goes to the inner button, so it passes through the widget's own click handling
    // instead of setting the state directly.
    auto* pButton = RowSwitch(pList, nRow)->findChild<QToolButton*>(QStringLiteral("toolButton"));
    // A failed check here returns from this helper only: the test is marked as failed, but the
    // caller goes on with its next statement.
    QVERIFY(pButton);
    QTest::mouseClick(pButton, Qt::LeftButton);
}

// The rows come back in ascending order, whatever the order of the clicks, so lists compared with
// this result must be ascending too.
QList<int> RowsSwitchedOn(QListWidget* pList)
{
    QList<int> listRows;
    for (int nRow = 0; nRow < pList->count(); ++nRow) {
        if (RowSwitch(pList, nRow)->checkState() == Qt::Checked)
            listRows.append(nRow);
    }
    return listRows;
}

// A shown page of the given edition, with its handler.
struct ShownPage
{
    explicit ShownPage(bool bIsEditor)
        : handler(bIsEditor)
        , pPage(handler.GetWidget(true))
    {
        pPage->resize(1200, 650);
        pPage->show();
    }
    // The destructor body runs before the members are destroyed, so the page goes while its
    // handler still exists.
    ~ShownPage() { delete pPage; }

    // Must stay declared before pPage: members are initialised in declaration order, and pPage is
    // initialised by a call on the handler.
    CHandler_Plugins handler;
    QWidget* pPage;
};

} // namespace

class tst_PluginList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the other slots. A slot ending in _data fills the
    // table for the slot of the same name, which then runs once for each row.
    void initTestCase();

    void templateMatchesItsFormat_data();
    void templateMatchesItsFormat();
    void pageListsTemplateInNameOrder_data();
    void pageListsTemplateInNameOrder();

    void gatherAnswersSwitchedOnLibraries_data();
    void gatherAnswersSwitchedOnLibraries();
    void gatherOnPageNeverBuiltIsInvalid();
    void gatherOfOtherControlsIsDefaultAnswer_data();
    void gatherOfOtherControlsIsDefaultAnswer();

    void importShowsListedRowsOnly_data();
    void importShowsListedRowsOnly();
    void importRefusesMissingPageOrModel();

    void readerTakesWellFormedFile();
    void readerRefusesBadFile_data();
    void readerRefusesBadFile();
    void readerRefusesMissingFile();
};

void tst_PluginList::initTestCase()
{
    // The resources live in a static library, so they must be registered by hand.
    Q_INIT_RESOURCE(customizationtool);
    // Sends the writable standard locations to test folders, so a run does not touch the user's
    // own settings.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_PluginList::templateMatchesItsFormat_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<int>("nPlugins");

    // The counts are the number of entries in each template and change with it. Other tables build
    // on them: row 22 is the last of 23 for the editor, and row 15 the last of 16 for the reader.
    QTest::newRow("editor") << true << 23;
    QTest::newRow("reader") << false << 16;
}

void tst_PluginList::templateMatchesItsFormat()
{
    QFETCH(bool, bIsEditor);
    QFETCH(int, nPlugins);

    const QList<EditorXmlPuginData_> listPlugins = CCommon::EditorXmlReadPluginsTemplate(bIsEditor);
    QCOMPARE(listPlugins.size(), nPlugins);

    QStringList lstNames;
    QStringList lstPaths;
    for (const EditorXmlPuginData_& plugin : listPlugins) {
        QVERIFY2(plugin.m_qsPIPath.endsWith(QLatin1String(".dylib")), qPrintable(plugin.m_qsPIPath));
        // A ";" would split one library into two in the settings value.
        QVERIFY2(!plugin.m_qsPIPath.contains(QLatin1Char(';')), qPrintable(plugin.m_qsPIPath));
        QVERIFY2(!plugin.m_qsDescription.isEmpty(), qPrintable(plugin.m_qsName));
        // Names are compared in lower case, so two that differ only in case count as duplicates.
        // Paths are kept as they are, since the import tells upper from lower case.
        lstNames.append(plugin.m_qsName.toLower());
        lstPaths.append(plugin.m_qsPIPath);
    }
    lstNames.removeDuplicates();
    lstPaths.removeDuplicates();
    // removeDuplicates shortens a list that repeats a value: one repeated name among 23 leaves 22,
    // and the comparison fails.
    QCOMPARE(lstNames.size(), nPlugins);
    QCOMPARE(lstPaths.size(), nPlugins);
}

void tst_PluginList::pageListsTemplateInNameOrder_data()
{
    // Called directly to fill the table of this test as well, so both tests use the same columns
    // and counts.
    templateMatchesItsFormat_data();
}

void tst_PluginList::pageListsTemplateInNameOrder()
{
    QFETCH(bool, bIsEditor);
    QFETCH(int, nPlugins);

    ShownPage shown(bIsEditor);
    QVERIFY(qobject_cast<tab_plugins*>(shown.pPage));
    QListWidget* pList = PluginList(shown.pPage);
    QVERIFY(pList);
    QCOMPARE(pList->count(), nPlugins);
    QCOMPARE(pList->selectionMode(), QAbstractItemView::NoSelection);

    // Maps each template name to its path, because the page shows the entries in another order
    // than the template may hold them. A repeated name would overwrite an entry;
    // templateMatchesItsFormat checks that there is none.
    QHash<QString, QString> hashPathByName;
    for (const EditorXmlPuginData_& plugin : CCommon::EditorXmlReadPluginsTemplate(bIsEditor))
        hashPathByName.insert(plugin.m_qsName, plugin.m_qsPIPath);

    QStringList lstShown;
    for (int nRow = 0; nRow < pList->count(); ++nRow) {
        CSwitchCheckBox* pSwitch = RowSwitch(pList, nRow);
        QVERIFY(pSwitch);
        QCOMPARE(pSwitch->checkState(), Qt::Unchecked);
        QCOMPARE(pList->item(nRow)->sizeHint().height(), 28);
        // Checked before the lookup below, because value() answers an unknown name with an empty
        // string instead of failing.
        QVERIFY2(hashPathByName.contains(pSwitch->text()), qPrintable(pSwitch->text()));
        QCOMPARE(RowPath(pList, nRow), hashPathByName.value(pSwitch->text()));
        lstShown.append(pSwitch->text());
    }

    const auto caseInsensitiveLess = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    QVERIFY(std::is_sorted(lstShown.cbegin(), lstShown.cend(), caseInsensitiveLess));
    // The templates hold a name starting in lower case, so a case-sensitive
    // sort would give a different order and fail the check above.
    QVERIFY(!std::is_sorted(lstShown.cbegin(), lstShown.cend()));
}

void tst_PluginList::gatherAnswersSwitchedOnLibraries_data()
{
    QTest::addColumn<bool>("bIsEditor");
    // The rows are clicked in the order given, and a row given twice ends up off again.
    QTest::addColumn<QList<int>>("listClicked");

    QTest::newRow("editor, none on") << true << QList<int>();
    // Clicked as 5, then 2, yet the answer must name the library of row 2 first: the order follows
    // the list, not the clicks.
    QTest::newRow("editor, two on") << true << QList<int>{5, 2};
    QTest::newRow("editor, first and last on") << true << QList<int>{0, 22};
    // Row 4 is switched on and off again, so only row 7 is left in the answer.
    QTest::newRow("editor, one on and off again") << true << QList<int>{4, 7, 4};
    QTest::newRow("reader, none on") << false << QList<int>();
    QTest::newRow("reader, two on") << false << QList<int>{1, 15};
}

void tst_PluginList::gatherAnswersSwitchedOnLibraries()
{
    QFETCH(bool, bIsEditor);
    QFETCH(QList<int>, listClicked);

    ShownPage shown(bIsEditor);
    QListWidget* pList = PluginList(shown.pPage);
    for (int nRow : listClicked)
        ClickSwitch(pList, nRow);

    // The libraries of the rows left on, in list order, each with its ";".
    QString qsExpected;
    // The expected text is built from the states the widgets show, not from the clicks, so it also
    // holds for a row clicked twice.
    for (int nRow : RowsSwitchedOn(pList))
        qsExpected += RowPath(pList, nRow) + QLatin1Char(';');

    const QVariant varAnswer = shown.handler.GetProperty(kListName);
    // With no row on, the answer is an empty string but still a valid value. An invalid one means
    // there is no answer, as for a page that was not built.
    QVERIFY(varAnswer.isValid());
    QCOMPARE(varAnswer.userType(), int(QMetaType::QString));
    QCOMPARE(varAnswer.toString(), qsExpected);
    // Clicks without any effect would leave both compared texts empty and equal. The check on the
    // ending catches that, since each table row with clicks leaves at least one switch on.
    if (listClicked.isEmpty())
        QVERIFY(varAnswer.toString().isEmpty());
    else
        QVERIFY(varAnswer.toString().endsWith(QLatin1String(".dylib;")));
}

void tst_PluginList::gatherOnPageNeverBuiltIsInvalid()
{
    CHandler_Plugins handler(true);
    // GetWidget(true) has not been called, so there is no page to gather from. The null from
    // GetWidget(false) afterwards shows that gathering did not build one.
    QVERIFY(!handler.GetProperty(kListName).isValid());
    QVERIFY(!handler.GetWidget(false));
}

void tst_PluginList::gatherOfOtherControlsIsDefaultAnswer_data()
{
    QTest::addColumn<QString>("qsName");

    QTest::newRow("label") << QStringLiteral("label");
    QTest::newRow("title label") << QStringLiteral("label_title");
    QTest::newRow("scroll area") << QStringLiteral("scrollArea");
    QTest::newRow("unknown name") << QStringLiteral("listWidget_unknown");
}

void tst_PluginList::gatherOfOtherControlsIsDefaultAnswer()
{
    QFETCH(QString, qsName);

    ShownPage shown(true);
    // One row is on, so the list has something to answer with; the other names must still get an
    // invalid value.
    ClickSwitch(PluginList(shown.pPage), 0);
    QVERIFY(!shown.handler.GetProperty(qsName).isValid());
}

void tst_PluginList::importShowsListedRowsOnly_data()
{
    QTest::addColumn<QList<int>>("listNamed");
    QTest::addColumn<bool>("bTrailingSeparator");
    QTest::addColumn<bool>("bUpperCase");
    QTest::addColumn<QString>("qsExtra");
    QTest::addColumn<QList<int>>("listExpectedOn");

    // Rows 0 and 3 are switched on by hand before every import; the import shows the
    // list's state, so a row it does not name goes off.
    QTest::newRow("one row") << QList<int>{3} << true << false << QString() << QList<int>{3};
    // Named as 5, 3 but expected as 3, 5, because RowsSwitchedOn reads from the top down.
    QTest::newRow("two rows") << QList<int>{5, 3} << true << false << QString() << QList<int>{3, 5};
    QTest::newRow("last without separator") << QList<int>{3, 5} << false << false << QString() << QList<int>{3, 5};
    QTest::newRow("rows already on") << QList<int>{0, 3} << true << false << QString() << QList<int>{0, 3};
    QTest::newRow("empty value switches all off") << QList<int>() << false << false << QString() << QList<int>();
    QTest::newRow("unknown library") << QList<int>() << false << false << QStringLiteral("ovxNoSuchPlugin.dylib;")
                                     << QList<int>();
    QTest::newRow("known and unknown") << QList<int>{6} << true << false << QStringLiteral("ovxNoSuchPlugin.dylib;")
                                       << QList<int>{6};
    // The upper-case path of row 3 matches no row, so rows 0 and 3 both go off.
    QTest::newRow("case differs") << QList<int>{3} << true << true << QString() << QList<int>();
}

void tst_PluginList::importShowsListedRowsOnly()
{
    QFETCH(QList<int>, listNamed);
    QFETCH(bool, bTrailingSeparator);
    QFETCH(bool, bUpperCase);
    QFETCH(QString, qsExtra);
    QFETCH(QList<int>, listExpectedOn);

    ShownPage shown(true);
    QListWidget* pList = PluginList(shown.pPage);
    ClickSwitch(pList, 0);
    ClickSwitch(pList, 3);

    QStringList lstNamed;
    for (int nRow : listNamed)
        lstNamed.append(bUpperCase ? RowPath(pList, nRow).toUpper() : RowPath(pList, nRow));
    EditorXmlData data;
    // Rows 3 and 5 without the trailing separator give "path3;path5". The extra text follows
    // directly, so a row that names both known and unknown libraries needs the separator.
    data.m_qsUnloadPluginArray =
        lstNamed.join(QLatin1Char(';')) + (bTrailingSeparator ? QStringLiteral(";") : QString()) + qsExtra;

    // GetWidget(true) is expected to give back the page already shown, since the check that
    // follows reads the list of that page.
    QVERIFY(shown.handler.ImportProperty(shown.handler.GetWidget(true), &data));
    QCOMPARE(RowsSwitchedOn(pList), listExpectedOn);
}

void tst_PluginList::importRefusesMissingPageOrModel()
{
    ShownPage shown(true);
    EditorXmlData data;
    // The model names row 1, so an import that went through by mistake would show as a switched-on
    // row in the last check.
    data.m_qsUnloadPluginArray = RowPath(PluginList(shown.pPage), 1) + QLatin1Char(';');

    QWidget otherPage;
    QVERIFY(!shown.handler.ImportProperty(nullptr, &data));
    QVERIFY(!shown.handler.ImportProperty(&otherPage, &data));
    QVERIFY(!shown.handler.ImportProperty(shown.pPage, nullptr));
    QVERIFY(RowsSwitchedOn(PluginList(shown.pPage)).isEmpty());
}

void tst_PluginList::readerTakesWellFormedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plugins.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Of the six Plugin entries three are expected back: those lacking a PIPath or a Name, or with
    // an empty Name, are skipped, and the element nested inside "alpha" is not read as an entry.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<DefaultPluginsList version=\"1\">\n"
               "  <!-- a comment between entries -->\n"
               "  <Plugin Name=\"Zeta\" PIPath=\"zeta.dylib\" Description=\"Last by name.\"/>\n"
               "  <Plugin Name=\"No Library\" Description=\"Skipped: no PIPath.\"/>\n"
               "  <Plugin PIPath=\"noname.dylib\" Description=\"Skipped: no Name.\"/>\n"
               "  <Plugin Name=\"\" PIPath=\"emptyname.dylib\"/>\n"
               "  <Plugin Name=\"alpha\" PIPath=\" ovx&#x200B;alpha.dylib&#9;\"><Extra Name=\"inner\" "
               "PIPath=\"inner.dylib\"/></Plugin>\n"
               "  <Plugin Name=\"Beta &amp; Gamma\" PIPath=\"beta.dylib\" Description=\"\"/>\n"
               "</DefaultPluginsList>\n");
    // Closing flushes the content to disk before the reader opens the file by its name.
    file.close();

    const QList<EditorXmlPuginData_> listPlugins = CCommon::EditorXmlReadPluginsTemplateFile(file.fileName());
    QCOMPARE(listPlugins.size(), 3);
    // File order, not name order; library names keep every character.
    QCOMPARE(listPlugins.at(0).m_qsName, QStringLiteral("Zeta"));
    QCOMPARE(listPlugins.at(0).m_qsPIPath, QStringLiteral("zeta.dylib"));
    QCOMPARE(listPlugins.at(0).m_qsDescription, QStringLiteral("Last by name."));
    QCOMPARE(listPlugins.at(1).m_qsName, QStringLiteral("alpha"));
    // The space in front, the zero-width space and the tab must survive. The tab is written as
    // &#9; because an XML parser turns a raw tab in an attribute into a space.
    QCOMPARE(listPlugins.at(1).m_qsPIPath,
             QString(QStringLiteral(" ovx") + QChar(0x200B) + QStringLiteral("alpha.dylib\t")));
    QCOMPARE(listPlugins.at(2).m_qsName, QStringLiteral("Beta & Gamma"));
    QVERIFY(listPlugins.at(2).m_qsDescription.isEmpty());
}

void tst_PluginList::readerRefusesBadFile_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DefaultPluginsList version=\"1\">\n";
    const QByteArray entry = "  <Plugin Name=\"Alpha\" PIPath=\"alpha.dylib\" Description=\"A plugin.\"/>\n";
    const QByteArray tail = "</DefaultPluginsList>\n";

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not XML") << QByteArray("Alpha;alpha.dylib;A plugin.\n");
    // An entry that was read completely before the error must not come back either: the file is
    // refused as a whole.
    QTest::newRow("truncated after an entry") << head + entry;
    // The first 30 bytes of the entry end right after PIPath=, in the middle of an attribute.
    QTest::newRow("truncated inside an entry") << head + entry.left(30);
    QTest::newRow("mismatched end tag") << head + entry + "</PluginsList>\n";
    QTest::newRow("content after the root") << head + entry + tail + "<Plugin Name=\"B\" PIPath=\"b.dylib\"/>\n";
    QTest::newRow("unknown entity") << head + "  <Plugin Name=\"&nope;\" PIPath=\"a.dylib\"/>\n" + tail;
    // The content is well formed, so only its size can refuse it. An entry has 70 bytes: 1048576 /
    // 70 + 1 gives 14980 entries, or 1048600 bytes, just over 1 MiB.
    QTest::newRow("larger than a template can be") << head + entry.repeated(1024 * 1024 / entry.size() + 1) + tail;
}

void tst_PluginList::readerRefusesBadFile()
{
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plugins.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Has to come before the call. It keeps the expected warning out of the output and also fails
    // the test if no such warning is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The plugin list template .*plugins\\.xml")));
    QVERIFY(CCommon::EditorXmlReadPluginsTemplateFile(file.fileName()).isEmpty());
}

void tst_PluginList::readerRefusesMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString qsPath = dir.filePath(QStringLiteral("missing.xml"));

    // A file that cannot be opened has a warning of its own, different from the one for bad
    // content.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Cannot open the plugin list template .*missing\\.xml")));
    QVERIFY(CCommon::EditorXmlReadPluginsTemplateFile(qsPath).isEmpty());
}

// The page tests need widgets, so this main creates a full application object. The moc output is
// included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_PluginList)
#include "tst_pluginlist.moc"
