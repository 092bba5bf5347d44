/*
 * Drives a profile-mode editor window through saving, signing and importing configuration
 * profiles, then checks the files written and the messages shown. A test queues file names and
 * answers in CPrompts, calls On_SaveProfile or on_profileload on the window, and takes the
 * recorded messages back to compare them. The tests share the window class's static model and a
 * data folder below XDG_DATA_HOME, where installed profiles and signing identities lie, so init()
 * has to empty both before each run. Several tests put stub or missing programs in place of the
 * real ones through ORVEX_TOOL_ environment variables, which must be set before the window call
 * that runs the program.
 */
#include "ProfileTestHelpers.h"
#include "app/DlgCustomizationTool_v2.h"
#include "common/prompts/CPrompts.h"
#include "formats/CPropertyList.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "platform/FileManager.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"
#include "support/ModalDialogs.h"
#include "support/ScopedEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Hands out a reference to the window class's own model, so a test can change an identity or
// assign a whole new state in place. The pointer has to be set before init() runs, because init()
// uses it before a test has made a window.
EditorXmlData& model()
{
    return *DlgCustomizationTool_v2::m_pEditorXmlData;
}

// Only joins the path and creates nothing: with XDG_DATA_HOME set to /tmp/x, "profiles" gives
// /tmp/x/orvex-customization-tool/profiles. Callers that write there make the folder first.
QString dataFolder(const QString& qsName)
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/orvex-customization-tool/") + qsName;
}

// Top-level identity of a written profile file.
QPair<QString, QString> profileIdentity(const QString& qsPath)
{
    QString qsError;
    // Content that is no dictionary becomes an empty map, and so a pair of two empty strings. The
    // comparisons with a real identity then fail, which is why qsError is not looked at.
    const QVariantMap profile = CPropertyList::Parse(ReadAll(qsPath), &qsError).toMap();
    return {profile.value(QStringLiteral("PayloadIdentifier")).toString(),
            profile.value(QStringLiteral("PayloadUUID")).toString()};
}

// Installs a profile of the editor with the given identity for this user.
bool installProfile(const QString& qsIdentifier, const QString& qsUUID)
{
    // Filled apart from model(), so the installed profile can have an identity that differs from
    // the one the window works with.
    EditorXmlData data;
    data.m_profileInfo.m_qsIdentifier = qsIdentifier;
    data.m_profileInfo.m_qsUUID = qsUUID;
    // mkpath also succeeds when the folder is already there; when it fails, && stops before the
    // write. The final true selects the editor edition, where brokenProfileWarns passes false to
    // get a profile of the reader.
    return QDir().mkpath(dataFolder(QStringLiteral("profiles"))) &&
           CProfileGenerator::CreateProfile(data, dataFolder(QStringLiteral("profiles/installed.mobileconfig")), true);
}

// A profile-mode editor window with its pages placed.
struct ProfileWindow
{
    ProfileWindow()
        : window(true, CONFIGTYPE_PROFILE)
    {
        window.Register(std::make_shared<CHandler_Preference>(true));
        window.Register(std::make_shared<CHandler_RibbonSet>(true));
        window.Register(std::make_shared<CHandler_Plugins>(true));
        window.show();
    }

    // Held by value, so the window goes when the test function ends, also when a failed check
    // returns early.
    DlgCustomizationTool_v2 window;
};

// Presses the named button of the dialog that is about to open modally, for as long
// as the returned finder lives; with pqsSkipped, the text of its line of identities not
// offered is kept there first (empty when the line is hidden).
std::unique_ptr<CWhenShown> pressInNextDialog(const QString& qsButton, QString* pqsSkipped = nullptr)
{
    // The finder keeps its own copy of the button name but only the pointer to the caller's
    // string, so that string has to outlive it. signing() therefore declares the string before the
    // finder.
    return std::make_unique<CWhenShown>(CWhenShown::ActiveModal, [qsButton, pqsSkipped](QWidget* pModal) {
        if (pqsSkipped) {
            // Read before the click, because the click may close the dialog and hide its label.
            const QLabel* pLabel = pModal->findChild<QLabel*>(QStringLiteral("label_skipped"));
            *pqsSkipped = pLabel && pLabel->isVisible() ? pLabel->text() : QString();
        }
        QTest::mouseClick(pModal->findChild<QPushButton*>(qsButton), Qt::LeftButton);
    });
}

// Every message logged while it lives, of every category and level; warnings still reach
// the handler before it.
class CAllMessages
{
public:
    struct Message
    {
        QtMsgType type;
        QString qsCategory;
        QString qsText;
    };

    // Qt takes a plain function as message handler, with no object to go with it, so the list and
    // the previous handler are static. Two objects alive at once would mix their messages and lose
    // the first handler.
    CAllMessages() { s_previous = qInstallMessageHandler(Collect); }
    // The old handler goes back first, so no message is collected into a list being cleared.
    // Clearing lets the next object start empty.
    ~CAllMessages()
    {
        qInstallMessageHandler(s_previous);
        s_messages.clear();
    }
    // Refers to the live static list, so the messages have to be looked at before the object goes.
    const QVector<Message>& Messages() const { return s_messages; }

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& qsText)
    {
        // The category is copied into a string of its own because the context is only lent for the
        // duration of the call.
        s_messages.append({type, QString::fromLatin1(context.category), qsText});
        // Debug messages are kept but not passed on, so a run with every debug line switched on
        // does not flood the test output.
        if (type != QtDebugMsg && s_previous)
            s_previous(type, context, qsText);
    }

    static QtMessageHandler s_previous;
    static QVector<Message> s_messages;
};
QtMessageHandler CAllMessages::s_previous = nullptr;
QVector<CAllMessages::Message> CAllMessages::s_messages;

// The leading line break belongs to the text: the tests compare whole messages, so it has to match
// exactly.
const QString kCreated = QStringLiteral("\nThe configure profile has been created successfully.");

// A result message naming the profile written: the sentence, then its path on a line.
QString WithFile(const QString& qsResult, const QString& qsFile)
{
    // For "/tmp/t/first.mobileconfig" the result ends in an empty line followed by that path.
    // absoluteFilePath does not resolve links, so the path stays the one the test chose.
    return qsResult + QStringLiteral("\n\n") + QDir::toNativeSeparators(QFileInfo(qsFile).absoluteFilePath());
}
// Compared without WithFile, since a save that fails has no file to name.
const QString kFailed = QStringLiteral("\nFailed to create configure profile. Please try again.");

} // namespace

// QtTest runs the slots in the order declared. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once for each row, with init() before each of them.
class tst_saveprofile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noQuestionWithoutInstalledProfile();
    void installedIdentifierEqualsModel();
    void installedIdentifierDiffers_data();
    void installedIdentifierDiffers();
    void signing_data();
    void signing();
    void importAndRetrieve();
    void logsCarryNoSettings_data();
    void logsCarryNoSettings();
    void retrieveSaysWhy_data();
    void retrieveSaysWhy();
    void missingToolIsNamed();
    void resultShowsFile_data();
    void resultShowsFile();
    void brokenProfileWarns_data();
    void brokenProfileWarns();
    void statusLineNamesProfile();
    void outputThatIsNoFileRefused();

private:
    // Replacing the folder in init() deletes the one before it with its files, so a test can use
    // fixed file names without meeting those of an earlier test.
    QScopedPointer<QTemporaryDir> m_pDir;
};

void tst_saveprofile::initTestCase()
{
    // Registers the compiled-in resources explicitly, which is needed when they are linked in from
    // a static library.
    Q_INIT_RESOURCE(customizationtool);
    QStandardPaths::setTestModeEnabled(true);
    // Without the variable, dataFolder would give "/orvex-customization-tool/profiles" at the root
    // of the file system, and init() removes that folder with all it holds. A failure here keeps
    // the tests from running.
    QVERIFY(!qgetenv("XDG_DATA_HOME").isEmpty());
}

void tst_saveprofile::init()
{
    m_pDir.reset(new QTemporaryDir());
    // An installed profile can make a save ask about its identifier, and an identity can make it
    // open the signing dialog, so leftovers of either would change which messages the next test
    // sees. Removing a folder that is not there does no harm.
    QDir(dataFolder(QStringLiteral("profiles"))).removeRecursively();
    QDir(dataFolder(QStringLiteral("identities"))).removeRecursively();
    // Assigns to the existing object, so the window class's pointer stays the same while edits
    // made by the previous test are dropped.
    model() = EditorXmlData();
    // A test that stops at a failed check can leave answers or messages behind, and these would be
    // taken for those of the next test.
    CPrompts::ClearTestState();
}

// With nothing installed no question is asked, and a second save reuses the identity.
void tst_saveprofile::noQuestionWithoutInstalledProfile()
{
    ProfileWindow w;
    const QString qsFirst = m_pDir->filePath(QStringLiteral("first.mobileconfig"));
    CPrompts::SetNextFileName(qsFirst);
    // Meant for the result message, the only one expected. Here 0 just closes it, while 1 asks to
    // show the file, as resultShowsFile does.
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Information);
    QCOMPARE(messages.first().qsText, WithFile(kCreated, qsFirst));
    const auto first = profileIdentity(qsFirst);
    // The model is read after the save, so it must hold the same identifier that went into the
    // file. The identifier also has to end in a dot and the UUID, as "same.6666..." does in the
    // next test.
    QCOMPARE(first.first, model().m_profileInfo.m_qsIdentifier);
    QVERIFY(first.first.endsWith(QStringLiteral(".") + first.second));

    const QString qsSecond = m_pDir->filePath(QStringLiteral("second.mobileconfig"));
    CPrompts::SetNextFileName(qsSecond);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    QCOMPARE(CPrompts::TakeMessages().size(), 1);
    // Compares identifier and UUID together: a save that made up a new UUID each time would fail
    // here.
    QCOMPARE(profileIdentity(qsSecond), first);

    // A cancelled save dialog writes and shows nothing.
    CPrompts::SetNextFileName(QString());
    // No answer is queued, since no message may come up.
    w.window.On_SaveProfile();
    QVERIFY(CPrompts::TakeMessages().isEmpty());
}

// The installed profile carries the model's identifier: nothing to ask, one message,
// and that identifier in the file.
void tst_saveprofile::installedIdentifierEqualsModel()
{
    const QString qsUUID = QStringLiteral("66666666-7777-8888-9999-AAAAAAAAAAAA");
    const QString qsIdentifier = QStringLiteral("same.") + qsUUID;
    QVERIFY(installProfile(qsIdentifier, qsUUID));
    ProfileWindow w;
    // Both halves are set to the installed identity, so the save finds nothing that differs.
    model().m_profileInfo.m_qsIdentifier = qsIdentifier;
    model().m_profileInfo.m_qsUUID = qsUUID;

    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();

    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    // A count of one shows that the question about differing identifiers was not asked; with it
    // there would be two, as in installedIdentifierDiffers.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().qsText, WithFile(kCreated, qsPath));
    QCOMPARE(profileIdentity(qsPath), qMakePair(qsIdentifier, qsUUID));
}

void tst_saveprofile::installedIdentifierDiffers_data()
{
    // The answer to the question about the two identifiers: 0 keeps the installed identity, 1
    // makes a new one, and -1 stands for closing the question, which gives up the save.
    QTest::addColumn<int>("answer");
    QTest::newRow("Keep System") << 0;
    QTest::newRow("Use Current") << 1;
    QTest::newRow("closed") << -1;
}

void tst_saveprofile::installedIdentifierDiffers()
{
    QFETCH(int, answer);

    const QString qsInstalledUUID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const QString qsInstalled = QStringLiteral("installed.") + qsInstalledUUID;
    QVERIFY(installProfile(qsInstalled, qsInstalledUUID));
    ProfileWindow w;
    model().m_profileInfo.m_qsIdentifier = QStringLiteral("model.B");
    model().m_profileInfo.m_qsUUID = QStringLiteral("B");

    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    // Answers are used in the order queued: the first goes to the question, the second to the
    // message that follows it, be that success or failure.
    CPrompts::SetNextAnswer(answer);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();

    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY(messages.first().qsText.contains(
        QStringLiteral("The current profile identifier doesn't match the one in your system configuration.")));
    // Closing the question must leave no file behind, and the second message then reports the
    // failure.
    if (answer < 0) {
        QCOMPARE(messages.last().qsText, kFailed);
        QVERIFY(!QFileInfo::exists(qsPath));
        return;
    }
    QCOMPARE(messages.last().qsText, WithFile(kCreated, qsPath));
    const auto written = profileIdentity(qsPath);
    if (answer == 0) {
        QCOMPARE(written.first, qsInstalled);
        QCOMPARE(written.second, qsInstalledUUID);
    } else {
        // The new identifier is neither the installed one nor the model's old one. The check of
        // the ending would not show this alone, since the old "model.B" also ends in its UUID "B".
        QVERIFY(written.first != qsInstalled);
        QVERIFY(written.first != QStringLiteral("model.B"));
        QVERIFY(written.first.endsWith(written.second));
    }
}

void tst_saveprofile::signing_data()
{
    QTest::addColumn<QString>("button");
    // Holds the sentences without the path, which signing() adds with WithFile. An empty list
    // means that the save shows no message after the dialog.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("signedFile");
    QTest::addColumn<bool>("keyOpenToOthers");
    QTest::addColumn<QString>("skipped");

    // Declining to sign gives no result message, yet the profile is still written, without a
    // signature.
    QTest::newRow("declined") << "btnDontSign" << QStringList() << false << false << QString();
    QTest::newRow("signed") << "btnSign" << QStringList({"\nFile signed successfully!"}) << true << false << QString();
    // The dialog opens to say why the only identity is not offered.
    QTest::newRow("only identity refused")
        << "btnDontSign" << QStringList() << false << true
        << "1 identity is not offered: signer.key: open to others (mode 0644, needs 0600).";
}

void tst_saveprofile::signing()
{
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(bool, signedFile);
    QFETCH(bool, keyOpenToOthers);
    QFETCH(QString, skipped);

    const QString qsIdentities = dataFolder(QStringLiteral("identities"));
    QVERIFY(QDir().mkpath(qsIdentities));
    QString qsCert;
    QString qsKey;
    if (!MakeSigningIdentity(qsIdentities, &qsCert, &qsKey))
        QSKIP("openssl cannot make a test identity");
    // Owner read and write make mode 0600. Adding read for group and others below gives 0644, the
    // mode that the third row's text names.
    QFile::Permissions keyPermissions = QFile::ReadOwner | QFile::WriteOwner;
    if (keyOpenToOthers)
        keyPermissions |= QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(qsKey, keyPermissions));
    QVERIFY(QFile::setPermissions(qsCert, QFile::ReadOwner | QFile::WriteOwner));
    // Checks the setup before the window is used: the identity list must be empty exactly when the
    // key is open to others. A failure here points at the identity and not at the dialog.
    QCOMPARE(CProfileGenerator::GetSignIDs().isEmpty(), keyOpenToOthers);

    ProfileWindow w;
    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    // An answer is queued only for the row that expects a message.
    if (!messages.isEmpty())
        CPrompts::SetNextAnswer(0);
    // Stays in place if no dialog opens. It equals none of the rows' texts, so a missing dialog
    // fails the comparison below instead of passing as a hidden line.
    QString shownSkipped = QStringLiteral("dialog not shown");
    // Has to exist before the save starts, because the modal dialog holds up On_SaveProfile until
    // a button is pressed.
    const auto press = pressInNextDialog(button, &shownSkipped);
    w.window.On_SaveProfile();

    QStringList shown;
    for (const CPrompts::Message& message : CPrompts::TakeMessages())
        shown << message.qsText;
    QStringList expected;
    for (const QString& qsMessage : qAsConst(messages))
        expected << WithFile(qsMessage, qsPath);
    QCOMPARE(shown, expected);
    QCOMPARE(shownSkipped, skipped);
    // Holds for all rows: a declined or impossible signature still leaves a profile with content.
    QVERIFY(QFileInfo(qsPath).size() > 0);
    QCOMPARE(CProfileGenerator::CheckProfileSign(qsPath), signedFile);
}

// A written profile imports back into the pages, from a file and as the installed one.
void tst_saveprofile::importAndRetrieve()
{
    ProfileWindow w;
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    QVERIFY(pStartPage->isChecked());
    // The box starts ticked, so only an unticked state in the saved profile can show later that
    // the import did something.
    pStartPage->setChecked(false);
    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    // Drops the result message of the save, so the count further down covers the failed retrieve
    // alone.
    CPrompts::TakeMessages();

    // Puts the page back to the opposite of what the file holds; the import itself has to untick
    // it again.
    pStartPage->setChecked(true);
    QVERIFY(w.window.on_profileload(qsPath));
    QVERIFY(!pStartPage->isChecked());

    // Retrieve with nothing installed warns.
    pStartPage->setChecked(true);
    CPrompts::SetNextAnswer(0);
    // An empty path asks for the installed profile instead of a file.
    QVERIFY(!w.window.on_profileload(QString()));
    const QVector<CPrompts::Message> warning = CPrompts::TakeMessages();
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().icon, QMessageBox::Warning);
    QCOMPARE(warning.first().qsText,
             QStringLiteral("\nNo configuration profiles found, please try another option to continue."));
    QVERIFY(pStartPage->isChecked());

    // Installed, it is retrieved.
    QVERIFY(QDir().mkpath(dataFolder(QStringLiteral("profiles"))));
    // QFile::copy does not overwrite and fails if the target exists; init() has emptied the
    // folder, so the name is free.
    QVERIFY(QFile::copy(qsPath, dataFolder(QStringLiteral("profiles/mine.mobileconfig"))));
    QVERIFY(w.window.on_profileload(QString()));
    QVERIFY(!pStartPage->isChecked());
}

void tst_saveprofile::logsCarryNoSettings_data()
{
    QTest::addColumn<QString>("qsRules");
    QTest::newRow("nothing asked for") << QString();
    QTest::newRow("every debug line asked for") << QStringLiteral("*.debug=true");
}

// Retrieve lists every installed profile, another product's too; the save and the import
// from a file read and write the settings. The log tells none of their values, whatever
// it is asked to show, and shows no debug line unless asked.
void tst_saveprofile::logsCarryNoSettings()
{
    QFETCH(QString, qsRules);
    // Two distinct texts that would not turn up in a log by chance: one lies only in the foreign
    // profile, the other only in the editor's settings, so the search covers both sources.
    const QString qsForeignSecret = QStringLiteral("enrol-7c1e5d0b9a2f");
    // Starts with "@" because the page leaves out login domains without it and warns about them,
    // as a row of retrieveSaysWhy shows. Such a warning would upset the message count at the end.
    const QString qsSettingSecret = QStringLiteral("@inner-4b8e2a61.example");
    QVERIFY(QDir().mkpath(dataFolder(QStringLiteral("profiles"))));
    const QVariantMap foreignPayload{{"PayloadIdentifier", "com.example.enrolment"},
                                     {"PayloadType", "com.example.enrolment"},
                                     {"PayloadUUID", "0D5B4A8E-1111-2222-3333-444455556666"},
                                     {"PayloadVersion", 1LL},
                                     {"EnrollmentSecret", qsForeignSecret}};
    const QVariantMap foreign{{"PayloadIdentifier", "com.example.enrolment.profile"},
                              {"PayloadType", "Configuration"},
                              {"PayloadUUID", "7E3C2B1A-1111-2222-3333-444455556666"},
                              {"PayloadVersion", 1LL},
                              {"PayloadDisplayName", "Enrolment"},
                              {"PayloadContent", QVariantList{foreignPayload}}};
    QVERIFY(WriteAll(dataFolder(QStringLiteral("profiles/a-foreign.mobileconfig")), CPropertyList::Serialize(foreign)));
    EditorXmlData installed;
    installed.m_qsLoginDomainMode = QStringLiteral("1");
    installed.m_qsLoginDomainList = qsSettingSecret;
    // The same text also goes into the description, so the profile's own details are covered as
    // well as a setting.
    installed.m_profileInfo.m_qsDescription = qsSettingSecret;
    QVERIFY(CProfileGenerator::CreateProfile(installed, dataFolder(QStringLiteral("profiles/b-editor.mobileconfig")),
                                             true));

    ProfileWindow w;
    const QString qsSaved = m_pDir->filePath(QStringLiteral("saved.mobileconfig"));
    // The rules hold for the whole process, so they are reset once the log has been checked.
    QLoggingCategory::setFilterRules(qsRules);
    {
        // Lives only in this block, which covers the retrieve, the save and the import from a
        // file, and gives the old handler back at its end.
        const CAllMessages log;
        QVERIFY(w.window.on_profileload(QString()));
        CPrompts::SetNextFileName(qsSaved);
        CPrompts::SetNextAnswer(0);
        w.window.On_SaveProfile();
        QVERIFY(w.window.on_profileload(qsSaved));

        bool bDebugSeen = false;
        for (const CAllMessages::Message& message : log.Messages()) {
            // The prefix counts the tool's own categories only, since "*.debug=true" also switches
            // on debug lines of Qt itself.
            bDebugSeen = bDebugSeen || (message.type == QtDebugMsg && message.qsCategory.startsWith("orvex."));
            QVERIFY2(!message.qsText.contains(qsForeignSecret) && !message.qsText.contains(qsSettingSecret),
                     qPrintable(message.qsText));
        }
        // With the rules on, at least one debug line must have been seen, so the search above
        // cannot pass merely because nothing was logged. Without rules there must be none.
        QCOMPARE(bDebugSeen, !qsRules.isEmpty());
    }
    QLoggingCategory::setFilterRules(QString());
    // The settings went through: the saved profile carries them.
    QVERIFY(ReadAll(qsSaved).contains(qsSettingSecret.toUtf8()));
    // The one message is the result of the save; neither import may add a warning.
    QCOMPARE(CPrompts::TakeMessages().size(), 1);
}

void tst_saveprofile::retrieveSaysWhy_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("imported");
    // The start of the warning's text after its line break; empty for none.
    QTest::addColumn<QString>("warning");

    const QString qsNone = QStringLiteral("No configuration profiles found, please try another option to continue.");
    const QString qsUnreadable = QStringLiteral("The installed configuration profiles could not be read: ");
    // Builds a script body that prints a recorded listing in place of the real program. The quotes
    // keep a path with spaces in one piece, and exec makes the exit status that of cat.
    const auto Fixture = [](const char* pszName) {
        return QStringLiteral("exec cat '%1'").arg(QFINDTESTDATA(QStringLiteral("../fixtures/macos/") + pszName));
    };
    // Imported; its login domains lack the "@", so the page leaves them out and says so.
    QTest::newRow("device profile after an empty line")
        << Fixture("profiles-show-leading-empty-line.xml") << true
        << QStringLiteral("These imported login domains are not valid and were left out; they will not be saved: "
                          "example.com, Zoë.example. ");
    QTest::newRow("nothing installed, with a line of text after it")
        << Fixture("profiles-show-empty-leading-empty-line.xml") << false << qsNone;
    // Renames the editor's identifier throughout a valid listing, so it still parses but holds
    // nothing for this edition. The outcome must be the "none found" text and not the "could not
    // be read" one.
    QTest::newRow("only another application's profile")
        << QStringLiteral("sed 's/com.orvex-software.Orvex.PDF.Editor/com.example.other/g' '%1'")
               .arg(QFINDTESTDATA("../fixtures/macos/profiles-show-computerlevel.xml"))
        << false << qsNone;
    // The script ends with status 0, so only the content can be at fault. The expected text stops
    // where the parser's own wording begins.
    QTest::newRow("listing that is no property list")
        << QStringLiteral("echo 'garbage'") << false
        << qsUnreadable + "the listing of the program profiles is not a property list (line 1, column 1: ";
    // Writes to both outputs before failing: the warning has to quote the error output, and the
    // exit status counts before the unfinished "<plist>" on standard output.
    QTest::newRow("profiles fails")
        << QStringLiteral("echo 'profiles: Device Management is not available' >&2; echo '<plist>'; exit 1") << false
        << qsUnreadable + "the program profiles ended with exit status 1: profiles: Device Management is not available";
    // $$ is the shell's own process number, so the script ends by a signal and not with an exit
    // status. Only the general start of the warning is checked.
    QTest::newRow("profiles crashes") << QStringLiteral("kill -SEGV $$") << false << qsUnreadable;
}

// Retrieve says that the installed profiles could not be read, and why, apart from
// finding none for the edition; Apple's listing shapes are read.
void tst_saveprofile::retrieveSaysWhy()
{
    QFETCH(QString, script);
    QFETCH(bool, imported);
    QFETCH(QString, warning);

    const QString qsStub = WriteScript(m_pDir->filePath(QStringLiteral("profiles")), script);
    QVERIFY(!qsStub.isEmpty());
    // Has to live until on_profileload has run the stub, so it stands at function level.
    const ScopedEnv tool("ORVEX_TOOL_PROFILES", QFile::encodeName(qsStub));
    ProfileWindow w;
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    QVERIFY(pStartPage->isChecked());
    // One answer suits every row, since the successful import also shows a warning, the one about
    // the login domains it left out.
    CPrompts::SetNextAnswer(0);

    QCOMPARE(w.window.on_profileload(QString()), imported);
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    if (imported) {
        QVERIFY(!pStartPage->isChecked());
        // An import also takes over the identity of the profile, here the one recorded in the
        // fixture.
        QCOMPARE(model().m_profileInfo.m_qsIdentifier, QStringLiteral("mac-mini.6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F"));
    } else {
        QVERIFY(pStartPage->isChecked());
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    // Compares only the start, because several rows leave out the end of the text, such as the
    // parser's details.
    QVERIFY2(messages.first().qsText.startsWith(QLatin1Char('\n') + warning), qPrintable(messages.first().qsText));
    // The text for a listing without a profile of the edition is the one the window always had.
    if (warning.startsWith(QLatin1String("No configuration")))
        QCOMPARE(messages.first().qsText, QLatin1Char('\n') + warning);
}

// A program that Retrieve or signing needs and that is not in place is named in one
// warning; a profile saved without security is kept unsigned.
void tst_saveprofile::missingToolIsNamed()
{
    ProfileWindow w;
    // The folder is not created either, so nothing can be found at this path.
    const QString qsMissing = m_pDir->filePath(QStringLiteral("no such folder/tool"));
    // Taking the messages empties the record, so each call judges only what came since the one
    // before. The text must hold the sentence, the program's name in quotes and the path that was
    // tried.
    const auto warnsOf = [&](const QString& qsProgram, const QString& qsSentence) {
        const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
        return messages.size() == 1 && messages.first().icon == QMessageBox::Warning &&
               messages.first().qsText.contains(qsSentence) &&
               messages.first().qsText.contains(QLatin1Char('"') + qsProgram + QLatin1Char('"')) &&
               messages.first().qsText.contains(qsMissing);
    };

    {
        // Limited to this block, so that the save further down is tested with security as the only
        // program set to a missing path.
        const ScopedEnv profiles("ORVEX_TOOL_PROFILES", QFile::encodeName(qsMissing));
        CPrompts::SetNextAnswer(0);
        QVERIFY(!w.window.on_profileload(QString()));
        QVERIFY(warnsOf(QStringLiteral("profiles"), QStringLiteral("that this tool needs is missing")));
    }

    const ScopedEnv security("ORVEX_TOOL_SECURITY", QFile::encodeName(qsMissing));
    const QString qsPath = m_pDir->filePath(QStringLiteral("unsigned.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    QVERIFY(warnsOf(QStringLiteral("security"),
                    QStringLiteral("The configure profile has been created, but it cannot be signed. The program")));
    // The warning must not cost the user the file: it is there and carries the model's identity.
    QCOMPARE(profileIdentity(qsPath).first, model().m_profileInfo.m_qsIdentifier);
}

void tst_saveprofile::resultShowsFile_data()
{
    // With realBox the button of a real message box is pressed; otherwise CPrompts answers in its
    // place. openerThere chooses between a helper that records its arguments and a path where
    // nothing is.
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<bool>("openerThere");

    QTest::newRow("Show in Folder pressed in the message") << true << true;
    QTest::newRow("show answered") << false << true;
    QTest::newRow("no program to show it") << false << false;
}

// The result message names the written profile and offers to show it: the opener gets
// the platform's arguments for it; without an opener a warning says why.
void tst_saveprofile::resultShowsFile()
{
    QFETCH(bool, realBox);
    QFETCH(bool, openerThere);

    const QString qsRecord = m_pDir->filePath(QStringLiteral("opener-args"));
    const QString qsMissing = m_pDir->filePath(QStringLiteral("no such folder/xdg-open"));
    const ScopedEnv opener("ORVEX_TOOL_OPEN",
                           QFile::encodeName(openerThere ? TestHelperPath(QStringLiteral("record_args")) : qsMissing));
    const ScopedEnv record("ORVEX_RECORD_FILE", QFile::encodeName(qsRecord));
    ProfileWindow w;
    const QString qsPath = m_pDir->filePath(QStringLiteral("shown.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    QString qsShown;
    QString qsButton;
    // Declared outside the branch, because the finder has to be alive while On_SaveProfile runs.
    std::unique_ptr<CWhenShown> press;
    if (realBox) {
        // No answer is queued in this branch, so the box really opens. The lambda fills qsShown
        // and qsButton by reference; both are declared before the finder and so outlive it.
        press = std::make_unique<CWhenShown>(CWhenShown::ModalOfType<QMessageBox>(), [&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            qsShown = pBox->text();
            auto* pShow = pBox->findChild<QPushButton*>(QStringLiteral("btnShowFile"));
            qsButton = pShow ? pShow->text() : QString();
            // If the button is missing the box is closed all the same, so the test fails at the
            // label comparison below instead of waiting in the open box.
            if (pShow)
                QTest::mouseClick(pShow, Qt::LeftButton);
            else
                pBox->reject();
        });
    } else {
        // 1 asks to show the file and 0 closes the warning that follows when the opener is
        // missing. With an opener the second answer stays unused until init() clears it.
        CPrompts::SetNextAnswer(1);
        CPrompts::SetNextAnswer(0);
    }
    w.window.On_SaveProfile();

    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    // The second message is the warning about the missing opener; the result message comes first
    // in both cases.
    QCOMPARE(messages.size(), openerThere ? 1 : 2);
    QCOMPARE(messages.first().qsText, WithFile(kCreated, qsPath));
    if (realBox) {
        QVERIFY(press->Done());
        QCOMPARE(qsShown, messages.first().qsText);
        QCOMPARE(qsButton, RevealInFileManagerLabel());
    }
    if (!openerThere) {
        QCOMPARE(messages.last().icon, QMessageBox::Warning);
        QCOMPARE(messages.last().qsText,
                 QStringLiteral("\nThe file cannot be shown in the file manager: the program %1 is missing or cannot "
                                "be run")
                     .arg(ToolName(Tool::Opener)));
        return;
    }
    // The opener runs on its own; its record comes within a bounded time.
    QTRY_COMPARE_WITH_TIMEOUT(ReadRecordedArgs(qsRecord), RevealCommandArguments(qsPath), 10000);
    QVERIFY(RevealCommandArguments(qsPath).last().startsWith(m_pDir->path()));
}

void tst_saveprofile::brokenProfileWarns_data()
{
    // Tells brokenProfileWarns how to build the file; the kinds not handled by a branch of their
    // own start from a valid profile.
    QTest::addColumn<QString>("kind");
    // The start of the warning after its line break.
    QTest::addColumn<QString>("warning");

    const QString qsRefused =
        QStringLiteral("\"broken.mobileconfig\" is not a configuration profile of Orvex PDF Editor: ");
    QTest::newRow("not a property list") << "text" << qsRefused + "line 1, column 1: ";
    // Only "line " is expected, since the place where the text breaks off depends on the length of
    // the generated profile.
    QTest::newRow("cut short") << "cut" << qsRefused + "line ";
    QTest::newRow("empty file") << "empty" << qsRefused + "the file is empty";
    QTest::newRow("the other edition's") << "reader" << qsRefused + "it is a profile of Orvex PDF Reader";
    QTest::newRow("another application's") << "other" << qsRefused + "it holds no settings of Orvex PDF Editor";
    QTest::newRow("no dictionary") << "array" << qsRefused + "the property list holds no dictionary";
    // In words; the codes of the signature check are in the log only.
    QTest::newRow("signed, one byte changed")
        << "tampered"
        << "The signature of \"broken.mobileconfig\" does not verify: the profile may have been changed since it "
           "was signed. It is not imported.";
}

// A profile file that cannot be imported gets one warning naming it and the reason;
// the pages stay as they were.
void tst_saveprofile::brokenProfileWarns()
{
    QFETCH(QString, kind);
    QFETCH(QString, warning);

    const QString qsPath = m_pDir->filePath(QStringLiteral("broken.mobileconfig"));
    EditorXmlData data;
    if (kind == QLatin1String("text")) {
        QVERIFY(WriteAll(qsPath, "just text\n"));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(WriteAll(qsPath, QByteArray()));
    } else if (kind == QLatin1String("tampered")) {
        QString qsCert;
        QString qsKey;
        if (!MakeSigningIdentity(m_pDir->path(), &qsCert, &qsKey))
            QSKIP("openssl cannot make a test identity");
        const QString qsUnsigned = m_pDir->filePath(QStringLiteral("unsigned.mobileconfig"));
        // Puts a known text into the profile, so that a byte inside the signed content can be
        // found and changed below.
        data.m_qsLoginDomainList = QStringLiteral("@example.com");
        QVERIFY(CProfileGenerator::CreateProfile(data, qsUnsigned, true));
        QVERIFY(SignWithOpenSsl(qsUnsigned, qsPath, qsCert, qsKey));
        QByteArray baSigned = ReadAll(qsPath);
        // The signed file holds the profile text in readable form, so the domain can be searched
        // for directly.
        const int nPos = baSigned.indexOf("example.com");
        QVERIFY(nPos > 0);
        // "@example.com" becomes "@Example.com". The length stays the same, so the file's
        // structure remains intact and only the signature no longer matches.
        baSigned[nPos] = 'E';
        QVERIFY(WriteAll(qsPath, baSigned));
    } else if (kind == QLatin1String("array")) {
        // A well-formed property list whose top level is an array, so parsing succeeds and the
        // refusal has to come from the check after it.
        QVERIFY(WriteAll(qsPath, CPropertyList::Serialize(QVariantList{QStringLiteral("x")})));
    } else {
        // Covers the cut, reader and other kinds. Passing false for "reader" already gives the
        // wrong edition, so that file is written back unchanged, while the other two are altered
        // below.
        QVERIFY(CProfileGenerator::CreateProfile(data, qsPath, kind != QLatin1String("reader")));
        QByteArray baProfile = ReadAll(qsPath);
        if (kind == QLatin1String("cut"))
            baProfile.truncate(baProfile.size() / 2);
        else if (kind == QLatin1String("other"))
            baProfile.replace("com.orvex-software.Orvex.PDF.Editor", "com.example.Other");
        QVERIFY(WriteAll(qsPath, baProfile));
    }

    ProfileWindow w;
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    // A new window starts with the box ticked, so an import that reset the page before failing
    // would be noticed.
    pStartPage->setChecked(false);
    CPrompts::SetNextAnswer(0);
    QVERIFY(!w.window.on_profileload(qsPath));
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY2(messages.first().qsText.startsWith(QLatin1Char('\n') + warning), qPrintable(messages.first().qsText));
    // OpenSSL's error texts begin with "error:" and a code, so this catches one that gets into the
    // message for the tampered file.
    QVERIFY2(!messages.first().qsText.contains(QLatin1String("error:")), qPrintable(messages.first().qsText));
    QVERIFY(!pStartPage->isChecked());
}

// The status line names the edition and mode and, once a profile is imported, its
// identifier; each import updates it, and a failed one leaves it.
void tst_saveprofile::statusLineNamesProfile()
{
    ProfileWindow w;
    // Looks the label up on each call, so every check reads the text shown at that moment.
    const auto status = [&w]() { return w.window.findChild<QLabel*>(QStringLiteral("label_status"))->text(); };
    QCOMPARE(status(), QStringLiteral("Orvex PDF Editor  \u00B7  profile mode  \u00B7  no profile imported"));

    // Two imports in the same window, with identifiers that differ and the same UUID: the second
    // must replace the first in the line, not be added to it.
    for (const QString& qsIdentifier : {QStringLiteral("com.example.first"), QStringLiteral("com.example.second")}) {
        EditorXmlData data;
        data.m_profileInfo.m_qsIdentifier = qsIdentifier;
        data.m_profileInfo.m_qsUUID = QStringLiteral("0F3B2C2E-4D8B-4E61-9C4B-1A2B3C4D5E6F");
        const QString qsPath = m_pDir->filePath(qsIdentifier + QStringLiteral(".mobileconfig"));
        QVERIFY(CProfileGenerator::CreateProfile(data, qsPath, true));
        QVERIFY(w.window.on_profileload(qsPath));
        QCOMPARE(status(), QStringLiteral("Orvex PDF Editor  \u00B7  profile mode  \u00B7  profile ") + qsIdentifier);
    }
    const QString qsBroken = m_pDir->filePath(QStringLiteral("broken.mobileconfig"));
    QVERIFY(WriteAll(qsBroken, "not a profile"));
    // Only the failed import needs an answer, for its warning; the successful ones above have none
    // queued.
    CPrompts::SetNextAnswer(0);
    QVERIFY(!w.window.on_profileload(qsBroken));
    QVERIFY(status().endsWith(QStringLiteral("profile com.example.second")));
}

// A profile is not saved through a link, even to a regular file: the save says so and
// writes nothing.
void tst_saveprofile::outputThatIsNoFileRefused()
{
    const QString qsKept = m_pDir->filePath(QStringLiteral("kept.mobileconfig"));
    // The link points at an existing regular file, so a save that followed it would overwrite the
    // content of kept.mobileconfig.
    const QString qsLink = m_pDir->filePath(QStringLiteral("Orvex PDF Editor.mobileconfig"));
    QVERIFY(WriteAll(qsKept, "kept"));
    QVERIFY(QFile::link(qsKept, qsLink));
    ProfileWindow w;
    CPrompts::SetNextFileName(qsLink);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    // The message names the link that was chosen and not the file it points to.
    QCOMPARE(messages.first().qsText,
             QStringLiteral("\nNothing was saved: %1 is a symbolic link; refusing to replace it.").arg(qsLink));
    // Both ends are checked: the target keeps its content, and the link has not been replaced by a
    // regular file.
    QCOMPARE(ReadAll(qsKept), QByteArray("kept"));
    QVERIFY(QFileInfo(qsLink).isSymLink());
}

// Supplies main() with the application object that widgets need before the first window is made.
// The moc output is included after it because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(tst_saveprofile)
#include "tst_saveprofile.moc"
