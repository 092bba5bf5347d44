/*
 * Tests the security page and the login domain page of the preferences through their handlers,
 * plus the check that decides whether a string is a login domain. Each page test builds its own
 * handler and page, changes controls directly, by simulated input or by importing an
 * EditorXmlData, then reads the result back. Values come back by two routes: the generic lookup by
 * control name, and the handler's own GetProperty, which answers for the domain table. Message
 * boxes go through the static state of CPrompts, which is cleared around each test so that nothing
 * carries over. Tests that click or type show the page first.
 */
#include "common/GetWidgetProperty.h"
#include "common/prompts/CPrompts.h"
#include "pages/preference/CHandler_Prefer_LoginDomain.h"
#include "pages/preference/CPreferSubPages.h"
#include "pages/preference/tab_prefer_login_domain.h"
#include "settings/EditorXmlData.h"
#include "settings/LoginDomains.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedPointer>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Prefix expected at the start of the style sheet of the two login mode buttons, which are hidden
// when the page is built for the reader.
const QString kMarker = QStringLiteral("apptype:onlyeditor;");
// The leading line break is part of the message, because addEntries compares the whole text.
const QString kDomainWarning = QStringLiteral("\nThe entered domain name does not match.");

// A sub-page built by its handler; the handler makes it without a parent, so
// the test owns it. Members are destroyed in reverse order: the page first.
template <class THandler>
struct Page
{
    // The handler is declared before pWidget and so is constructed first, which this initializer
    // needs because it calls the handler to build the page. A default-constructed Page is the
    // editor variant; passing false gives the reader variant.
    explicit Page(bool bIsEditor = true)
        : handler(bIsEditor)
        , pWidget(handler.GetWidget(true))
    {}

    template <class T>
    T* Child(const char* szName) const
    {
        // The search covers all descendants and needs both the object name and the type to match;
        // otherwise the result is null. A renamed control or one changed to another class
        // therefore shows up here as a null pointer.
        return pWidget->findChild<T*>(QLatin1String(szName));
    }

    // Reads through the generic lookup and bypasses the handler. The two can differ for the same
    // name: domainListProperty shows that the table is readable only through handler.GetProperty.
    QVariant Property(const char* szName) const { return GetWidgetProperty(pWidget.data(), QLatin1String(szName)); }

    // Needed before simulated clicks and focus changes, since they depend on a laid-out, visible
    // window. Returns false if the window is not exposed before the wait times out, so callers
    // wrap it in QVERIFY.
    bool Show()
    {
        // A fixed size keeps the layout, and with it the click positions computed from row
        // rectangles, the same from run to run.
        pWidget->resize(900, 500);
        pWidget->show();
        return QTest::qWaitForWindowExposed(pWidget.data());
    }

    THandler handler;
    QScopedPointer<QWidget> pWidget;
};

using SecurityPage = Page<CHandler_Prefer_Security>;

struct LoginPage : Page<CHandler_Prefer_LoginDomain>
{
    using Page::Page;

    QTableView* Table() const { return Child<QTableView>("tableView_domains"); }
    QLineEdit* LineEdit() const { return Child<QLineEdit>("lineEdit_domain"); }

    // Reads the display text of column 0 straight from the model, in model order. This gives the
    // tests a view of the table that does not depend on handler.GetProperty.
    QStringList Entries() const
    {
        QStringList entries;
        const QAbstractItemModel* pModel = Table()->model();
        for (int nRow = 0; nRow < pModel->rowCount(); ++nRow)
            entries.append(pModel->index(nRow, 0).data().toString());
        return entries;
    }

    // Enters qsText as a paste would and adds it with the button or with Return.
    void Add(const QString& qsText, bool bByReturn)
    {
        // Replaces whatever the field still holds, so an input kept after a refused entry does not
        // mix with the next one.
        LineEdit()->setText(qsText);
        // Queued so that a wrongly shown box returns at once instead of blocking.
        CPrompts::SetNextAnswer(0);
        if (bByReturn)
            QTest::keyClick(LineEdit(), Qt::Key_Return);
        else
            QTest::mouseClick(Child<QPushButton>("btn_add_domain"), Qt::LeftButton);
    }

    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table itself. The page must have been shown and the row must be in view.
    void ClickRow(int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = Table()->visualRect(Table()->model()->index(nRow, 0));
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
};

// Parsing the markup resolves tags and entities and turns line breaks and paragraph ends into
// "\n". A tooltip can then be searched for visible text, and a sentence starting with "\n" matches
// only at the start of a line.
QString PlainText(const QString& qsRichText)
{
    QTextDocument document;
    document.setHtml(qsRichText);
    return document.toPlainText();
}

// Takes a QString so that callers can pass a bare literal such as "a", which has no repeated() of
// its own.
QString Repeated(const QString& qsPart, int nTimes)
{
    return qsPart.repeated(nTimes);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row; a test without such a slot runs once.
class tst_SecurityLoginDomain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // init and cleanup run around each data row, not just around each test function, while
    // initTestCase runs once before them all.
    void init();
    void cleanup();

    void securityHandler();
    void securityControls_data();
    void securityControls();
    void securityToolTips_data();
    void securityToolTips();
    void securityImportFreshModel();
    void securityImportAttachmentMode_data();
    void securityImportAttachmentMode();
    void securityPermListTrimmed();
    void securityImportRefused();

    void loginHandler();
    void loginForm();
    void checkDomain_data();
    void checkDomain();
    void addEntries_data();
    void addEntries();
    void addSkipsDuplicatesKeepsCase();
    void removeSelectedRow();
    void removeByKeyboard_data();
    void removeByKeyboard();
    void domainListProperty();
    void importMode_data();
    void importMode();
    void importReplacesEntries_data();
    void importReplacesEntries();
    void importRefused();
};

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function, and with it the class, has
// to stay outside the unnamed namespace above.
void tst_SecurityLoginDomain::initTestCase()
{
    // The resources live in a static library, so they must be registered by hand.
    Q_INIT_RESOURCE(customizationtool);
}

void tst_SecurityLoginDomain::init()
{
    // Add queues an answer even when no box is expected, so an unused one could otherwise answer a
    // box in a later row.
    CPrompts::ClearTestState();
}

void tst_SecurityLoginDomain::cleanup()
{
    CPrompts::ClearTestState();
}

void tst_SecurityLoginDomain::securityHandler()
{
    CHandler_Prefer_Security handler(true);
    QCOMPARE(handler.GetTabId(), 6);
    QCOMPARE(handler.GetTabTitle(), QStringLiteral("Security Setting"));
    QCOMPARE(handler.GetInfoAnchorId(), QStringLiteral("Security Settings"));
    QVERIFY(handler.GetTabIcon().isEmpty());
    QVERIFY(!handler.IsEditorOnly());
    // GetWidget(false) only reports a page that already exists. GetWidget(true) builds it on the
    // first call and returns the same pointer afterwards, as the checks below confirm.
    QVERIFY(!handler.GetWidget(false));

    // The page has no parent, so this pointer is its only owner here. It is declared after the
    // handler and is destroyed before it.
    QScopedPointer<QWidget> pWidget(handler.GetWidget(true));
    QVERIFY(pWidget);
    QCOMPARE(pWidget->objectName(), QStringLiteral("tab_prefer_security"));
    QVERIFY(!pWidget->parent());
    QCOMPARE(handler.GetWidget(false), pWidget.data());
    QCOMPARE(handler.GetWidget(true), pWidget.data());
    // Read through the container, not answered by the handler.
    QVERIFY(!handler.GetProperty(QStringLiteral("cb_fileattachmentsMode")).isValid());
}

void tst_SecurityLoginDomain::securityControls_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::newRow("editor") << true;
    QTest::newRow("reader") << false;
}

void tst_SecurityLoginDomain::securityControls()
{
    QFETCH(bool, bIsEditor);
    SecurityPage page(bIsEditor);

    // Despite the rb_ prefix this control is a QCheckBox; looking it up as a QRadioButton would
    // give null.
    auto* pCheck = page.Child<QCheckBox>("rb_disableopenfile_all");
    auto* pCombo = page.Child<QComboBox>("cb_fileattachmentsMode");
    auto* pText = page.Child<QTextEdit>("tt_defaultLaunchAttachmentPerms");
    // The page is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether a control was itself hidden, which is what the next check needs.
    QVERIFY(pCheck && pCombo && pText);
    // No control of this page is editor-only.
    QVERIFY(!pCheck->isHidden() && !pCombo->isHidden() && !pText->isHidden());

    QCOMPARE(pCheck->text(), QStringLiteral("Disable all actions in PDFs"));
    QCOMPARE(pCombo->count(), 3);
    QCOMPARE(pCombo->itemText(0), QStringLiteral("Default"));
    QCOMPARE(pCombo->itemText(1), QStringLiteral("Enabled"));
    QCOMPARE(pCombo->itemText(2), QStringLiteral("Disabled"));
    QCOMPARE(page.Child<QLabel>("label_4")->text(), QStringLiteral("Example: version:1|.ade:3|.adp:3|.app:3|.arc:3|"));
}

// One row per sentence, so a failure names the exact passage that is missing. The first column is
// the object name of the label carrying the tooltip. The level rows begin with "\n", which ties
// them to the start of a line.
void tst_SecurityLoginDomain::securityToolTips_data()
{
    QTest::addColumn<QString>("qsLabel");
    QTest::addColumn<QString>("qsSentence");

    const QString qsA = QStringLiteral("info");
    QTest::newRow("A: what") << qsA << "This setting determines whether to disable all the actions in PDF files.";
    QTest::newRow("A: which actions")
        << qsA
        << "When the item is selected, the application will block all the actions in PDF files, including GoToE, "
           "GoToR, Launch, Thread, Import Data, Export Form Data, Submit Form, and Reset Form.";

    const QString qsB = QStringLiteral("info2");
    QTest::newRow("B: list")
        << qsB
        << "In the \"Edit the default list of file types (Extension)\" list, you can set a whitelist and blacklist of "
           "file types other than PDF and FDF to control which file types are allowed to be opened from a document.";
    QTest::newRow("B: duplicates") << qsB
                                   << "Please note that in case of duplicate entries, the product will only consider "
                                      "the value of the first entry.";
    QTest::newRow("B: item")
        << qsB
        << "Every item in the list should include an extension and a numerical value indicating the permission level:";
    QTest::newRow("B: level 0") << qsB
                                << "\n0: Users are alerted to potential file safety risks and given two choices: open "
                                   "the file, permanently allow access.";
    QTest::newRow("B: level 1")
        << qsB
        << "\n1: Users are alerted to potential file safety risks and given three choices: open the file, permanently "
           "allow access, or permanently restrict access.";
    QTest::newRow("B: level 2") << qsB << "\n2: Always open this file type.";
    QTest::newRow("B: level 3")
        << qsB
        << "\n3: The file type is restricted from being opened as an attachment, launching it is also not allowed, "
           "and a window message is displayed.";
}

void tst_SecurityLoginDomain::securityToolTips()
{
    QFETCH(QString, qsLabel);
    QFETCH(QString, qsSentence);
    SecurityPage page;

    // Child takes a char pointer, so the QString from the data row is looked up directly.
    const auto* pLabel = page.pWidget->findChild<QLabel*>(qsLabel);
    QVERIFY(pLabel);
    // The label has to be a pure icon: no text, but a pixmap that really loaded.
    QVERIFY(pLabel->text().isEmpty());
    QVERIFY(!pLabel->pixmap(Qt::ReturnByValue).isNull());
    const QString qsToolTip = pLabel->toolTip();
    QVERIFY(Qt::mightBeRichText(qsToolTip));
    // Level lines start on a line of their own.
    QVERIFY2(PlainText(qsToolTip).contains(qsSentence), qPrintable(PlainText(qsToolTip)));
}

void tst_SecurityLoginDomain::securityImportFreshModel()
{
    SecurityPage page;
    // All three controls get values that differ from those of a fresh EditorXmlData. Without this,
    // an import that touched nothing would pass as well.
    page.Child<QCheckBox>("rb_disableopenfile_all")->setChecked(true);
    page.Child<QComboBox>("cb_fileattachmentsMode")->setCurrentIndex(2);
    page.Child<QTextEdit>("tt_defaultLaunchAttachmentPerms")->setPlainText(QStringLiteral("version:1|"));

    const EditorXmlData data;
    QVERIFY(page.handler.ImportProperty(page.pWidget.data(), &data));

    // No mode chosen reads as -1, a valid value, not as a missing one.
    QCOMPARE(page.Property("cb_fileattachmentsMode"), QVariant(-1));
    QCOMPARE(page.Property("tt_defaultLaunchAttachmentPerms"), QVariant(QString()));
    QCOMPARE(page.Property("rb_disableopenfile_all"), QVariant(false));
}

void tst_SecurityLoginDomain::securityImportAttachmentMode_data()
{
    QTest::addColumn<int>("nMode");
    QTest::addColumn<QString>("qsShown");

    // Index -1 means no selection in a QComboBox, and its current text is then empty.
    QTest::newRow("none") << -1 << QString();
    QTest::newRow("Default") << 0 << QStringLiteral("Default");
    QTest::newRow("Enabled") << 1 << QStringLiteral("Enabled");
    QTest::newRow("Disabled") << 2 << QStringLiteral("Disabled");
}

void tst_SecurityLoginDomain::securityImportAttachmentMode()
{
    QFETCH(int, nMode);
    QFETCH(QString, qsShown);
    SecurityPage page;

    EditorXmlData data;
    data.m_nFileAttachmentsMode = nMode;
    data.m_bDisableAllActions = true;
    // Markup-like text must stay plain text.
    data.m_qsBuiltInPermList = QStringLiteral("<b>version:1|.ade:3|</b>");
    // With a null container the handler falls back on the page it built itself.
    // securityImportFreshModel passes the page explicitly, so both ways of calling are covered.
    QVERIFY(page.handler.ImportProperty(nullptr, &data));

    QCOMPARE(page.Property("cb_fileattachmentsMode"), QVariant(nMode));
    QCOMPARE(page.Child<QComboBox>("cb_fileattachmentsMode")->currentText(), qsShown);
    QCOMPARE(page.Property("rb_disableopenfile_all"), QVariant(true));
    QCOMPARE(page.Property("tt_defaultLaunchAttachmentPerms"), QVariant(data.m_qsBuiltInPermList));
}

void tst_SecurityLoginDomain::securityPermListTrimmed()
{
    SecurityPage page;
    QVERIFY(page.Show());
    auto* pText = page.Child<QTextEdit>("tt_defaultLaunchAttachmentPerms");
    pText->setFocus();

    // Return starts a new paragraph in a QTextEdit, which plain text reports as "\n". This one is
    // leading white space that must disappear from the value read back.
    QTest::keyClick(pText, Qt::Key_Return);
    QTest::keyClicks(pText, QStringLiteral("   version:1|  .ade:3|"));
    QTest::keyClick(pText, Qt::Key_Return);
    // The Tab key moves the focus on; a tab character comes in by pasting.
    pText->insertPlainText(QStringLiteral("\t.adp:3|  "));
    QTest::keyClick(pText, Qt::Key_Return);
    QTest::keyClick(pText, Qt::Key_Return);

    // The editor holds "\n   version:1|  .ade:3|\n\t.adp:3|  \n\n". Only the two ends are trimmed:
    // the leading break and three blanks go, as do the two blanks and two breaks at the end. The
    // double blank, the line break and the tab between entries stay.
    QCOMPARE(page.Property("tt_defaultLaunchAttachmentPerms"),
             QVariant(QStringLiteral("version:1|  .ade:3|\n\t.adp:3|")));
}

void tst_SecurityLoginDomain::securityImportRefused()
{
    SecurityPage page;
    // Without data the import reports failure even though a page exists.
    QVERIFY(!page.handler.ImportProperty(page.pWidget.data(), nullptr));

    // Deletes the page behind the handler's back. The handler must notice this and report no page,
    // not hand out a dangling pointer, and an import then has nothing to fill and returns false.
    page.pWidget.reset();
    QVERIFY(!page.handler.GetWidget(false));
    const EditorXmlData data;
    QVERIFY(!page.handler.ImportProperty(nullptr, &data));
}

void tst_SecurityLoginDomain::loginHandler()
{
    CHandler_Prefer_LoginDomain handler(true);
    QCOMPARE(handler.GetTabId(), 7);
    QCOMPARE(handler.GetTabTitle(), QStringLiteral("Configure Login Domain"));
    QCOMPARE(handler.GetInfoAnchorId(), QStringLiteral("Configure Login Domain"));
    QVERIFY(handler.GetTabIcon().isEmpty());
    // Unlike the security page, this whole page is marked as editor-only.
    QVERIFY(handler.IsEditorOnly());
    QVERIFY(!handler.GetWidget(false));

    QScopedPointer<QWidget> pWidget(handler.GetWidget(true));
    QVERIFY(pWidget);
    QCOMPARE(pWidget->objectName(), QStringLiteral("tab_prefer_login_domain"));
    QCOMPARE(handler.GetWidget(true), pWidget.data());
}

void tst_SecurityLoginDomain::loginForm()
{
    LoginPage page;
    auto* pAllow = page.Child<QRadioButton>("cb_allowed_whitelist");
    auto* pDeny = page.Child<QRadioButton>("cb_disallowed_blacklist");
    QVERIFY(pAllow && pDeny);
    // Neither choice is preselected, so a page that was never imported or edited has no mode. An
    // exclusive group permits this until one button is checked.
    QVERIFY(!pAllow->isChecked() && !pDeny->isChecked());
    // The first operand matters: two buttons without any group would also compare equal, with both
    // pointers null. Sharing one exclusive group makes checking one button clear the other, which
    // importMode relies on.
    QVERIFY(pAllow->group() && pAllow->group() == pDeny->group());
    QVERIFY(pAllow->group()->exclusive());
    QVERIFY(pAllow->styleSheet().startsWith(kMarker));
    QVERIFY(pDeny->styleSheet().startsWith(kMarker));
    QVERIFY(page.LineEdit()->placeholderText().startsWith(QStringLiteral("sample: @")));

    QTableView* pTable = page.Table();
    QCOMPARE(pTable->model()->columnCount(), 1);
    QCOMPARE(pTable->model()->rowCount(), 0);
    QCOMPARE(pTable->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Domain List"));
    // With in-place editing off, a double-click cannot change an entry without the domain check
    // that adding runs.
    QCOMPARE(pTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(pTable->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(pTable->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(pTable->verticalHeader()->isHidden());

    // The mode buttons are editor-only, although the whole page is too.
    LoginPage reader(false);
    // In the reader variant the buttons still exist and can be found; they are hidden, not left
    // out. The table stays unaffected.
    QVERIFY(reader.Child<QRadioButton>("cb_allowed_whitelist")->isHidden());
    QVERIFY(reader.Child<QRadioButton>("cb_disallowed_blacklist")->isHidden());
    QVERIFY(!reader.Table()->isHidden());
}

void tst_SecurityLoginDomain::checkDomain_data()
{
    QTest::addColumn<QString>("qsText");
    QTest::addColumn<bool>("bAccepted");

    const QString qsLabel63 = Repeated(QStringLiteral("a"), 63);
    // "@" and 255 characters: three labels of 63 with their dots, a final label of 63.
    const QString qsLongest = QStringLiteral("@") + Repeated(qsLabel63 + QStringLiteral("."), 3) + qsLabel63;

    // Accepted entries have an "@", then at least two labels separated by dots. Labels may hold
    // letters of either case, digits and inner hyphens, while the last one takes letters only and
    // needs at least two.
    QTest::newRow("plain") << "@example.com" << true;
    QTest::newRow("several labels") << "@mail.example.co.uk" << true;
    QTest::newRow("one-character label") << "@a.bc" << true;
    QTest::newRow("digits and inner hyphen") << "@my-host9.example.org" << true;
    QTest::newRow("upper case") << "@EXAMPLE.COM" << true;
    QTest::newRow("63-character label") << "@" + qsLabel63 + ".com" << true;
    QTest::newRow("256 characters") << qsLongest << true;

    QTest::newRow("no @") << "example.com" << false;
    QTest::newRow("@ alone") << "@" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no dot") << "@localhost" << false;
    QTest::newRow("trailing dot") << "@example.com." << false;
    QTest::newRow("one-letter final label") << "@example.c" << false;
    QTest::newRow("digit in final label") << "@example.c0m" << false;
    QTest::newRow("hyphen in final label") << "@example.co-m" << false;
    QTest::newRow("64-character label") << "@" + qsLabel63 + "a.com" << false;
    QTest::newRow("leading -") << "@-example.com" << false;
    QTest::newRow("trailing -") << "@example-.com" << false;
    QTest::newRow("empty label") << "@example..com" << false;
    QTest::newRow("inner space") << "@exa mple.com" << false;
    // The check itself does not trim. Blanks around a whole input line are removed before it is
    // called, as the rows of addEntries_data show.
    QTest::newRow("leading space") << " @example.com" << false;
    QTest::newRow("trailing space") << "@example.com " << false;
    // In Perl-compatible patterns "$" also matches just before a final line break, so a pattern
    // that relies on it would accept this input.
    QTest::newRow("trailing line break") << "@example.com\n" << false;
    QTest::newRow("second @") << "@user@example.com" << false;
    QTest::newRow("underscore") << "@ex_ample.com" << false;
    QTest::newRow("non-ASCII letter") << QStringLiteral("@exämple.com") << false;
    // The extra letter takes the total to 257 characters and the final label to 64.
    QTest::newRow("257 characters") << qsLongest + "a" << false;
    // The lengths are 1 + 99,995 + 4 here and 1 + 2 * 49,998 + 3 in the next row, 100,000 each.
    // The first is one huge label, the second nearly 50,000 tiny ones; both must simply be
    // refused.
    QTest::newRow("100,000 characters, one label") << "@" + Repeated("a", 99995) + ".com" << false;
    QTest::newRow("100,000 characters, many labels") << "@" + Repeated("a.", 49998) + "com" << false;
}

void tst_SecurityLoginDomain::checkDomain()
{
    QFETCH(QString, qsText);
    QFETCH(bool, bAccepted);
    QCOMPARE(IsLoginDomain(qsText), bAccepted);
}

void tst_SecurityLoginDomain::addEntries_data()
{
    QTest::addColumn<bool>("bByReturn");
    QTest::addColumn<QString>("qsInput");
    QTest::addColumn<QStringList>("expectedEntries");
    QTest::addColumn<bool>("bWarned");

    // A pasted line of 30,004 characters; a line edit holds at most 32,767.
    const QString qsLongPaste = "@" + Repeated("a.", 15000) + "com";
    // Runs the same ten cases for the button and for the Return key, giving 20 rows. The prefix
    // from szHow keeps their names distinct.
    for (const bool bByReturn : {false, true}) {
        const char* szHow = bByReturn ? "Return" : "Add";
        QTest::addRow("%s: one entry", szHow) << bByReturn << "@example.com" << QStringList{"@example.com"} << false;
        QTest::addRow("%s: two entries with ;", szHow)
            << bByReturn << "@a.com;@b.org" << QStringList{"@a.com", "@b.org"} << false;
        // Trimming applies to the line as a whole, before it is split at the semicolons.
        QTest::addRow("%s: blanks around trimmed", szHow)
            << bByReturn << "  @a.com;@b.org  " << QStringList{"@a.com", "@b.org"} << false;
        QTest::addRow("%s: empty parts dropped", szHow) << bByReturn << ";@a.com;;" << QStringList{"@a.com"} << false;
        QTest::addRow("%s: same entry twice", szHow) << bByReturn << "@a.com;@a.com" << QStringList{"@a.com"} << false;
        // After the split the second part is " @b.org", whose leading blank makes it invalid. One
        // invalid part refuses the whole input, so the valid "@a.com" is not added either.
        QTest::addRow("%s: space after ;", szHow) << bByReturn << "@a.com; @b.org" << QStringList() << true;
        QTest::addRow("%s: invalid first", szHow) << bByReturn << "example.com;@b.org" << QStringList() << true;
        QTest::addRow("%s: very long paste", szHow) << bByReturn << qsLongPaste << QStringList() << true;
        // Input without any entry is not an error: no warning appears, and addEntries expects the
        // field to be empty afterwards, even when it held only blanks.
        QTest::addRow("%s: empty", szHow) << bByReturn << "" << QStringList() << false;
        QTest::addRow("%s: blanks only", szHow) << bByReturn << "   " << QStringList() << false;
    }
}

void tst_SecurityLoginDomain::addEntries()
{
    QFETCH(bool, bByReturn);
    QFETCH(QString, qsInput);
    QFETCH(QStringList, expectedEntries);
    QFETCH(bool, bWarned);
    LoginPage page;
    QVERIFY(page.Show());

    page.Add(qsInput, bByReturn);

    QCOMPARE(page.Entries(), expectedEntries);
    // Fetched once and kept, since both branches below examine the same recorded messages.
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    if (bWarned) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).icon, QMessageBox::Warning);
        QCOMPARE(messages.at(0).qsText, kDomainWarning);
        // The administrator's input is kept for correction.
        QCOMPARE(page.LineEdit()->text(), qsInput);
    } else {
        QCOMPARE(messages.size(), 0);
        QVERIFY(page.LineEdit()->text().isEmpty());
    }
}

void tst_SecurityLoginDomain::addSkipsDuplicatesKeepsCase()
{
    LoginPage page;
    QVERIFY(page.Show());

    page.Add(QStringLiteral("@a.com;@b.org"), false);
    // "@b.org" and "@a.com" are already listed, so only "@c.net" is appended. Duplicates are
    // skipped silently and do not block the new entry beside them.
    page.Add(QStringLiteral("@b.org;@c.net;@a.com"), true);
    // Comparison is case-sensitive, so this counts as a new entry and keeps its capital letter.
    page.Add(QStringLiteral("@A.com"), false);

    // The extra parentheses are required: the preprocessor does not treat braces as grouping and
    // would split the list at its commas into several macro arguments.
    QCOMPARE(page.Entries(), (QStringList{"@a.com", "@b.org", "@c.net", "@A.com"}));
    QCOMPARE(CPrompts::TakeMessages().size(), 0);
    QVERIFY(page.LineEdit()->text().isEmpty());
}

void tst_SecurityLoginDomain::removeSelectedRow()
{
    LoginPage page;
    QVERIFY(page.Show());
    page.Add(QStringLiteral("@a.com;@b.org;@c.net"), false);
    auto* pRemove = page.Child<QPushButton>("btn_remove_domains");

    // Nothing selected: nothing removed.
    QTest::mouseClick(pRemove, Qt::LeftButton);
    QCOMPARE(page.Entries(), (QStringList{"@a.com", "@b.org", "@c.net"}));

    // A second row cannot join the selection.
    page.ClickRow(0);
    // In single selection mode the Ctrl-click moves the selection to row 1 instead of extending
    // it. The removal that follows therefore takes "@b.org" and leaves "@a.com".
    page.ClickRow(1, Qt::ControlModifier);
    QCOMPARE(page.Table()->selectionModel()->selectedRows().size(), 1);

    QTest::mouseClick(pRemove, Qt::LeftButton);
    QCOMPARE(page.Entries(), (QStringList{"@a.com", "@c.net"}));

    // "@c.net" was row 2 and moved up to row 1 when "@b.org" was removed.
    page.ClickRow(1);
    QTest::mouseClick(pRemove, Qt::LeftButton);
    QCOMPARE(page.Entries(), QStringList{"@a.com"});
}

void tst_SecurityLoginDomain::removeByKeyboard_data()
{
    // The key travels as a plain int, which QFETCH can read without registering a type, and is
    // cast back to Qt::Key when used.
    QTest::addColumn<int>("nKey");

    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("Backspace, the Mac keyboard's delete") << int(Qt::Key_Backspace);
}

// Tab goes into the table and on to Remove; inside it the arrows choose a row and the
// delete key removes it.
void tst_SecurityLoginDomain::removeByKeyboard()
{
    QFETCH(int, nKey);
    LoginPage page;
    QVERIFY(page.Show());
    // QApplication::focusWidget() reports a widget only while its window is active, so the focus
    // checks below would fail without activating the window and waiting for it.
    QApplication::setActiveWindow(page.pWidget.data());
    QVERIFY(QTest::qWaitForWindowActive(page.pWidget.data()));
    page.Add(QStringLiteral("@a.com;@b.org;@c.net"), false);
    auto* pAdd = page.Child<QPushButton>("btn_add_domain");
    // Puts the focus at a known starting point, because adding the entries may have left it
    // elsewhere.
    pAdd->setFocus(Qt::TabFocusReason);

    QTest::keyClick(pAdd, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page.Table());
    // Down has to end on row 1: the list expected after the delete key lacks "@b.org", the second
    // entry.
    QTest::keyClick(page.Table(), Qt::Key_Down);
    QTest::keyClick(page.Table(), Qt::Key(nKey));
    QCOMPARE(page.Entries(), (QStringList{"@a.com", "@c.net"}));

    // A QTableView by default uses Tab to step between cells. Here Tab has to leave the table, or
    // keyboard users could not reach the Remove button.
    QTest::keyClick(page.Table(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page.Child<QPushButton>("btn_remove_domains"));
}

void tst_SecurityLoginDomain::domainListProperty()
{
    LoginPage page;
    QVERIFY(page.Show());
    const QString qsName = QStringLiteral("tableView_domains");

    // An empty table is a valid, empty answer.
    const QVariant empty = page.handler.GetProperty(qsName);
    QVERIFY(empty.isValid());
    QCOMPARE(empty, QVariant(QString()));

    page.Add(QStringLiteral("@b.org;@a.com"), false);
    // Entries are joined with ";" in table order, not sorted, and without a trailing separator.
    QCOMPARE(page.handler.GetProperty(qsName), QVariant(QStringLiteral("@b.org;@a.com")));

    // Only the table is answered here; the radio buttons go through the container.
    QVERIFY(!page.handler.GetProperty(QStringLiteral("cb_allowed_whitelist")).isValid());
    // The lower-case "v" makes this a different name, as the lookup is case-sensitive.
    QVERIFY(!page.handler.GetProperty(QStringLiteral("tableview_domains")).isValid());
    // The generic lookup finds the table but cannot read it.
    QVERIFY(!page.Property("tableView_domains").isValid());

    page.pWidget.reset();
    // Once the page is gone the answer is a valid false, which callers can tell apart from the
    // empty string of an empty table and from the invalid result of an unknown name.
    QCOMPARE(page.handler.GetProperty(qsName), QVariant(false));
}

void tst_SecurityLoginDomain::importMode_data()
{
    QTest::addColumn<QString>("qsMode");
    QTest::addColumn<bool>("bAllowList");

    // Only the exact text "1" selects the allow list. Everything else tried here, including an
    // empty mode and " 1" with a blank, selects the deny list, so an import always leaves one
    // button checked.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1 with blank") << " 1" << false;
}

void tst_SecurityLoginDomain::importMode()
{
    QFETCH(QString, qsMode);
    QFETCH(bool, bAllowList);
    LoginPage page;
    // Start from the other choice, so the import has to switch it.
    page.Child<QRadioButton>(bAllowList ? "cb_disallowed_blacklist" : "cb_allowed_whitelist")->setChecked(true);

    EditorXmlData data;
    data.m_qsLoginDomainMode = qsMode;
    QVERIFY(page.handler.ImportProperty(nullptr, &data));

    // Both buttons are read, so the test also notices if the previous choice stays checked.
    QCOMPARE(page.Property("cb_allowed_whitelist"), QVariant(bAllowList));
    QCOMPARE(page.Property("cb_disallowed_blacklist"), QVariant(!bAllowList));
}

void tst_SecurityLoginDomain::importReplacesEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");

    // Kept are "@a.com", "@x.com" and "@b.org". Dropped are "example.com" for its missing "@", the
    // empty part, " @y.com" for its leading blank, the second "@a.com" as a duplicate, and the
    // last part with its 100,004 characters. Unlike an input through Add, an invalid part costs
    // only itself.
    QTest::newRow("the file's valid entries, in its order")
        << QStringLiteral("@a.com;example.com;;@x.com; @y.com;@b.org;@a.com;@") +
               Repeated(QStringLiteral("a."), 50000) + QStringLiteral("com")
        << QStringList{"@a.com", "@x.com", "@b.org"};
    QTest::newRow("an empty list empties the table") << QString() << QStringList();
    QTest::newRow("no valid entry") << QStringLiteral("example.com; @y.com") << QStringList();
}

// An import shows the file's list: rows listed before it go, invalid entries are
// dropped without a message.
void tst_SecurityLoginDomain::importReplacesEntries()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);

    LoginPage page;
    QVERIFY(page.Show());
    // "@x.com" is also in the first row's imported list. It must appear at its place in that list,
    // second, and not be skipped as a duplicate of the old row; "@old.org" must vanish.
    page.Add(QStringLiteral("@x.com;@old.org"), false);
    QCOMPARE(page.Entries(), (QStringList{"@x.com", "@old.org"}));

    EditorXmlData data;
    data.m_qsLoginDomainList = list;
    QVERIFY(page.handler.ImportProperty(nullptr, &data));

    QCOMPARE(page.Entries(), entries);
    QCOMPARE(CPrompts::TakeMessages().size(), 0);
    // The exported text is the cleaned list, not the imported string. For no entries the join
    // gives an empty string, which the handler must return too.
    QCOMPARE(page.handler.GetProperty(QStringLiteral("tableView_domains")), QVariant(entries.join(QLatin1Char(';'))));
}

void tst_SecurityLoginDomain::importRefused()
{
    LoginPage page;
    QVERIFY(!page.handler.ImportProperty(page.pWidget.data(), nullptr));
    // A refused import leaves the page as it was built, with the allow button unchecked.
    QVERIFY(!page.Child<QRadioButton>("cb_allowed_whitelist")->isChecked());

    // As on the security page, the handler must see that its page was deleted and refuse an import
    // that has no page to fill.
    page.pWidget.reset();
    QVERIFY(!page.handler.GetWidget(false));
    const EditorXmlData data;
    QVERIFY(!page.handler.ImportProperty(nullptr, &data));
}

// Generates main(), which creates the application object the widgets need and runs the test class.
// The .moc include after it is required because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(tst_SecurityLoginDomain)
#include "tst_security_logindomain.moc"
