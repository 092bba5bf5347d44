#include "app/DlgCustomizationTool_v2.h"
#include "app/prompts/CPrompts.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "platform/CPropertyList.h"
#include "profile/CProfileGenerator.h"
#include "settings/CHandler_Plugins.h"
#include "settings/EditorXmlData.h"
#include "ProfileTestHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

EditorXmlData& model()
{
    return *DlgCustomizationTool_v2::m_pEditorXmlData;
}

QString dataFolder(const QString& qsName)
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/orvex-customization-tool/") + qsName;
}

// Top-level identity of a written profile file.
QPair<QString, QString> profileIdentity(const QString& qsPath)
{
    QString qsError;
    const QVariantMap profile = CPropertyList::Parse(ReadFile(qsPath), &qsError).toMap();
    return {profile.value(QStringLiteral("PayloadIdentifier")).toString(),
            profile.value(QStringLiteral("PayloadUUID")).toString()};
}

// Installs a profile of the editor with the given identity for this user.
bool installProfile(const QString& qsIdentifier, const QString& qsUUID)
{
    EditorXmlData data;
    data.m_profileInfo.m_qsIdentifier = qsIdentifier;
    data.m_profileInfo.m_qsUUID = qsUUID;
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

    DlgCustomizationTool_v2 window;
};

// Presses the named button of the dialog that is about to open modally.
void pressInNextDialog(const QString& qsButton)
{
    QTimer::singleShot(0, [qsButton]() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal) {
            pressInNextDialog(qsButton);
            return;
        }
        QTest::mouseClick(pModal->findChild<QPushButton*>(qsButton), Qt::LeftButton);
    });
}

const QString kCreated = QStringLiteral("\nThe configure profile has been created successfully.");
const QString kFailed = QStringLiteral("\nFailed to create configure profile. Please try again.");

} // namespace

class tst_saveprofile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noQuestionWithoutInstalledProfile();
    void installedIdentifierDiffers_data();
    void installedIdentifierDiffers();
    void signing_data();
    void signing();
    void importAndRetrieve();

private:
    QScopedPointer<QTemporaryDir> m_pDir;
};

void tst_saveprofile::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(!qgetenv("XDG_DATA_HOME").isEmpty());
}

void tst_saveprofile::init()
{
    m_pDir.reset(new QTemporaryDir());
    QDir(dataFolder(QStringLiteral("profiles"))).removeRecursively();
    QDir(dataFolder(QStringLiteral("identities"))).removeRecursively();
    model() = EditorXmlData();
    CPrompts::ClearTestState();
}

// With nothing installed no question is asked, and a second save reuses the identity.
void tst_saveprofile::noQuestionWithoutInstalledProfile()
{
    ProfileWindow w;
    const QString qsFirst = m_pDir->filePath(QStringLiteral("first.mobileconfig"));
    CPrompts::SetNextFileName(qsFirst);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, QMessageBox::Information);
    QCOMPARE(messages.first().qsText, kCreated);
    const auto first = profileIdentity(qsFirst);
    QCOMPARE(first.first, model().m_profileInfo.m_qsIdentifier);
    QVERIFY(first.first.endsWith(QStringLiteral(".") + first.second));

    const QString qsSecond = m_pDir->filePath(QStringLiteral("second.mobileconfig"));
    CPrompts::SetNextFileName(qsSecond);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    QCOMPARE(CPrompts::TakeMessages().size(), 1);
    QCOMPARE(profileIdentity(qsSecond), first);

    // A cancelled save dialog writes and shows nothing.
    CPrompts::SetNextFileName(QString());
    w.window.On_SaveProfile();
    QVERIFY(CPrompts::TakeMessages().isEmpty());
}

void tst_saveprofile::installedIdentifierDiffers_data()
{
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
    CPrompts::SetNextAnswer(answer);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();

    const QVector<CPrompts::Message> messages = CPrompts::TakeMessages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first().icon, QMessageBox::Warning);
    QVERIFY(messages.first().qsText.contains(
        QStringLiteral("The current profile identifier doesn't match the one in your system configuration.")));
    if (answer < 0) {
        QCOMPARE(messages.last().qsText, kFailed);
        QVERIFY(!QFileInfo::exists(qsPath));
        return;
    }
    QCOMPARE(messages.last().qsText, kCreated);
    const auto written = profileIdentity(qsPath);
    if (answer == 0) {
        QCOMPARE(written.first, qsInstalled);
        QCOMPARE(written.second, qsInstalledUUID);
    } else {
        QVERIFY(written.first != qsInstalled);
        QVERIFY(written.first != QStringLiteral("model.B"));
        QVERIFY(written.first.endsWith(written.second));
    }
}

void tst_saveprofile::signing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("signedFile");

    QTest::newRow("declined") << "btnDontSign" << QStringList() << false;
    QTest::newRow("signed") << "btnSign" << QStringList({"\nFile signed successfully!"}) << true;
}

void tst_saveprofile::signing()
{
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(bool, signedFile);

    const QString qsIdentities = dataFolder(QStringLiteral("identities"));
    QVERIFY(QDir().mkpath(qsIdentities));
    QString qsCert;
    QString qsKey;
    if (!MakeSigningIdentity(qsIdentities, &qsCert, &qsKey))
        QSKIP("openssl cannot make a test identity");
    QVERIFY(QFile::setPermissions(qsKey, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(qsCert, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!CProfileGenerator::GetSignIDs().isEmpty());

    ProfileWindow w;
    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    if (!messages.isEmpty())
        CPrompts::SetNextAnswer(0);
    pressInNextDialog(button);
    w.window.On_SaveProfile();

    QStringList shown;
    for (const CPrompts::Message& message : CPrompts::TakeMessages())
        shown << message.qsText;
    QCOMPARE(shown, messages);
    QVERIFY(QFileInfo(qsPath).size() > 0);
    QCOMPARE(CProfileGenerator::CheckProfileSign(qsPath), signedFile);
}

// A written profile imports back into the pages, from a file and as the installed one.
void tst_saveprofile::importAndRetrieve()
{
    ProfileWindow w;
    auto* pStartPage = w.window.findChild<QCheckBox*>(QStringLiteral("checkBox_showStartPg"));
    QVERIFY(pStartPage->isChecked());
    pStartPage->setChecked(false);
    const QString qsPath = m_pDir->filePath(QStringLiteral("profile.mobileconfig"));
    CPrompts::SetNextFileName(qsPath);
    CPrompts::SetNextAnswer(0);
    w.window.On_SaveProfile();
    CPrompts::TakeMessages();

    pStartPage->setChecked(true);
    QVERIFY(w.window.on_profileload(qsPath));
    QVERIFY(!pStartPage->isChecked());

    // Retrieve with nothing installed warns.
    pStartPage->setChecked(true);
    CPrompts::SetNextAnswer(0);
    QVERIFY(!w.window.on_profileload(QString()));
    const QVector<CPrompts::Message> warning = CPrompts::TakeMessages();
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().icon, QMessageBox::Warning);
    QCOMPARE(warning.first().qsText,
             QStringLiteral("\nNo configuration profiles found, please try another option to continue."));
    QVERIFY(pStartPage->isChecked());

    // Installed, it is retrieved.
    QVERIFY(QDir().mkpath(dataFolder(QStringLiteral("profiles"))));
    QVERIFY(QFile::copy(qsPath, dataFolder(QStringLiteral("profiles/mine.mobileconfig"))));
    QVERIFY(w.window.on_profileload(QString()));
    QVERIFY(!pStartPage->isChecked());
}

QTEST_MAIN(tst_saveprofile)
#include "tst_saveprofile.moc"
