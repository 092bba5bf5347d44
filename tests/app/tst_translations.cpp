/*
 * Builds a marked-up translation, loads it through the application's own loader and then looks for
 * text without marks. initTestCase turns the catalogue into a .ts file, compiles it with lrelease
 * and installs it as German, so widgets built afterwards show wrapped texts. The tests then open
 * pages and dialogs one after another and pass each to a CTextCollector, which records failures
 * instead of stopping. The verdict comes at the end of each test, with all offending texts in one
 * report. Prompts are answered in advance through CPrompts, and their messages are checked by the
 * same rule.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "app/dlg_select_app_type.h"
#include "common/dlg_sign_profile.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/DlgAbout.h"
#include "platform/CommandRunner.h"
#include "platform/Translation.h"
#include "support/MainWindowPages.h"
#include "support/PackageFixture.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// Every text a person can see in the window must reach the translators: the test
// translates the catalogue into a pseudo-language that wraps each text in markers,
// walks the window in every edition and mode, and reports each visible text with a
// letter outside the markers. Such a text was not passed through tr(), was passed
// under a context the catalogue does not have, or is missing from the catalogue.

namespace {

// Each marker is a single UTF-16 unit, which is why IsWrapped may compare against at(0). Neither
// is a letter, so a marker cannot itself count as unwrapped text.
const QString kOpen = QStringLiteral("\u27E6");
const QString kClose = QStringLiteral("\u27E7");

// Views whose entries come from the templates (plugin names and descriptions, ribbon
// command names): they are data, not texts. Their headers are texts all the same.
const QStringList kDataViews = {QStringLiteral("listWidget_pluginList"), QStringLiteral("treeWidget")};
// Passed to the signing dialog as its one identity and skipped again where combo box entries are
// collected, because a certificate name is data.
const QString kIdentity = QStringLiteral("Test Signing Identity");
// The logo's mark is a name and stays as it is in every language.
const QStringList kNames = {QStringLiteral("label_qmx")};

// Reads the catalogue and writes the pseudo-translation as a .ts file; false with a
// warning when the catalogue cannot be read.
bool WritePseudoCatalogue(const QString& qsCatalogue, const QString& qsOutput)
{
    // Copies the catalogue as a stream, with the reader's events driving the writer. Only context,
    // name, message, source and comment are carried over; existing translations and other elements
    // are dropped.
    QFile input(qsCatalogue);
    QFile output(qsOutput);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot open" << qsCatalogue << "or" << qsOutput;
        return false;
    }
    QXmlStreamReader reader(&input);
    QXmlStreamWriter writer(&output);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    writer.writeStartElement(QStringLiteral("TS"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    // Has to agree with the "_de" in the file names and with the two plural forms written below.
    writer.writeAttribute(QStringLiteral("language"), QStringLiteral("de"));
    int nMessages = 0;
    bool bNumerus = false;
    QString qsSource;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Refers to the reader's own storage, so it is compared before the reader moves on.
            // Each branch that reads further does so only after its comparison.
            const QStringRef name = reader.name();
            if (name == QLatin1String("context")) {
                writer.writeStartElement(QStringLiteral("context"));
            } else if (name == QLatin1String("name")) {
                writer.writeTextElement(QStringLiteral("name"), reader.readElementText());
            } else if (name == QLatin1String("message")) {
                // Remembered until the end of the message, where it decides the shape of the
                // translation.
                bNumerus = reader.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                writer.writeStartElement(QStringLiteral("message"));
                if (bNumerus)
                    writer.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
            } else if (name == QLatin1String("source")) {
                // Consumes the text together with the closing tag, so no end event for source
                // arrives later. An element nested inside the source would be a reader error,
                // which makes the function return false.
                qsSource = reader.readElementText();
                writer.writeTextElement(QStringLiteral("source"), qsSource);
            } else if (name == QLatin1String("comment")) {
                writer.writeTextElement(QStringLiteral("comment"), reader.readElementText());
            }
        } else if (reader.isEndElement()) {
            // The translation is written when the message closes, because only then have its
            // source and comment both been read and copied.
            if (reader.name() == QLatin1String("message")) {
                writer.writeStartElement(QStringLiteral("translation"));
                // The source "Save" becomes "⟦Save⟧". Placeholders such as %1 stay inside the
                // markers, so values filled in later are wrapped as well.
                const QString qsWrapped = kOpen + qsSource + kClose;
                // German has two plural forms, so a message with a count needs two entries. Both
                // get the same text, as only the markers matter.
                if (bNumerus) {
                    writer.writeTextElement(QStringLiteral("numerusform"), qsWrapped);
                    writer.writeTextElement(QStringLiteral("numerusform"), qsWrapped);
                } else {
                    writer.writeCharacters(qsWrapped);
                }
                writer.writeEndElement(); // translation
                writer.writeEndElement(); // message
                ++nMessages;
            } else if (reader.name() == QLatin1String("context")) {
                writer.writeEndElement();
            }
        }
    }
    // Also closes the TS element, which is still open because its end tag is not handled in the
    // loop.
    writer.writeEndDocument();
    // A parse error ends the loop just as the end of the file does, so the two are told apart
    // here. A catalogue without messages is refused too, since it would translate nothing.
    if (reader.hasError() || nMessages == 0) {
        qWarning() << "catalogue" << qsCatalogue << "unreadable or empty:" << reader.errorString();
        return false;
    }
    // Pushes buffered data to disk and reports whether that worked, because lrelease reads the
    // file next.
    return output.flush();
}

// The text as a person sees it: rich text rendered to its characters.
QString PlainText(const QString& qsText)
{
    // Without rendering, the letters of tags would count as text: in "<b>⟦Save⟧</b>" the b stands
    // outside the markers although nobody sees it.
    if (!Qt::mightBeRichText(qsText))
        return qsText;
    QTextDocument document;
    document.setHtml(qsText);
    return document.toPlainText();
}

// True when every letter of the text stands between markers (nested markers come
// from translated texts put into translated texts).
bool IsWrapped(const QString& qsText)
{
    // Counts nesting depth. In "⟦a ⟦b⟧ c⟧" the depth runs 1, 2, 1, 0, so c is still covered. A
    // plain "OK" fails at its first letter, while empty text, digits and punctuation pass. The
    // depth does not go below zero, so a stray closing marker cannot spoil a later pair.
    int nDepth = 0;
    for (const QChar ch : PlainText(qsText)) {
        if (ch == kOpen.at(0))
            ++nDepth;
        else if (ch == kClose.at(0))
            nDepth = qMax(0, nDepth - 1);
        else if (nDepth == 0 && ch.isLetter())
            return false;
    }
    return true;
}

bool InDataView(const QWidget* pWidget)
{
    // Starts at the widget itself and climbs through its parents, so the view, its viewport and
    // its header all count as inside. A null widget gives false.
    for (const QWidget* p = pWidget; p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) && kDataViews.contains(p->objectName()))
            return true;
    }
    return false;
}

// Collects the texts a person can see in pRoot now, with where they are shown.
class CTextCollector
{
public:
    void Collect(QWidget* pRoot, const QString& qsWhere)
    {
        // findChildren returns descendants only, so the root is added by hand; otherwise its own
        // title and tool tip would be missed.
        QList<QWidget*> widgets = pRoot->findChildren<QWidget*>();
        widgets.prepend(pRoot);
        for (QWidget* pWidget : widgets) {
            // False also when an ancestor is hidden. Pages not on show are therefore skipped here,
            // and the tests have to open each one before collecting.
            if (!pWidget->isVisible())
                continue;
            // Gives a place of the form where/Class#objectName, so a failure can be traced to its
            // widget.
            const QString qsName = qsWhere + QLatin1Char('/') + pWidget->metaObject()->className() + QLatin1Char('#') +
                                   pWidget->objectName();
            // What assistive technology reads: names of data in a data view are data too.
            if (!InDataView(pWidget->parentWidget()) && !pWidget->accessibleName().isEmpty())
                Add(qsName + QStringLiteral(" accessible name"), pWidget->accessibleName());
            if (!pWidget->accessibleDescription().isEmpty())
                Add(qsName + QStringLiteral(" accessible description"), pWidget->accessibleDescription());
            // Headers are children of the view and would be skipped with it, hence the exception.
            // The accessible texts have already been handled above, so this skip covers only
            // titles, tool tips and the widget's own text.
            if ((InDataView(pWidget) && !qobject_cast<QHeaderView*>(pWidget)) || kNames.contains(pWidget->objectName()))
                continue;
            if (pWidget->isWindow())
                Add(qsName + QStringLiteral(" title"), pWidget->windowTitle());
            Add(qsName + QStringLiteral(" tool tip"), pWidget->toolTip());
            CollectOwnTexts(pWidget, qsName);
        }
        // Actions are not widgets and are checked without regard to visibility, so texts of menus
        // that are not open are covered too.
        for (QAction* pAction : pRoot->findChildren<QAction*>())
            Add(qsWhere + QStringLiteral("/action ") + pAction->objectName(), pAction->text());
    }

    void Add(const QString& qsWhere, const QString& qsText)
    {
        // The two-argument arg() replaces both places in one pass, so a "%1" inside the reported
        // text is left as it stands.
        if (!IsWrapped(qsText))
            m_failures << QStringLiteral("%1: \"%2\"").arg(qsWhere, qsText);
        // Counts every text handed in, passing or failing, empty ones included. The tests require
        // it to be above zero, so a walk that found nothing cannot pass.
        ++m_nTexts;
    }

    QStringList m_failures;
    int m_nTexts = 0;

private:
    // The first matching type wins, so order matters: QHeaderView is itself a QAbstractItemView
    // and has to be tried before the general view branch. Line edits give only their placeholder
    // and text edits only their read-only content, because what can be typed is data.
    void CollectOwnTexts(QWidget* pWidget, const QString& qsName)
    {
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            Add(qsName, pLabel->text());
        else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
            Add(qsName, pButton->text());
        else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
            Add(qsName, pGroup->title());
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
            Add(qsName + QStringLiteral(" placeholder"), pEdit->placeholderText());
        else if (auto* pText = qobject_cast<QTextEdit*>(pWidget); pText && pText->isReadOnly())
            Add(qsName, pText->toPlainText());
        else if (auto* pTabs = qobject_cast<QTabBar*>(pWidget))
            for (int i = 0; i < pTabs->count(); ++i)
                Add(qsName + QStringLiteral(" tab"), pTabs->tabText(i));
        else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
            for (int i = 0; i < pCombo->count(); ++i) {
                // The braces around this loop body keep the next else from attaching to this inner
                // if.
                if (pCombo->itemText(i) != kIdentity)
                    Add(qsName + QStringLiteral(" entry"), pCombo->itemText(i));
            }
        else if (auto* pHeader = qobject_cast<QHeaderView*>(pWidget))
            CollectHeader(pHeader, qsName);
        else if (auto* pView = qobject_cast<QAbstractItemView*>(pWidget); pView && pView->model())
            CollectEntries(pView->model(), QModelIndex(), qsName + QStringLiteral(" entry"));
    }

    void CollectHeader(const QHeaderView* pHeader, const QString& qsName)
    {
        // A header can exist without a model, and then it has no sections to read.
        if (!pHeader->model())
            return;
        for (int i = 0; i < pHeader->count(); ++i)
            Add(qsName + QStringLiteral(" section"),
                pHeader->model()->headerData(i, pHeader->orientation()).toString());
    }

    void CollectEntries(const QAbstractItemModel* pModel, const QModelIndex& parent, const QString& qsName)
    {
        // Walks the model depth first. An invalid parent stands for the top level, and the
        // recursion ends at items whose rowCount is 0. Display text and tool tip are checked for
        // each cell.
        for (int nRow = 0; nRow < pModel->rowCount(parent); ++nRow) {
            for (int nColumn = 0; nColumn < pModel->columnCount(parent); ++nColumn) {
                const QModelIndex index = pModel->index(nRow, nColumn, parent);
                Add(qsName, index.data(Qt::DisplayRole).toString());
                Add(qsName + QStringLiteral(" tool tip"), index.data(Qt::ToolTipRole).toString());
                CollectEntries(pModel, index, qsName);
            }
        }
    }
};

} // namespace

class tst_translations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyVisibleTextIsTranslated_data();
    void everyVisibleTextIsTranslated();
    void dialogsAreTranslated();

private:
    // Opens each sub-page of the page on show: the rows of the Preferences list, the
    // tab buttons of the Ribbon Set page.
    void CollectSubPages(QWidget* pPage, const QString& qsWhere);
    // The messages shown; the lines naming files in qsDataFolder are data, like the
    // names of templates, and are left out.
    void CollectMessages(const QString& qsWhere, const QString& qsDataFolder = QString());

    // Holds the generated .ts and .qm files. As a member it lasts as long as the test object, so
    // the compiled catalogue stays on disk while its translation is in use.
    QTemporaryDir m_dir;
    // Replaced by a fresh one before each row, so counts and failures belong to a single run of a
    // test.
    CTextCollector m_collector;
};

// Has to finish before any window is built, since texts set in constructors are translated at that
// moment. If a check here fails, Qt Test does not run the test methods.
void tst_translations::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    const QString qsTs = m_dir.filePath(QStringLiteral("orvex-customization-tool_de.ts"));
    const QString qsQm = m_dir.filePath(QStringLiteral("orvex-customization-tool_de.qm"));
    QVERIFY(WritePseudoCatalogue(QStringLiteral(ORVEX_CATALOGUE), qsTs));
    // Compiles the .ts file to the binary form that translators load. The error text of the
    // command is put into the failure message.
    const CommandResult result =
        RunBounded(QStringLiteral(ORVEX_LRELEASE), {QStringLiteral("-silent"), qsTs, QStringLiteral("-qm"), qsQm});
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));
    // The tool's own loading: the pseudo-language is German here.
    QVERIFY(
        InstallTranslation(*QCoreApplication::instance(), QLocale(QLocale::German, QLocale::Germany), m_dir.path()));
    // The folder holds no French file, so the loader must report failure. The tests that follow
    // still depend on the German one installed just before.
    QVERIFY(!InstallTranslation(*QCoreApplication::instance(), QLocale(QLocale::French), m_dir.path()));
}

void tst_translations::init()
{
    CPrompts::ClearTestState();
    m_collector = CTextCollector();
}

void tst_translations::everyVisibleTextIsTranslated_data()
{
    // Must supply the columns bIsEditor and nConfigType, which the test fetches by these names.
    AddStartRows();
}

void tst_translations::everyVisibleTextIsTranslated()
{
    QFETCH(bool, bIsEditor);
    QFETCH(int, nConfigType);
    const auto configType = static_cast<ZRK_CONFIGTYPE>(nConfigType);
    const bool bProfile = configType == CONFIGTYPE_PROFILE;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DlgCustomizationTool_v2 window(bIsEditor, configType);
    RegisterStartUpPages(window, bIsEditor);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_collector.Collect(&window, QStringLiteral("start page"));

    // A failed load and, in package mode, the settings-import page after a good one.
    const QString qsNotPackage = dir.filePath(QStringLiteral("not a package.txt"));
    QVERIFY(PackageFixture::WriteFile(qsNotPackage, "just text\n"));
    // Queued before the load that fails, so the message it raises is answered without a person.
    CPrompts::SetNextAnswer(0);
    if (bProfile) {
        QVERIFY(!window.on_profileload(QString()));
    } else {
        QVERIFY(!window.on_fileloaded(qsNotPackage));
        const QString qsPackage = dir.filePath(QStringLiteral("input.pkg"));
        // The fixture's edition follows bIsEditor, so the package matches the window that loads
        // it.
        QVERIFY(PackageFixture::BuildFlatPackage(qsPackage, bIsEditor ? PackageFixture::Edition::Editor
                                                                      : PackageFixture::Edition::Reader));
        QVERIFY(window.on_fileloaded(qsPackage));
        m_collector.Collect(&window, QStringLiteral("settings import page"));
    }
    CollectMessages(QStringLiteral("load"));

    const QList<QToolButton*> categories = CategoryButtons(window);
    // Profile mode has one category fewer. It has loaded nothing at this point, as its only load
    // was the failing one, yet its buttons must be enabled as well.
    QCOMPARE(categories.size(), bProfile ? 3 : 4);
    for (QToolButton* pCategory : categories) {
        QVERIFY(pCategory->isEnabled());
        QTest::mouseClick(pCategory, Qt::LeftButton);
        QWidget* pPage = PageOnShow(window);
        QVERIFY2(pPage, qPrintable(pCategory->objectName()));
        // Collects from the window rather than the page, so the parts around the page are checked
        // in each category's state too. The sub-pages are then opened one at a time.
        m_collector.Collect(&window, pCategory->objectName());
        CollectSubPages(pPage, pCategory->objectName());
    }

    // The result of a save.
    auto* pSave = window.findChild<QToolButton*>(QStringLiteral("tb_save"));
    CPrompts::SetNextFileName(dir.filePath(bProfile ? QStringLiteral("out.mobileconfig") : QStringLiteral("out.pkg")));
    // Answers are queued in the order the prompts appear. A package save takes three, counting the
    // one both modes share below; a profile save takes only that one.
    if (!bProfile) {
        CPrompts::SetNextAnswer(0); // build from the unsigned package
        CPrompts::SetNextAnswer(0); // the save dialog's check box
    }
    CPrompts::SetNextAnswer(0);
    QTest::mouseClick(pSave, Qt::LeftButton);
    // The save may go on after the click has returned, so the test waits up to 30 seconds for the
    // window to be enabled again before it reads the messages.
    QTRY_VERIFY_WITH_TIMEOUT(window.isEnabled(), 30000);
    CollectMessages(QStringLiteral("save"), dir.path());

    QVERIFY(m_collector.m_nTexts > 0);
    // Joins all failures, one per line, so a single run shows every text that needs attention in
    // this mode.
    QVERIFY2(m_collector.m_failures.isEmpty(), qPrintable(m_collector.m_failures.join(QLatin1Char('\n'))));
}

// The dialogs the window opens: the choice of edition and mode, About, signing.
void tst_translations::dialogsAreTranslated()
{
    dlg_select_app_type selection(nullptr);
    // show() instead of exec(), so the test is not blocked by a modal loop. The widgets count as
    // visible as soon as it returns, which is all Collect needs.
    selection.show();
    m_collector.Collect(&selection, QStringLiteral("selection"));

    DlgAbout about;
    about.show();
    m_collector.Collect(&about, QStringLiteral("about"));

    // The identity is given directly and the path is only a placeholder, as the dialog is shown
    // and never confirmed.
    dlg_sign_profile sign(QStringLiteral("/nonexistent.mobileconfig"), {kIdentity});
    sign.show();
    m_collector.Collect(&sign, QStringLiteral("signing"));

    QVERIFY(m_collector.m_nTexts > 0);
    QVERIFY2(m_collector.m_failures.isEmpty(), qPrintable(m_collector.m_failures.join(QLatin1Char('\n'))));
}

void tst_translations::CollectSubPages(QWidget* pPage, const QString& qsWhere)
{
    if (auto* pList = pPage->findChild<QListView*>(QStringLiteral("listView"))) {
        for (int nRow = 0; nRow < pList->model()->rowCount(); ++nRow) {
            const QModelIndex index = pList->model()->index(nRow, 0);
            // visualRect is in viewport coordinates, so the click goes to the viewport and not to
            // the list. A real click also runs the page's own switching code.
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(index).center());
            m_collector.Collect(pPage, qsWhere + QLatin1Char('/') + index.data().toString());
        }
    }
    // Only checkable buttons that are visible at their turn are treated as tabs; clicking others
    // could start an action instead of opening a sub-page.
    for (QToolButton* pTab : pPage->findChildren<QToolButton*>()) {
        if (!pTab->isCheckable() || !pTab->isVisible())
            continue;
        QTest::mouseClick(pTab, Qt::LeftButton);
        m_collector.Collect(pPage, qsWhere + QLatin1Char('/') + pTab->text());
    }
}

void tst_translations::CollectMessages(const QString& qsWhere, const QString& qsDataFolder)
{
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    // An expected message that never came must fail rather than count as translated. QVERIFY
    // returns only from this helper; the calling test goes on, but the failure is recorded.
    QVERIFY2(!messages.isEmpty(), qPrintable(qsWhere));
    // Brought to absolute, native form so that it can be matched against the start of lines that
    // show paths.
    const QString qsFolder = QDir::toNativeSeparators(QFileInfo(qsDataFolder).absoluteFilePath());
    for (const CPrompts::Message& message : messages) {
        QStringList qslLines = message.qsText.split(QLatin1Char('\n'));
        // With a folder given, a line such as "<folder>/out.pkg" is dropped and the remaining
        // lines are rejoined and checked. Without one, every line is checked.
        if (!qsDataFolder.isEmpty()) {
            qslLines.erase(std::remove_if(qslLines.begin(), qslLines.end(),
                                          [&qsFolder](const QString& qsLine) { return qsLine.startsWith(qsFolder); }),
                           qslLines.end());
        }
        m_collector.Add(qsWhere + QStringLiteral(" message"), qslLines.join(QLatin1Char('\n')));
    }
}

// The application object made here exists before initTestCase runs, which passes it to
// InstallTranslation.
QTEST_MAIN(tst_translations)
#include "tst_translations.moc"
