/*
 * Builds the shared widgets and prompts of the tool and compares what they show with fixed values.
 * Qt Test runs initTestCase first, which registers the resources, then the other slots in the
 * order of their declaration; a slot with a partner ending in _data runs once per row. The helpers
 * at the top reach a widget's parts through its child objects, so object names and child types are
 * part of what is tested. Two tests start a second process: one needs a pixel ratio that is fixed
 * at program start, the other expects the program to crash.
 */
#include "common/prompts/CPrompts.h"
#include "common/widgets/CSwitchCheckBox.h"
#include "common/widgets/CWaitingIndicator.h"
#include "common/widgets/DlgAbout.h"
#include "platform/ToolVersion.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These two names serve as expected values for both the ratio table and the loaded movie. They
// must also exist in the registered resources, or waitingChoosesMovieOfItsScreen finds an invalid
// movie.
const QString kMovie1x = QStringLiteral(":/img/waiting.gif");
const QString kMovie2x = QStringLiteral(":/img/waiting@2x.gif");

// Looks the button up by the object name it has in the form. A name that changes there gives null
// here, so both must change together.
QToolButton* SwitchButton(CSwitchCheckBox& box)
{
    return box.findChild<QToolButton*>(QStringLiteral("toolButton"));
}

QLabel* SwitchLabel(CSwitchCheckBox& box)
{
    return box.findChild<QLabel*>(QStringLiteral("label"));
}

// Gives null when the indicator has no label, and also when its label has no movie set. The first
// label found is taken, so the indicator is expected to hold just one.
QMovie* IndicatorMovie(CWaitingIndicator& indicator)
{
    const QLabel* pLabel = indicator.findChild<QLabel*>();
    return pLabel ? pLabel->movie() : nullptr;
}

} // namespace

class tst_CommonWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void switchStartsUncheckedWithFormText();
    void switchForm();
    void switchTextConstructor();
    void switchSetCheckState_data();
    void switchSetCheckState();
    void switchTogglesOnlyByButton();

    void waitingMovieFileForRatio_data();
    void waitingMovieFileForRatio();
    void waitingChoosesMovieOfItsScreen();
    void waitingMovieAtDoubleRatio();
    void waitingCentres_data();
    void waitingCentres();
    void waitingStopWithoutStartOnlyHides();
    void waitingStartTwiceKeepsOneCentredIndicator();

    void aboutWindowFlags();
    void aboutForm_data();
    void aboutForm();
    void aboutVersionFollowsCopyright();

    void saveSuffix_data();
    void saveSuffix();
    void messageBoxesShowOwnImages_data();
    void messageBoxesShowOwnImages();
    void unscriptedPromptFailsAtOnce_data();
    void unscriptedPromptFailsAtOnce();
};

void tst_CommonWidgets::initTestCase()
{
    // The resources live in a static library, so they must be registered by hand.
    Q_INIT_RESOURCE(customizationtool);
    // Test mode redirects the writable standard locations to separate test folders, so a run does
    // not touch the settings of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CommonWidgets::switchStartsUncheckedWithFormText()
{
    CSwitchCheckBox box;
    // The placeholder text of the form stays in place when no text is passed to the constructor.
    QCOMPARE(box.text(), QStringLiteral("TextLabel"));
    QCOMPARE(box.checkState(), Qt::Unchecked);
    QVERIFY(!SwitchButton(box)->isChecked());
}

void tst_CommonWidgets::switchForm()
{
    CSwitchCheckBox box;
    QCOMPARE(box.objectName(), QStringLiteral("CSwitchCheckBox"));
    QCOMPARE(box.size(), QSize(123, 28));

    // The cast gives null for another kind of layout, so the check below has to come before the
    // spacing and margins are read.
    auto* pLayout = qobject_cast<QHBoxLayout*>(box.layout());
    QVERIFY(pLayout);
    QCOMPARE(pLayout->spacing(), 0);
    QCOMPARE(pLayout->contentsMargins(), QMargins(5, 2, 10, 2));
    // Label on the left, switch on the right.
    QCOMPARE(pLayout->itemAt(0)->widget(), SwitchLabel(box));
    QCOMPARE(pLayout->itemAt(1)->widget(), SwitchButton(box));

    const QToolButton* pButton = SwitchButton(box);
    QVERIFY(pButton->isCheckable());
    QVERIFY(pButton->text().isEmpty());
    // Equal minimum and maximum sizes fix the switch at 33 by 17 pixels, whatever room the layout
    // has to give.
    QCOMPARE(pButton->minimumSize(), QSize(33, 17));
    QCOMPARE(pButton->maximumSize(), QSize(33, 17));
    QVERIFY(pButton->styleSheet().contains(QStringLiteral("url(:/img/check_gray.png)")));
    QVERIFY(pButton->styleSheet().contains(QStringLiteral("url(:/img/check_green.png)")));
}

void tst_CommonWidgets::switchTextConstructor()
{
    QWidget parent;
    // The outer spaces, the ampersand, the non-ASCII letter and the tags must come back unchanged:
    // text() may neither trim nor interpret them.
    const QString qsText = QStringLiteral("  Plug-in: Ünïcode & <b>tags</b>  ");
    // The box belongs to parent, which deletes it at the end of the test, so it needs no delete of
    // its own.
    auto* pBox = new CSwitchCheckBox(qsText, &parent);
    QCOMPARE(pBox->parentWidget(), &parent);
    QCOMPARE(pBox->text(), qsText);
    QCOMPARE(SwitchLabel(*pBox)->text(), qsText);
    QCOMPARE(pBox->checkState(), Qt::Unchecked);

    pBox->setText(QStringLiteral("Other"));
    QCOMPARE(pBox->text(), QStringLiteral("Other"));
}

void tst_CommonWidgets::switchSetCheckState_data()
{
    QTest::addColumn<bool>("bStartChecked");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<Qt::CheckState>("expected");

    // The first two rows start from the opposite state, so the call has to change something to
    // pass. A switch has no third state: partially checked must end as off, both from off, where
    // nothing may turn on, and from on, where ignoring the call would leave it checked.
    QTest::newRow("checked") << false << Qt::Checked << Qt::Checked;
    QTest::newRow("unchecked") << true << Qt::Unchecked << Qt::Unchecked;
    QTest::newRow("partial from off") << false << Qt::PartiallyChecked << Qt::Unchecked;
    QTest::newRow("partial from on") << true << Qt::PartiallyChecked << Qt::Unchecked;
}

void tst_CommonWidgets::switchSetCheckState()
{
    QFETCH(bool, bStartChecked);
    QFETCH(Qt::CheckState, state);
    QFETCH(Qt::CheckState, expected);

    CSwitchCheckBox box;
    box.setCheckState(bStartChecked ? Qt::Checked : Qt::Unchecked);
    box.setCheckState(state);
    QCOMPARE(box.checkState(), expected);
    // The state is read a second time from the button itself, so the widget's answer and what the
    // user sees cannot drift apart.
    QCOMPARE(SwitchButton(box)->isChecked(), expected == Qt::Checked);
}

// Clicks the button and the label in turn, once with the switch on and once with it off. A label
// that passed its clicks on would flip the state in one of the two label steps.
void tst_CommonWidgets::switchTogglesOnlyByButton()
{
    CSwitchCheckBox box(QStringLiteral("Plugin"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QTest::mouseClick(SwitchButton(box), Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Checked);

    QTest::mouseClick(SwitchLabel(box), Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Checked);

    QTest::mouseClick(SwitchButton(box), Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Unchecked);

    QTest::mouseClick(SwitchLabel(box), Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Unchecked);
}

void tst_CommonWidgets::waitingMovieFileForRatio_data()
{
    QTest::addColumn<qreal>("dRatio");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1") << qreal(1.0) << kMovie1x;
    QTest::newRow("2") << qreal(2.0) << kMovie2x;
    // There is no rounding to the nearest file: a ratio above 1 takes the larger movie, even
    // 1.0001, so the picture is scaled down and not up. Ratio 3 uses the same file, as there is no
    // larger one in this table.
    QTest::newRow("1.25") << qreal(1.25) << kMovie2x;
    QTest::newRow("1.5") << qreal(1.5) << kMovie2x;
    QTest::newRow("3") << qreal(3.0) << kMovie2x;
    QTest::newRow("just above 1") << qreal(1.0001) << kMovie2x;
}

void tst_CommonWidgets::waitingMovieFileForRatio()
{
    QFETCH(qreal, dRatio);
    QFETCH(QString, expected);
    QCOMPARE(CWaitingIndicator::MovieFileForRatio(dRatio), expected);
}

// Run in this process and, by waitingMovieAtDoubleRatio, again at ratio 2.
void tst_CommonWidgets::waitingChoosesMovieOfItsScreen()
{
    // With the variable unset the test expects a screen of ratio 1. In the child process it is
    // "2", so the same code then expects the larger movie.
    const qreal dExpectedRatio =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;

    QWidget parent;
    CWaitingIndicator indicator(&parent);
    QCOMPARE(indicator.devicePixelRatioF(), dExpectedRatio);

    const QMovie* pMovie = IndicatorMovie(indicator);
    QVERIFY(pMovie);
    // The indicator owns its movie, so the movie goes away together with it.
    QCOMPARE(pMovie->parent(), &indicator);
    QCOMPARE(pMovie->fileName(), dExpectedRatio == 1.0 ? kMovie1x : kMovie2x);
    QVERIFY(pMovie->isValid());
}

// Qt reads QT_SCALE_FACTOR when the application object is made, so the ratio cannot be changed
// inside this process. The test therefore starts its own program again with the factor set and
// takes over the child's result.
void tst_CommonWidgets::waitingMovieAtDoubleRatio()
{
    QProcess child;
    // The variable is added to a copy of the current environment, so the child keeps the platform
    // settings this run was started with.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The argument limits the child to one test function. Without it the child would run this test
    // too and start a child of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("waitingChoosesMovieOfItsScreen")});
    if (!child.waitForFinished(kCommandTimeoutMs)) {
        child.kill();
        // The killed child is waited for, so that the QProcess is not destroyed while its process
        // still runs.
        child.waitForFinished(kCommandTimeoutMs);
        QFAIL("The test at ratio 2 did not finish in time");
    }
    // A crash is ruled out first, because the exit code means something just after a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void tst_CommonWidgets::waitingCentres_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QPoint>("expected");

    // The expected position is the parent's centre pixel minus half the indicator, which is 32.
    // The centre is (size - 1) / 2 in whole numbers: width 1440 gives 719 and so 687, width 1441
    // gives 720 and so 688. A parent smaller than the indicator gives negative positions: width 10
    // has its centre at 4, so the indicator starts at -28. The result is not clamped to 0.
    QTest::newRow("1440x730 window") << QSize(1440, 730) << QPoint(687, 332);
    QTest::newRow("odd sizes") << QSize(1441, 731) << QPoint(688, 333);
    QTest::newRow("odd and even") << QSize(801, 600) << QPoint(368, 267);
    QTest::newRow("as large as the indicator") << QSize(64, 64) << QPoint(-1, -1);
    QTest::newRow("smaller than the indicator") << QSize(10, 7) << QPoint(-28, -29);
    QTest::newRow("one pixel") << QSize(1, 1) << QPoint(-32, -32);
}

void tst_CommonWidgets::waitingCentres()
{
    QFETCH(QSize, parentSize);
    QFETCH(QPoint, expected);

    QWidget parent;
    parent.resize(parentSize);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The expected positions hold for exactly this size, so a window system that adjusts the
    // window must fail here and not in the position check.
    QCOMPARE(parent.size(), parentSize);

    CWaitingIndicator indicator(&parent);
    QCOMPARE(indicator.size(), QSize(64, 64));

    // Calling setpos() by itself may move the indicator but must neither show it nor start its
    // movie.
    indicator.setpos();
    QCOMPARE(indicator.pos(), expected);
    QVERIFY(!indicator.isVisible());
    QCOMPARE(IndicatorMovie(indicator)->state(), QMovie::NotRunning);

    // Moved away on purpose, so that start() can pass only if it centres the indicator itself.
    indicator.move(0, 0);
    indicator.start();
    QCOMPARE(indicator.pos(), expected);
    QVERIFY(indicator.isVisible());
    QCOMPARE(IndicatorMovie(indicator)->state(), QMovie::Running);
}

void tst_CommonWidgets::waitingStopWithoutStartOnlyHides()
{
    QWidget parent;
    parent.resize(400, 300);
    // Made before the parent is shown. An ordinary child would then appear together with its
    // parent, so the indicator has to hide itself explicitly.
    auto* pIndicator = new CWaitingIndicator(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Showing the parent does not show the indicator.
    QVERIFY(!pIndicator->isVisible());

    const QPoint ptBefore = pIndicator->pos();
    pIndicator->stop();
    QVERIFY(!pIndicator->isVisible());
    QCOMPARE(pIndicator->pos(), ptBefore);
    QCOMPARE(IndicatorMovie(*pIndicator)->state(), QMovie::NotRunning);
}

void tst_CommonWidgets::waitingStartTwiceKeepsOneCentredIndicator()
{
    QWidget parent;
    parent.resize(1440, 730);
    auto* pIndicator = new CWaitingIndicator(&parent);
    // A later sibling lies above the indicator until start() raises it.
    auto* pSibling = new QLabel(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // For child widgets the order of children() is the stacking order, with the topmost last. This
    // check sets the baseline for the one after start().
    QCOMPARE(parent.children().last(), pSibling);

    pIndicator->start();
    // The resize between the two calls makes the second start() prove that it centres again and
    // does not return early because the movie already runs.
    parent.resize(1000, 500);
    pIndicator->start();

    const QList<CWaitingIndicator*> indicators = parent.findChildren<CWaitingIndicator*>();
    QCOMPARE(indicators.size(), 1);
    QVERIFY(pIndicator->isVisible());
    QCOMPARE(parent.children().last(), pIndicator);
    // The position belongs to the new size: 1000 wide gives 499 - 32 = 467, and 500 high gives 249
    // - 32 = 217.
    QCOMPARE(pIndicator->pos(), QPoint(467, 217));
    QCOMPARE(IndicatorMovie(*pIndicator)->state(), QMovie::Running);

    pIndicator->stop();
    QVERIFY(!pIndicator->isVisible());
    QCOMPARE(IndicatorMovie(*pIndicator)->state(), QMovie::NotRunning);
}

void tst_CommonWidgets::aboutWindowFlags()
{
    QDialog parent;
    DlgAbout dlg(&parent);
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // windowType() is what remains of the flags once the hints are masked out, so changing the
    // title bar buttons must leave the window a dialog.
    QCOMPARE(dlg.windowType(), Qt::Dialog);
    QCOMPARE(dlg.parentWidget(), &parent);
}

void tst_CommonWidgets::aboutForm_data()
{
    QTest::addColumn<QString>("qsLabel");
    QTest::addColumn<QString>("qsText");
    QTest::addColumn<QString>("qsImage");

    // A row holds either a text or an image. The image rows also require an empty text, since the
    // picture comes from the label's style sheet.
    QTest::newRow("logo") << "label_logo" << QString() << ":/img/qmx_purple.png";
    QTest::newRow("title") << "label_title"
                           << "Orvex Customization Wizard" << QString();
    QTest::newRow("copyright") << "label_copyright"
                               << QStringLiteral("Copyright \u00A9 2026 Orvex Software. All rights reserved.")
                               << QString();
    QTest::newRow("version") << "label_version" << QStringLiteral("Version %1").arg(ToolVersion()) << QString();
    QTest::newRow("background") << "label_background" << QString() << ":/img/about-background.png";
}

void tst_CommonWidgets::aboutForm()
{
    QFETCH(QString, qsLabel);
    QFETCH(QString, qsText);
    QFETCH(QString, qsImage);

    DlgAbout dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("DlgAbout"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Orvex Customization Tool"));
    QCOMPARE(dlg.size(), QSize(447, 288));

    const QLabel* pLabel = dlg.findChild<QLabel*>(qsLabel);
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), qsText);
    if (!qsImage.isEmpty()) {
        QVERIFY(pLabel->styleSheet().contains(QStringLiteral("url(%1)").arg(qsImage)));
        // A style sheet may name a picture that does not exist and still be accepted, so the
        // resource is looked up separately.
        QVERIFY(QFile::exists(qsImage));
    }
}

void tst_CommonWidgets::aboutVersionFollowsCopyright()
{
    DlgAbout dlg;
    const auto* pLayout = dlg.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_copyright"));
    QVERIFY(pLayout);
    const int nCopyright = pLayout->indexOf(dlg.findChild<QLabel*>(QStringLiteral("label_copyright")));
    QVERIFY(nCopyright >= 0);
    QCOMPARE(pLayout->indexOf(dlg.findChild<QLabel*>(QStringLiteral("label_version"))), nCopyright + 1);
    QVERIFY(!ToolVersion().isEmpty());
}

void tst_CommonWidgets::saveSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    const QString qsPackages = QStringLiteral("Package files (*.pkg)");
    const QString qsProfiles = QStringLiteral("profile (*.mobileconfig)");
    // The filter's suffix is appended unless the file name already ends with it. Capitals count as
    // the same suffix and are kept, while another ending stays and gets the suffix behind it:
    // Customized.v2 becomes Customized.v2.pkg.
    QTest::newRow("no suffix") << "/out/Customized" << qsPackages << "/out/Customized.pkg";
    QTest::newRow("the suffix") << "/out/Customized.pkg" << qsPackages << "/out/Customized.pkg";
    QTest::newRow("the suffix in capitals") << "/out/Customized.PKG" << qsPackages << "/out/Customized.PKG";
    QTest::newRow("another suffix") << "/out/Customized.v2" << qsPackages << "/out/Customized.v2.pkg";
    QTest::newRow("the suffix inside the name") << "/out/a.pkg.old" << qsPackages << "/out/a.pkg.old.pkg";
    // The dot already there is used, so the result has one dot and not two.
    QTest::newRow("trailing dot") << "/out/Customized." << qsPackages << "/out/Customized.pkg";
    // The folder name must not count, even though it ends in the suffix.
    QTest::newRow("folder named like the suffix") << "/out.pkg/Customized" << qsPackages << "/out.pkg/Customized.pkg";
    QTest::newRow("profile") << "/out/Orvex PDF Editor" << qsProfiles << "/out/Orvex PDF Editor.mobileconfig";
    QTest::newRow("profile with its suffix") << "/out/p.mobileconfig" << qsProfiles << "/out/p.mobileconfig";
    QTest::newRow("package suffix in profile mode") << "/out/p.pkg" << qsProfiles << "/out/p.pkg.mobileconfig";
    // An empty path means that the dialog was cancelled. It must stay empty, or a cancelled save
    // would go on with a file called ".pkg".
    QTest::newRow("cancelled") << QString() << qsPackages << QString();
    QTest::newRow("filter without a suffix") << "/out/Customized"
                                             << "All files (*)"
                                             << "/out/Customized";
}

// The save dialogs add the suffix of their filter, as native dialogs do.
void tst_CommonWidgets::saveSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    QCOMPARE(CPrompts::WithFilterSuffix(path, filter), expected);
}

void tst_CommonWidgets::messageBoxesShowOwnImages_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("image");

    QTest::newRow("information") << int(QMessageBox::Information) << ":/img/message-information.png";
    QTest::newRow("question") << int(QMessageBox::Question) << ":/img/question.png";
    QTest::newRow("warning") << int(QMessageBox::Warning) << ":/img/message-warning.png";
    QTest::newRow("critical") << int(QMessageBox::Critical) << ":/img/message-critical.png";
}

// With the tool's look installed, a message box shows the tool's image for its kind.
void tst_CommonWidgets::messageBoxesShowOwnImages()
{
    QFETCH(int, icon);
    QFETCH(QString, image);

    // A style sheet already set on the application counts as the look being installed, so a later
    // row does not install it again.
    if (qApp->styleSheet().isEmpty())
        QVERIFY(CPrompts::InstallLook());
    QMessageBox box(QMessageBox::Icon(icon), QString(), QStringLiteral("text"), QMessageBox::Ok);
    const QPixmap shown = box.iconPixmap();
    QVERIFY(!shown.isNull());
    // QPixmap::size() counts device pixels while an icon is asked for in logical ones: 64 by 64 at
    // ratio 2 means asking for 32 by 32. Both pictures are compared as images, since QPixmap has
    // no comparison by content.
    QCOMPARE(shown.toImage(), QIcon(image).pixmap(shown.size() / shown.devicePixelRatio()).toImage());
}

void tst_CommonWidgets::unscriptedPromptFailsAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("prompt");

    // Shared by both save rows: the one with the check box reports the same text with the option
    // added behind it.
    const QString qsSave = QStringLiteral("save a file (Package files (*.pkg)) as /nonexistent/Custom.pkg");
    QTest::newRow("result message") << "result"
                                    << "The package has been saved.";
    QTest::newRow("question") << "ask"
                              << "Replace the installed profile?";
    QTest::newRow("open dialog") << "open"
                                 << "open a file (Package files (*.pkg)) in /nonexistent";
    QTest::newRow("save dialog") << "save" << qsSave;
    QTest::newRow("save dialog with its check box")
        << "save-with-option" << qsSave + QStringLiteral(", with \"Save config file for future modification\"");
}

// A widget program under test that shows a prompt nothing answered ends at once, naming
// the prompt, instead of waiting at a modal box.
void tst_CommonWidgets::unscriptedPromptFailsAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, prompt);

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    // The message is required and not merely tolerated: ignoreMessage() fails the test if no such
    // warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unscripted_prompt crashed: ")));
    const CommandResult result = RunBounded(TestHelperPath(QStringLiteral("unscripted_prompt")), {kind}, options);
    // All three parts are needed: the helper must have started, must have failed, and must report
    // -1 in place of an exit code of its own.
    QVERIFY2(result.bStarted && !result.bSuccess && result.nExitCode == -1, qPrintable(result.qsError));
    // The line break at the end pins the whole prompt. Without it the plain save text would also
    // match the longer one that names the check box.
    QVERIFY2(result.baStdErr.contains("No answer was queued for the prompt: " + prompt.toUtf8() + '\n'),
             result.baStdErr.constData());
}

// Makes the QApplication that widgets need and runs the slots. The class with Q_OBJECT stands in a
// .cpp file, so its generated code is included below, after the class.
QTEST_MAIN(tst_CommonWidgets)
#include "tst_commonwidgets.moc"
