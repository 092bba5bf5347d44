/*
 * Checks how CProfileGenerator remembers the last used folder: a chosen path is reduced to its
 * folder, stored in the settings and read back normalised, with the home folder as the fallback.
 * The tests reach the same key through QSettings objects of their own, so storing and reading can
 * be checked apart. They share that store and one temporary folder, and init removes the key
 * before each test function and data row, so no result depends on the order of the tests.
 */
#include "profile/CProfileGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has to equal the key CProfileGenerator uses, or the tests would set and inspect a value that it
// does not read.
const QString kKey = QStringLiteral("LastOpenDirectory");

// The same store the tool uses; a fresh object re-reads what is on disk.
QSettings* NewToolSettings()
{
    // The caller owns the object; the tests hold it in a QScopedPointer, whose end also writes
    // pending changes.
    return new QSettings(QStringLiteral("Orvex"), QStringLiteral("Orvex Customization Tool"));
}

QStringList g_profileMessages;

// Unlike the handler in ProfileTestHelpers, this one passes nothing on: messages of other
// categories are lost while it is installed.
void CollectProfileMessages(QtMsgType, const QMessageLogContext& context, const QString& qsMessage)
{
    if (QLatin1String(context.category) == QLatin1String("orvex.profile"))
        g_profileMessages << qsMessage;
}

} // namespace

class tst_LastFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void homeWhenNothingStored();
    void storedValueIsNormalised_data();
    void storedValueIsNormalised();
    void syncStoresContainingFolder_data();
    void syncStoresContainingFolder();
    void survivesRestart();
    void logsPaths();

private:
    // Lives as long as the test object, so the data functions can build rows from its path.
    QTemporaryDir m_tempDir;
};

void tst_LastFolder::initTestCase()
{
    // Points the standard writable locations at test folders, so it comes before the first
    // settings object.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_tempDir.isValid());
}

void tst_LastFolder::init()
{
    QScopedPointer<QSettings> pSettings(NewToolSettings());
    pSettings->remove(kKey);
    // Carries out the removal now, so that status() below reports on the actual write and not on a
    // pending one.
    pSettings->sync();
    QCOMPARE(pSettings->status(), QSettings::NoError);
}

void tst_LastFolder::homeWhenNothingStored()
{
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), QDir::cleanPath(QDir::homePath()));
    // Reading stores nothing.
    QScopedPointer<QSettings> pSettings(NewToolSettings());
    QVERIFY(!pSettings->contains(kKey));
}

// The folders below qsRoot are not created, so the expected values hold only if a path is cleaned
// as text, without asking the disk.
void tst_LastFolder::storedValueIsNormalised_data()
{
    QTest::addColumn<QString>("qsStored");
    QTest::addColumn<QString>("expected");

    const QString qsRoot = m_tempDir.path();
    QTest::newRow("plain") << qsRoot + "/Deploy" << qsRoot + "/Deploy";
    QTest::newRow("trailing separator") << qsRoot + "/Deploy/" << qsRoot + "/Deploy";
    // The "." goes and "b/.." cancels out, which leaves a/Deploy.
    QTest::newRow("dot segments") << qsRoot + "/a/./b/../Deploy" << qsRoot + "/a/Deploy";
    QTest::newRow("doubled separators") << qsRoot + "//Deploy//x" << qsRoot + "/Deploy/x";
    // Blanks at the start, in the middle and at the end are part of the name; trimming would lead
    // to another folder.
    QTest::newRow("blanks kept") << qsRoot + "/ IT  Packages " << qsRoot + "/ IT  Packages ";
    // Here the separator is the whole path, so dropping a trailing one must not leave an empty
    // text.
    QTest::newRow("root") << "/"
                          << "/";
    // A key that holds an empty text counts the same as no key at all.
    QTest::newRow("empty means home") << QString() << QDir::cleanPath(QDir::homePath());
}

void tst_LastFolder::storedValueIsNormalised()
{
    QFETCH(QString, qsStored);
    QFETCH(QString, expected);

    {
        // The inner scope destroys the object, which writes the value, before the generator reads
        // it.
        QScopedPointer<QSettings> pSettings(NewToolSettings());
        pSettings->setValue(kKey, qsStored);
    }
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), expected);
}

void tst_LastFolder::syncStoresContainingFolder_data()
{
    QTest::addColumn<QString>("qsRelDir");
    QTest::addColumn<QString>("qsChosen");
    QTest::addColumn<QString>("qsExpectedRel");

    // Paths relative to the temporary folder; the folders exist on disk.
    QTest::newRow("file in folder with blanks") << "Deploy Files/Q3 Roll out"
                                                << "Deploy Files/Q3 Roll out/Orvex PDF Editor.pkg"
                                                << "Deploy Files/Q3 Roll out";
    QTest::newRow("blanks at the ends of the name") << " edge  case "
                                                    << " edge  case /a.xml"
                                                    << " edge  case ";
    // A path that ends in a separator names the folder itself: the result is Profiles, not its
    // parent.
    QTest::newRow("folder with trailing separator") << "Profiles"
                                                    << "Profiles/"
                                                    << "Profiles";
    // The file is not created, so its folder has to come from the path alone.
    QTest::newRow("file that does not exist yet") << "Out"
                                                  << "Out/new.mobileconfig"
                                                  << "Out";
    // Without "." this is x/y/../y, and "y/.." cancels out, so x/y is left.
    QTest::newRow("dot segments") << "x/y"
                                  << "x/./y/../y/file.pkg"
                                  << "x/y";
}

void tst_LastFolder::syncStoresContainingFolder()
{
    QFETCH(QString, qsRelDir);
    QFETCH(QString, qsChosen);
    QFETCH(QString, qsExpectedRel);

    const QDir root(m_tempDir.path());
    QVERIFY(root.mkpath(qsRelDir));
    const QString qsExpected = root.path() + QLatin1Char('/') + qsExpectedRel;

    CProfileGenerator::SyncLastOpenDirectory(root.path() + QLatin1Char('/') + qsChosen);

    QScopedPointer<QSettings> pSettings(NewToolSettings());
    // The raw value is checked first because reading normalises too: GetLastOpenDirectory alone
    // would hide a path that was stored uncleaned.
    QCOMPARE(pSettings->value(kKey).toString(), qsExpected);
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), qsExpected);
}

void tst_LastFolder::survivesRestart()
{
    const QDir root(m_tempDir.path());
    QVERIFY(root.mkpath(QStringLiteral("Chosen Folder")));
    const QString qsFolder = root.filePath(QStringLiteral("Chosen Folder"));
    const QString qsFile = qsFolder + QStringLiteral("/Orvex PDF Reader.pkg");

    // Shows that the store starts empty, so the folder found later can only come from the call
    // below.
    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), QDir::cleanPath(QDir::homePath()));
    CProfileGenerator::SyncLastOpenDirectory(qsFile);

    // What a later run sees: the store on disk, read by a fresh object.
    QScopedPointer<QSettings> pSettings(NewToolSettings());
    pSettings->sync();
    QCOMPARE(pSettings->status(), QSettings::NoError);
    // QSettings objects for one file share their data within a process, so the value alone could
    // come from memory. The existing file shows that something reached the disk.
    QVERIFY(QFileInfo::exists(pSettings->fileName()));
    QCOMPARE(pSettings->value(kKey).toString(), qsFolder);

    QCOMPARE(CProfileGenerator::GetLastOpenDirectory(), qsFolder);
}

void tst_LastFolder::logsPaths()
{
    const QString qsFolder = m_tempDir.path() + QStringLiteral("/Log Folder");

    QLoggingCategory::setFilterRules(QStringLiteral("orvex.profile.debug=true"));
    g_profileMessages.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(CollectProfileMessages);
    CProfileGenerator::SyncLastOpenDirectory(qsFolder + QStringLiteral("/a.pkg"));
    CProfileGenerator::GetLastOpenDirectory();
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once and
    // the handler would stay installed.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());

    // The whole list is compared: storing logs the first line, reading the second, and any further
    // message of the category fails the test.
    const QStringList expected{QStringLiteral("selectedDir : ") + qsFolder, QStringLiteral("lastPath : ") + qsFolder};
    QCOMPARE(g_profileMessages, expected);
}

QTEST_GUILESS_MAIN(tst_LastFolder)
#include "tst_lastfolder.moc"
