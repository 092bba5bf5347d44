#include "app/DlgCustomizationTool_v2.h"
#include "app/StartUp.h"
#include "app/dlg_select_app_type.h"
#include "common/dlg_sign_profile.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/DlgAbout.h"
#include "pages/preference/tab_prefer_advertisement.h"
#include "pages/preference/tab_prefer_login_domain.h"
#include "settings/EditorXmlData.h"
#include "support/MainWindowPages.h"
#include "support/PackageFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QListView>
#include <QLoggingCategory>
#include <QPalette>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

// What a person who works with the keyboard or with assistive technology meets in the
// window: every page of every start is walked, and on each the Tab key must reach every
// control in reading order and leave every one of them again, each control must show
// that it has the focus, and each control a person can reach or click must have a name.

namespace {

// Presses of Tab after which a walk that has not come back to its start is caught.
const int kMaxTabs = 300;

QString Describe(const QWidget* pWidget)
{
    return QStringLiteral("%1#%2").arg(QLatin1String(pWidget->metaObject()->className()), pWidget->objectName());
}

// Controls a person can reach with Tab or click.
bool IsInteractive(const QWidget* pWidget)
{
    return (pWidget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(pWidget);
}

QList<QWidget*> ShownInteractiveWidgets(QWidget* pRoot)
{
    QList<QWidget*> widgets;
    for (QWidget* pWidget : pRoot->findChildren<QWidget*>()) {
        if (pWidget->isVisible() && pWidget->window() == pRoot && IsInteractive(pWidget))
            widgets << pWidget;
    }
    return widgets;
}

QString AccessibleText(QWidget* pWidget, QAccessible::Text text)
{
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    return pInterface ? pInterface->text(text) : QString();
}

// A name of its own, or a label that names it (a buddy, a group box). A drop-down reports
// its current entry as its name, which names nothing.
bool IsNamed(QWidget* pWidget)
{
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    if (!pInterface)
        return false;
    if (!pWidget->accessibleName().isEmpty() || !pInterface->relations(QAccessible::Label).isEmpty())
        return true;
    const QString qsName = pInterface->text(QAccessible::Name);
    return !qsName.trimmed().isEmpty() && qsName != pInterface->text(QAccessible::Value);
}

// The names assistive technology reads: there must be one, and neither it nor the
// description may be markup (a rich tool tip is what Qt reads when nothing else is set).
QStringList NameFailures(QWidget* pRoot, const QString& qsWhere)
{
    QStringList failures;
    for (QWidget* pWidget : ShownInteractiveWidgets(pRoot)) {
        const QString qsName = AccessibleText(pWidget, QAccessible::Name);
        const QString qsDescription = AccessibleText(pWidget, QAccessible::Description);
        if (!IsNamed(pWidget))
            failures << QStringLiteral("%1: %2 has no accessible name").arg(qsWhere, Describe(pWidget));
        if (Qt::mightBeRichText(qsName) || Qt::mightBeRichText(qsDescription))
            failures << QStringLiteral("%1: %2 is described in markup: \"%3\" / \"%4\"")
                            .arg(qsWhere, Describe(pWidget), qsName, qsDescription);
    }
    return failures;
}

// The window's parts in reading order: the toolbar row, the category column, the page.
int Region(const QWidget* pWidget)
{
    for (const QWidget* p = pWidget; p; p = p->parentWidget()) {
        if (p->objectName() == QLatin1String("widget_toolbar"))
            return 0;
        if (p->objectName() == QLatin1String("widget_category"))
            return 1;
    }
    return 2;
}

QRect RectIn(const QWidget* pWidget, const QWidget* pWindow)
{
    return QRect(pWidget->mapTo(pWindow, QPoint(0, 0)), pWidget->size());
}

// b follows a in reading order: it is below a, to its right on the same row, or inside
// a (a view, then the controls in its rows).
bool FollowsInReading(const QRect& a, const QRect& b)
{
    const int nSlack = 2;
    if (b.top() >= a.bottom() - nSlack)
        return true;
    const bool bSameRow = b.top() < a.bottom() && a.top() < b.bottom();
    if (bSameRow && b.left() >= a.right() - nSlack)
        return true;
    return a.contains(b);
}

// The pixels around a widget, where a focus frame is drawn.
QImage Surroundings(QWidget* pWidget)
{
    QWidget* pWindow = pWidget->window();
    const QRect rect = RectIn(pWidget, pWindow).adjusted(-3, -3, 3, 3);
    return pWindow->grab(rect).toImage();
}

// Walks the focus with Tab from the first control of pRoot until it comes back, and
// reports what a keyboard user would trip over.
class CTabWalk
{
public:
    CTabWalk(QWidget* pRoot, QWidget* pFirst, const QString& qsWhere)
        : m_pRoot(pRoot)
        , m_qsWhere(qsWhere)
    {
        pFirst->setFocus(Qt::TabFocusReason);
        QWidget* pCurrent = QApplication::focusWidget();
        if (pCurrent != pFirst) {
            Fail(QStringLiteral("%1 does not take the focus").arg(Describe(pFirst)));
            return;
        }
        QImage focused = Surroundings(pCurrent);
        for (int nTab = 0; nTab < kMaxTabs; ++nTab) {
            m_sequence << pCurrent;
            QTest::keyClick(pCurrent, Qt::Key_Tab);
            QWidget* pNext = QApplication::focusWidget();
            if (!pNext || pNext->window() != pRoot) {
                Fail(QStringLiteral("Tab from %1 leaves the window").arg(Describe(pCurrent)));
                return;
            }
            if (pNext != pCurrent && !m_shown.contains(pCurrent) && Surroundings(pCurrent) == focused)
                Fail(QStringLiteral("%1 looks the same with and without the focus").arg(Describe(pCurrent)));
            m_shown << pCurrent;
            if (pNext == pFirst)
                return;
            focused = Surroundings(pNext);
            pCurrent = pNext;
        }
        Fail(QStringLiteral("Tab never comes back to %1; it stays among %2")
                 .arg(Describe(pFirst), Names(m_sequence.mid(m_sequence.size() - 5))));
    }

    // Every control that can take the focus is reached, those in the rows of a list
    // included, which a list hides while they are scrolled away.
    void CheckComplete()
    {
        QList<QWidget*> controls = ShownInteractiveWidgets(m_pRoot);
        for (QAbstractItemView* pView : m_pRoot->findChildren<QAbstractItemView*>()) {
            if (!pView->isVisible() || !pView->model())
                continue;
            for (int nRow = 0; nRow < pView->model()->rowCount(); ++nRow) {
                QWidget* pRowWidget = pView->indexWidget(pView->model()->index(nRow, 0));
                if (!pRowWidget)
                    continue;
                for (QWidget* pControl : pRowWidget->findChildren<QWidget*>()) {
                    if (!controls.contains(pControl) && !pControl->isHidden() && IsInteractive(pControl))
                        controls << pControl;
                }
            }
        }
        for (QWidget* pWidget : qAsConst(controls)) {
            if (pWidget->isEnabled() && !pWidget->focusProxy() && !Reached(pWidget))
                Fail(QStringLiteral("Tab never reaches %1").arg(Describe(pWidget)));
        }
    }

    // Toolbar, then categories, then the page; inside a part, reading order.
    void CheckReadingOrder()
    {
        for (int i = 1; i < m_sequence.size(); ++i) {
            const QWidget* pBefore = m_sequence.at(i - 1);
            const QWidget* pAfter = m_sequence.at(i);
            const int nBefore = Region(pBefore);
            const int nAfter = Region(pAfter);
            if (nAfter < nBefore ||
                (nAfter == nBefore && !FollowsInReading(RectIn(pBefore, m_pRoot), RectIn(pAfter, m_pRoot))))
                Fail(QStringLiteral("Tab goes from %1 back to %2").arg(Describe(pBefore), Describe(pAfter)));
        }
    }

    const QList<QWidget*>& Sequence() const { return m_sequence; }

    // Tab stops at one button of an exclusive group (the one focused last); the arrow
    // keys move among them, as among radio buttons.
    bool Reached(QWidget* pWidget) const
    {
        if (m_sequence.contains(pWidget))
            return true;
        auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
        if (!pButton || !pButton->isCheckable() || !pButton->group() || !pButton->group()->exclusive())
            return false;
        for (QAbstractButton* pOther : pButton->group()->buttons()) {
            if (m_sequence.contains(pOther))
                return true;
        }
        return false;
    }
    QStringList m_failures;

private:
    void Fail(const QString& qsWhat) { m_failures << m_qsWhere + QStringLiteral(": ") + qsWhat; }
    static QString Names(const QList<QWidget*>& widgets)
    {
        QStringList names;
        for (const QWidget* pWidget : widgets)
            names << Describe(pWidget);
        return names.join(QStringLiteral(", "));
    }

    QWidget* m_pRoot;
    QString m_qsWhere;
    QList<QWidget*> m_sequence;
    QSet<QWidget*> m_shown;
};

// A dark desktop's colours, as Fusion takes them from a dark theme.
QPalette DarkPalette()
{
    const QColor window(0x35, 0x35, 0x35);
    QPalette palette(window, window);
    palette.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::AlternateBase, window);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// The check mark or dot of a check box or radio button, as drawn.
QImage Indicator(QAbstractButton* pButton)
{
    QStyleOptionButton option;
    option.initFrom(pButton);
    const QStyle::SubElement element =
        qobject_cast<QRadioButton*>(pButton) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    return pButton->grab(pButton->style()->subElementRect(element, &option, pButton)).toImage();
}

// The largest difference in brightness between two pixels at the same place.
int LargestDifference(const QImage& a, const QImage& b)
{
    int nLargest = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            nLargest = qMax(nLargest, qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    }
    return nLargest;
}

// Gives the application back the palette it had.
class CPaletteRestorer
{
public:
    CPaletteRestorer()
        : m_palette(QApplication::palette())
    {}
    ~CPaletteRestorer() { QApplication::setPalette(m_palette); }

private:
    QPalette m_palette;
};

} // namespace

class tst_accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyPageByKeyboard_data();
    void everyPageByKeyboard();
    void dialogs();
    void categoriesByArrowKeys();
    void lightPaletteOnDarkDesktop_data();
    void lightPaletteOnDarkDesktop();

private:
    // Shows each page of the window in turn, and each sub-page of those that have them.
    void WalkPages(DlgCustomizationTool_v2& window, const std::function<void(const QString&)>& visit);
    void CheckWindow(QWidget* pRoot, QWidget* pFirst, const QString& qsWhere);
    // Each failure on a line of its own, then the verdict.
    void ReportFailures();

    QTemporaryDir m_dir;
    QStringList m_failures;
};

void tst_accessibility::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    InstallMessageFilter();
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.*.debug=false"));
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(PackageFixture::BuildFlatPackage(m_dir.filePath(QStringLiteral("editor.pkg")),
                                             PackageFixture::Edition::Editor));
    QVERIFY(PackageFixture::BuildFlatPackage(m_dir.filePath(QStringLiteral("reader.pkg")),
                                             PackageFixture::Edition::Reader));
}

void tst_accessibility::init()
{
    CPrompts::ClearTestState();
    m_failures.clear();
    // Rows in the login-domain table: a table that keeps Tab to itself moves among them.
    DlgCustomizationTool_v2::m_pEditorXmlData->m_qsLoginDomainList = QStringLiteral("@a.example.com;@b.example.com");
}

void tst_accessibility::cleanup()
{
    *DlgCustomizationTool_v2::m_pEditorXmlData = EditorXmlData();
}

void tst_accessibility::everyPageByKeyboard_data()
{
    AddStartRows();
}

void tst_accessibility::everyPageByKeyboard()
{
    QFETCH(bool, bIsEditor);
    QFETCH(int, nConfigType);
    const auto configType = static_cast<ZRK_CONFIGTYPE>(nConfigType);

    DlgCustomizationTool_v2 window(bIsEditor, configType);
    RegisterStartUpPages(window, bIsEditor);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* pOpen = window.findChild<QToolButton*>(QStringLiteral("tb_open"));
    QVERIFY(pOpen);

    CheckWindow(&window, pOpen, QStringLiteral("start page"));
    if (configType == CONFIGTYPE_PACKAGE) {
        QVERIFY(window.on_fileloaded(
            m_dir.filePath(bIsEditor ? QStringLiteral("editor.pkg") : QStringLiteral("reader.pkg"))));
        CheckWindow(&window, pOpen, QStringLiteral("settings import page"));
    }
    WalkPages(window, [&](const QString& qsWhere) { CheckWindow(&window, pOpen, qsWhere); });
    ReportFailures();
}

// The dialogs the window opens: the choice of edition and mode, About, signing.
void tst_accessibility::dialogs()
{
    dlg_select_app_type selection(nullptr);
    dlg_sign_profile sign(QStringLiteral("/nonexistent.mobileconfig"), {QStringLiteral("Test Signing Identity")});
    DlgAbout about;
    for (QDialog* pDialog : std::initializer_list<QDialog*>{&selection, &sign, &about}) {
        pDialog->show();
        pDialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pDialog));
        m_failures << NameFailures(pDialog, pDialog->objectName());
        const QList<QWidget*> controls = ShownInteractiveWidgets(pDialog);
        if (!controls.isEmpty())
            CheckWindow(pDialog, pDialog->nextInFocusChain(), pDialog->objectName());
        pDialog->hide();
    }
    ReportFailures();
}

// Tab stops at one category button; the arrows go on to the next page, as in a list of tabs.
void tst_accessibility::categoriesByArrowKeys()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    RegisterStartUpPages(window, true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.on_fileloaded(m_dir.filePath(QStringLiteral("editor.pkg"))));
    const QList<QToolButton*> categories = CategoryButtons(window);
    QCOMPARE(categories.size(), 4);

    auto* pAbout = window.findChild<QToolButton*>(QStringLiteral("tb_about"));
    pAbout->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pAbout, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), categories.at(0));
    QTest::keyClick(categories.at(0), Qt::Key_Space);
    QCOMPARE(PageOnShow(window)->objectName(), QStringLiteral("tab_installoption"));

    for (const QString& qsPage : {QStringLiteral("tab_preference"), QStringLiteral("tab_ribbonset")}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(PageOnShow(window)->objectName(), qsPage);
    }
    QCOMPARE(QApplication::focusWidget(), categories.at(2));
}

void tst_accessibility::lightPaletteOnDarkDesktop_data()
{
    QTest::addColumn<QString>("qsButton");

    QTest::newRow("login-domain mode") << QStringLiteral("cb_allowed_whitelist");
    QTest::newRow("checked box") << QStringLiteral("checkBox_removeAdvertise");
}

// On a dark desktop the pages keep the light colours their style sheets were drawn
// against: the chosen login-domain mode and a checked box stand out from the others.
void tst_accessibility::lightPaletteOnDarkDesktop()
{
    QFETCH(QString, qsButton);
    const CPaletteRestorer restorer;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
    InstallLightPalette();

    QWidget page;
    auto* pLayout = new QVBoxLayout(&page);
    pLayout->addWidget(new tab_prefer_login_domain);
    pLayout->addWidget(new tab_prefer_advertisement);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* pButton = page.findChild<QAbstractButton*>(qsButton);
    QVERIFY(pButton);

    pButton->setChecked(true);
    const QImage checked = Indicator(pButton);
    if (pButton->group())
        pButton->group()->buttons().constLast()->setChecked(true);
    else
        pButton->setChecked(false);
    QVERIFY(!pButton->isChecked());
    const QImage unchecked = Indicator(pButton);

    // A person tells the states apart by a difference this large (of 255).
    QVERIFY2(LargestDifference(checked, unchecked) >= 96,
             qPrintable(QStringLiteral("largest difference %1").arg(LargestDifference(checked, unchecked))));
}

void tst_accessibility::ReportFailures()
{
    for (const QString& qsFailure : qAsConst(m_failures))
        qWarning().noquote() << qsFailure;
    QVERIFY2(m_failures.isEmpty(), qPrintable(QStringLiteral("%1 failures").arg(m_failures.size())));
}

void tst_accessibility::CheckWindow(QWidget* pRoot, QWidget* pFirst, const QString& qsWhere)
{
    m_failures << NameFailures(pRoot, qsWhere);
    while (pFirst && !(pFirst->focusPolicy() & Qt::TabFocus && pFirst->isVisible() && pFirst->isEnabled()))
        pFirst = pFirst->nextInFocusChain();
    CTabWalk walk(pRoot, pFirst, qsWhere);
    walk.CheckComplete();
    walk.CheckReadingOrder();
    m_failures << walk.m_failures;
}

void tst_accessibility::WalkPages(DlgCustomizationTool_v2& window, const std::function<void(const QString&)>& visit)
{
    for (QToolButton* pCategory : CategoryButtons(window)) {
        QTest::mouseClick(pCategory, Qt::LeftButton);
        QWidget* pPage = PageOnShow(window);
        QVERIFY2(pPage, qPrintable(pCategory->objectName()));
        visit(pCategory->objectName());
        if (auto* pList = pPage->findChild<QListView*>(QStringLiteral("listView"))) {
            for (int nRow = 1; nRow < pList->model()->rowCount(); ++nRow) {
                const QModelIndex index = pList->model()->index(nRow, 0);
                QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(index).center());
                visit(pCategory->objectName() + QLatin1Char('/') + index.data().toString());
            }
        }
        for (QToolButton* pTab : pPage->findChildren<QToolButton*>()) {
            if (!pTab->isCheckable() || !pTab->isVisible() || pTab->isChecked() ||
                pTab->objectName() == QLatin1String("toolButton"))
                continue;
            QTest::mouseClick(pTab, Qt::LeftButton);
            visit(pCategory->objectName() + QLatin1Char('/') + pTab->text());
        }
    }
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
