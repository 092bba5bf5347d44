/*
 * Builds profiles from a settings model, parses them back and compares keys, values and value
 * types with what the model held. The in-memory tests go through Build, which joins generator and
 * parser, and then look into the single payload or list the key paths where two profiles differ. A
 * further group writes profiles to disk and checks the bytes, the log messages and the folder's
 * contents, for success as well as for failure. The payload UUID is new in every build, so
 * comparisons of whole profiles take it out first or expect it as a difference.
 */
#include "formats/CPropertyList.h"
#include "profile/CProfileGenerator.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/PropertyListBridge.h"
#include "settings/EditorXmlData.h"

#include "ProfileTestHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Accepts upper-case version 4 UUIDs only: the third group starts with 4 and the fourth with 8, 9,
// A or B. So 6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F matches, and the same text in lower case does
// not.
const QRegularExpression
    kUuidPattern(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));

// A text that does not parse, or whose root is no dictionary, ends up as an empty map here. The
// caller then sees missing keys rather than a parse error.
QVariantMap Build(const EditorXmlData& data, bool bIsEditor)
{
    return CPropertyList::Parse(OrvexPDFConfigGenerator::generateProfile(data, bIsEditor).toUtf8()).toMap();
}

// Looks at the first payload only. An absent or empty PayloadContent gives an empty map, because
// value(0) on a short list returns an invalid QVariant instead of failing.
QVariantMap Payload(const QVariantMap& profile)
{
    return profile.value(QStringLiteral("PayloadContent")).toList().value(0).toMap();
}

// The Preference dictionary of the entry whose Text is qsText.
QVariantMap PreferenceOf(const QVariantMap& profile, const QString& qsText)
{
    // The first entry with the text wins, and no match gives an empty map. A value looked up in
    // that map is an invalid QVariant, which SameValue tells apart from an empty string, so a
    // missing entry cannot pass for an empty setting.
    const QVariantList entries = Payload(profile).value(QStringLiteral("Preferences")).toList();
    for (const QVariant& entry : entries) {
        const QVariantMap preference = entry.toMap().value(QStringLiteral("Preference")).toMap();
        if (preference.value(QStringLiteral("Text")).toString() == qsText)
            return preference;
    }
    return QVariantMap();
}

// Works on its own copy of the profile. Payload also returns a copy, so the shortened payload has
// to be put back, as a list of exactly one. The profile's own PayloadUUID stays, because it comes
// from the model and should be equal in both profiles.
QVariantMap WithoutPayloadUuid(QVariantMap profile)
{
    QVariantMap payload = Payload(profile);
    payload.remove(QStringLiteral("PayloadUUID"));
    profile.insert(QStringLiteral("PayloadContent"), QVariantList{payload});
    return profile;
}

// The key paths whose values differ between a and b.
QStringList DifferingPaths(const QVariant& a, const QVariant& b, const QString& qsPath = QString())
{
    // Walks two dictionaries over the union of their keys. A key that only one side has is
    // compared with an invalid QVariant and reported, so {a: 1, b: 2} against {a: 1} gives "/b".
    // Sorting fixes the order of the result, and dropping duplicates keeps a shared key from being
    // reported twice.
    if (a.userType() == QMetaType::QVariantMap && b.userType() == QMetaType::QVariantMap) {
        QStringList qslPaths;
        const QVariantMap mapA = a.toMap();
        const QVariantMap mapB = b.toMap();
        QStringList qslKeys = mapA.keys() + mapB.keys();
        qslKeys.removeDuplicates();
        qslKeys.sort();
        for (const QString& qsKey : qslKeys)
            qslPaths += DifferingPaths(mapA.value(qsKey), mapB.value(qsKey), qsPath + QLatin1Char('/') + qsKey);
        return qslPaths;
    }
    // Elements are compared in pairs only when both lists have the same length, with the index as
    // a path step, as in "/PayloadContent/0/PayloadUUID". Lists of different lengths fall through
    // and are reported as one difference at the list's own path.
    if (a.userType() == QMetaType::QVariantList && b.userType() == QMetaType::QVariantList &&
        a.toList().size() == b.toList().size()) {
        QStringList qslPaths;
        for (int i = 0; i < a.toList().size(); ++i)
            qslPaths +=
                DifferingPaths(a.toList().at(i), b.toList().at(i), qsPath + QLatin1Char('/') + QString::number(i));
        return qslPaths;
    }
    // Anything not walked into ends here, including two values of different types. A difference at
    // the very top is reported as an empty path, which still makes the list non-empty.
    return SameValue(a, b) ? QStringList() : QStringList{qsPath};
}

// Builds the nesting the generator uses for one setting: the name goes in as Text beside the
// values, and the whole is wrapped under Preference.
QVariantMap Pref(const QString& qsText, const QVariantMap& values)
{
    QVariantMap preference = values;
    preference.insert(QStringLiteral("Text"), qsText);
    return QVariantMap{{QStringLiteral("Preference"), preference}};
}

// Lowers the file size limit of the process for one scope, so writes beyond it
// fail as on a full disk (EFBIG instead of ENOSPC; SIGXFSZ is ignored meanwhile).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t nBytes)
    {
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit goes
        // down. The destructor undoes both in reverse, limit first, so there is no moment with a
        // low limit and the default action.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again and the destructor could not restore the old state.
        limit.rlim_cur = nBytes;
        m_bOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool IsOk() const { return m_bOk; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    // Stays false when the limit could not be set. The test has to check it, since without the
    // limit the write would simply succeed.
    bool m_bOk = false;
};

} // namespace

class tst_ProfileGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void structure_data();
    void structure();
    void settingsEntries();
    void labelingPolicy_data();
    void labelingPolicy();
    void attachmentChoice_data();
    void attachmentChoice();
    void ribbonTrees();
    void buildsDifferOnlyInPayloadUuid();
    void editionsDifferInFourKeys();

    void createWritesProfile();
    void createFailures_data();
    void createFailures();

private:
    QTemporaryDir m_tempDir;
};

void tst_ProfileGeneration::initTestCase()
{
    // Sends QStandardPaths to separate test locations, so code that asks for user folders does not
    // reach the real ones of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_tempDir.isValid());
}

void tst_ProfileGeneration::structure_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<QString>("qsEdition");
    QTest::addColumn<QString>("qsBundleId");

    QTest::newRow("editor") << true << "Orvex PDF Editor"
                            << "com.orvex-software.Orvex.PDF.Editor";
    QTest::newRow("reader") << false << "Orvex PDF Reader"
                            << "com.orvex-software.Orvex.PDF.Reader";
}

void tst_ProfileGeneration::structure()
{
    QFETCH(bool, bIsEditor);
    QFETCH(QString, qsEdition);
    QFETCH(QString, qsBundleId);

    EditorXmlData data;
    FillNonDefault(data);
    const QVariantMap profile = Build(data, bIsEditor);

    // The keys of a QVariantMap come out sorted, so this compares the whole key set: a missing key
    // fails as well as an additional one.
    QCOMPARE(profile.keys(),
             (QStringList{"PayloadContent", "PayloadDescription", "PayloadDisplayName", "PayloadIdentifier",
                          "PayloadOrganization", "PayloadType", "PayloadUUID", "PayloadVersion"}));
    QVERIFY(SameValue(profile.value("PayloadType"), QStringLiteral("Configuration")));
    // The literal is 1LL because SameValue also compares types, and the parser gives integers as
    // qlonglong. A plain 1 would be an int and never match.
    QVERIFY(SameValue(profile.value("PayloadVersion"), 1LL));
    // Only identifier and UUID come from the model.
    QVERIFY(SameValue(profile.value("PayloadIdentifier"), data.m_profileInfo.m_qsIdentifier));
    QVERIFY(SameValue(profile.value("PayloadUUID"), data.m_profileInfo.m_qsUUID));
    QVERIFY(SameValue(profile.value("PayloadDisplayName"), qsEdition));
    QVERIFY(SameValue(profile.value("PayloadOrganization"), QStringLiteral("Orvex Software Inc.")));
    QVERIFY(SameValue(profile.value("PayloadDescription"),
                      QStringLiteral("The configuration info will apply to %1, only for Subscription versions "
                                     "2025.1+, and Classic 13.1.8+.")
                          .arg(qsEdition)));
    QCOMPARE(profile.value("PayloadContent").toList().size(), 1);

    const QVariantMap payload = Payload(profile);
    QCOMPARE(payload.keys(),
             (QStringList{"PayloadIdentifier", "PayloadType", "PayloadUUID", "PayloadVersion", "Plugins", "Preferences",
                          "RibbonSetRibbonCategory", "RibbonSetTabElements"}));
    QVERIFY(SameValue(payload.value("PayloadType"), qsBundleId + QStringLiteral(".settings")));
    // Apple's profile reference requires it in every payload.
    QVERIFY(SameValue(payload.value("PayloadVersion"), 1LL));
    QVERIFY(SameValue(payload.value("PayloadIdentifier"), qsBundleId));
    // The generator makes this UUID itself, so only its form can be checked, and below that it is
    // not simply the profile's own UUID used a second time.
    QVERIFY(kUuidPattern.match(payload.value("PayloadUUID").toString()).hasMatch());
    QVERIFY(payload.value("PayloadUUID") != data.m_profileInfo.m_qsUUID);
    QCOMPARE(OrvexPDFConfigGenerator::TargetBundleIdentifier(bIsEditor), qsBundleId);
}

void tst_ProfileGeneration::settingsEntries()
{
    EditorXmlData data;
    FillNonDefault(data);
    const QVariantMap payload = Payload(Build(data, true));

    // Order counts, because lists are compared element by element. The numbers are texts except
    // for the Mode of bMIPCheckPolicyOnDocSave, which is a true integer; mixing the two up fails
    // on the type.
    const QVariantList expectedPreferences{
        Pref("StartPage", {{"Mode", "0"}}),
        Pref("Advertise", {{"Disable", "1"}}),
        Pref("bMIPCheckPolicyOnDocSave", {{"Mode", 1LL}}),
        Pref("DefaultLaunchAttachmentPerms",
             {{"Mode", "1"}, {"DisableOpenSaveFileAttach", "2"}, {"BuiltInPermList", data.m_qsBuiltInPermList}}),
        Pref("HideMyApps", {{"Mode", "1"}}),
        Pref("iManage10loginMethod", {{"UseOAuth2", "1"}}),
        Pref("LoginDomain", {{"String", "2"}}),
        Pref("LoginDomainList", {{"String", data.m_qsLoginDomainList}}),
    };
    QVERIFY(SameValue(payload.value("Preferences"), expectedPreferences));

    const QVariantList expectedPlugins{
        QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}, {"UnloadPluginArray", data.m_qsUnloadPluginArray}}}}};
    QVERIFY(SameValue(payload.value("Plugins"), expectedPlugins));

    // The flags of a default model, the other way round.
    const QVariantList defaults = Payload(Build(EditorXmlData(), true)).value("Preferences").toList();
    // The indexes are positions in the list above: 0 is StartPage, 1 is Advertise and 5 is
    // iManage10loginMethod. An entry put in between shifts them.
    QVERIFY(SameValue(defaults.value(0), Pref("StartPage", {{"Mode", "1"}})));
    QVERIFY(SameValue(defaults.value(1), Pref("Advertise", {{"Disable", "0"}})));
    QVERIFY(SameValue(defaults.value(5), Pref("iManage10loginMethod", {{"UseOAuth2", "0"}})));
}

void tst_ProfileGeneration::labelingPolicy_data()
{
    QTest::addColumn<bool>("bHasPolicy");
    QTest::addColumn<int>("nPolicy");
    QTest::addColumn<QVariant>("expectedMode");

    // The flag decides, not the number. Without a policy the entry is still written, with an empty
    // string as its Mode, even when the number reads 1; with a policy the number goes out as an
    // integer.
    QTest::newRow("no value") << false << -1 << QVariant(QString());
    QTest::newRow("no value despite a stale number") << false << 1 << QVariant(QString());
    QTest::newRow("disabled, 0") << true << 0 << QVariant(0LL);
    QTest::newRow("enabled, 1") << true << 1 << QVariant(1LL);
}

void tst_ProfileGeneration::labelingPolicy()
{
    QFETCH(bool, bHasPolicy);
    QFETCH(int, nPolicy);
    QFETCH(QVariant, expectedMode);

    EditorXmlData data;
    data.m_bHasMIPCheckPolicy = bHasPolicy;
    data.m_nMIPCheckPolicyOnDocSave = nPolicy;
    const QVariantMap preference = PreferenceOf(Build(data, true), QStringLiteral("bMIPCheckPolicyOnDocSave"));
    QVERIFY(SameValue(preference.value("Mode"), expectedMode));
}

void tst_ProfileGeneration::attachmentChoice_data()
{
    QTest::addColumn<int>("nChoice");
    QTest::addColumn<QString>("qsExpected");

    // The choice is written as the decimal text of its number, and -1 for no choice is written too
    // instead of being left out.
    QTest::newRow("none") << -1 << "-1";
    QTest::newRow("default") << 0 << "0";
    QTest::newRow("enabled") << 1 << "1";
    QTest::newRow("disabled") << 2 << "2";
}

void tst_ProfileGeneration::attachmentChoice()
{
    QFETCH(int, nChoice);
    QFETCH(QString, qsExpected);

    EditorXmlData data;
    data.m_nFileAttachmentsMode = nChoice;
    // The settings-file text of the choice is not part of a profile.
    data.m_qsDisableOpenSaveFileAttach = QStringLiteral("Disabled");
    const QVariantMap preference = PreferenceOf(Build(data, false), QStringLiteral("DefaultLaunchAttachmentPerms"));
    QVERIFY(SameValue(preference.value("DisableOpenSaveFileAttach"), qsExpected));
}

void tst_ProfileGeneration::ribbonTrees()
{
    EditorXmlData data;
    // The empty dictionaries below are meant to come from null trees, so the test first makes sure
    // that a fresh model has them. Each tree's key is present even when there is nothing in it.
    QVERIFY(data.m_domRibbonUI.isNull());
    QVariantMap payload = Payload(Build(data, true));
    QVERIFY(SameValue(payload.value("RibbonSetRibbonCategory"), QVariantMap{{"RibbonUI", QVariantMap()}}));
    QVERIFY(SameValue(payload.value("RibbonSetTabElements"), QVariantMap{{"QuickAccessBar", QVariantMap()}}));

    FillNonDefault(data);
    payload = Payload(Build(data, true));
    QVERIFY(SameValue(payload.value("RibbonSetRibbonCategory").toMap().value("RibbonUI"),
                      QDomElementToNSDictionary(data.m_domRibbonUI)));
    const QVariant commands =
        payload.value("RibbonSetTabElements").toMap().value("QuickAccessBar").toMap().value("Command");
    // Two sibling elements of the same name become one array in document order, and each attribute
    // becomes a string value.
    QVERIFY(SameValue(commands, QVariantList{QVariantMap{{"name", "Save"}, {"show", "1"}},
                                             QVariantMap{{"name", "Print"}, {"show", "0"}}}));
}

void tst_ProfileGeneration::buildsDifferOnlyInPayloadUuid()
{
    EditorXmlData data;
    FillNonDefault(data);
    const QString qsFirst = OrvexPDFConfigGenerator::generateProfile(data, true);
    const QString qsSecond = OrvexPDFConfigGenerator::generateProfile(data, true);

    const QVariantMap first = CPropertyList::Parse(qsFirst.toUtf8()).toMap();
    const QVariantMap second = CPropertyList::Parse(qsSecond.toUtf8()).toMap();
    // The profile's own UUID comes from the model and is the same both times, so exactly one path
    // may differ.
    QCOMPARE(DifferingPaths(first, second), QStringList{"/PayloadContent/0/PayloadUUID"});

    // Byte for byte, too, once the payload UUID is set aside.
    const QString qsFirstUuid = Payload(first).value("PayloadUUID").toString();
    const QString qsSecondUuid = Payload(second).value("PayloadUUID").toString();
    QString qsFirstText = qsFirst;
    // Putting the second UUID in place of the first makes the texts equal only if everything else,
    // including key order and white space, is the same in both builds.
    QCOMPARE(qsFirstText.replace(qsFirstUuid, qsSecondUuid), qsSecond);
}

void tst_ProfileGeneration::editionsDifferInFourKeys()
{
    EditorXmlData data;
    FillNonDefault(data);
    // The random payload UUID is taken out on both sides, or it would show up as a fifth path. The
    // expected paths are in the sorted order in which DifferingPaths walks the keys.
    QCOMPARE(DifferingPaths(WithoutPayloadUuid(Build(data, true)), WithoutPayloadUuid(Build(data, false))),
             (QStringList{"/PayloadContent/0/PayloadIdentifier", "/PayloadContent/0/PayloadType", "/PayloadDescription",
                          "/PayloadDisplayName"}));
}

void tst_ProfileGeneration::createWritesProfile()
{
    EditorXmlData data;
    FillNonDefault(data);
    const QString qsPath = m_tempDir.filePath(QStringLiteral("Deploy Folder/Orvex PDF Editor.mobileconfig"));
    // CreateProfile does not make the folder: createFailures expects a missing one to be refused.
    // The space in the path checks that it survives as one piece.
    QVERIFY(QDir().mkpath(QFileInfo(qsPath).path()));
    QVERIFY(WriteAll(qsPath, "an older, longer file that the new profile replaces entirely ..."));

    // Has to exist before CreateProfile runs, since it collects messages only while it lives. The
    // size in the first message counts characters after decoding, which is less than the bytes on
    // disk as soon as a setting holds a non-ASCII letter.
    LogCapture log;
    QVERIFY(CProfileGenerator::CreateProfile(data, qsPath, true));
    // The profile's size, not its settings.
    QVERIFY(log.Messages().contains(
        QStringLiteral("configData : %1 characters").arg(QString::fromUtf8(ReadAll(qsPath)).size())));
    QVERIFY(log.Messages().contains(QStringLiteral("Absolute path:") + qsPath));
    // The message contains a full-width colon, U+FF1A, which an ordinary colon in the expected
    // text would not match.
    QVERIFY(log.Messages().contains(QStringLiteral("profile generated successfully \uFF1A%1...").arg(qsPath)));

    const QByteArray baWritten = ReadAll(qsPath);
    // One UUID key belongs to the profile and one to its payload, hence two.
    QCOMPARE(QString::fromUtf8(baWritten).count(QStringLiteral("<key>PayloadUUID</key>")), 2);
    const QVariantMap written = CPropertyList::Parse(baWritten).toMap();
    QCOMPARE(DifferingPaths(WithoutPayloadUuid(written), WithoutPayloadUuid(Build(data, true))), QStringList());
    QCOMPARE(QDir(QFileInfo(qsPath).path()).entryList(QDir::Files), QStringList{"Orvex PDF Editor.mobileconfig"});

    // An independent reader agrees.
    const QString qsPython3 = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // QSKIP leaves the function, so the independent check comes last, after all checks that need
    // no other program.
    if (qsPython3.isEmpty())
        QSKIP("python3 is not installed");
    QString qsOutput;
    // A failed assert makes Python exit with an error, so RunTool returns false and the traceback
    // is shown as the failure text. The type checks are separate because True == 1 holds in
    // Python, so a boolean would pass the comparison alone.
    QVERIFY2(RunTool(qsPython3,
                     {QStringLiteral("-c"),
                      QStringLiteral("import plistlib, sys\n"
                                     "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                     "c = p['PayloadContent'][0]\n"
                                     "prefs = [e['Preference'] for e in c['Preferences']]\n"
                                     "assert p['PayloadVersion'] == 1 and p['PayloadType'] == 'Configuration'\n"
                                     "assert c['PayloadIdentifier'] == 'com.orvex-software.Orvex.PDF.Editor'\n"
                                     "assert c['PayloadVersion'] == 1 and type(c['PayloadVersion']) is int\n"
                                     "assert [x['Text'] for x in prefs] == ['StartPage', 'Advertise', "
                                     "'bMIPCheckPolicyOnDocSave', 'DefaultLaunchAttachmentPerms', 'HideMyApps', "
                                     "'iManage10loginMethod', 'LoginDomain', 'LoginDomainList']\n"
                                     "assert prefs[2]['Mode'] == 1 and type(prefs[2]['Mode']) is int\n"
                                     "assert len(c['RibbonSetRibbonCategory']['RibbonUI']['Category']) == 2\n"),
                      qsPath},
                     &qsOutput),
             qPrintable(qsOutput));
}

// Each warning is the start of a log message. Where the message goes on with the path, only the
// fixed part is given here.
void tst_ProfileGeneration::createFailures_data()
{
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<QString>("qsWarning");

    QTest::newRow("empty path") << "empty path"
                                << "CreateProfile: no file path given";
    QTest::newRow("folder missing") << "folder missing"
                                    << "can not access filepath : ";
    QTest::newRow("character XML forbids in a setting") << "forbidden character"
                                                        << "generateConfig failure!";
    QTest::newRow("write cut short") << "write cut short"
                                     << "can not write profile : ";
}

void tst_ProfileGeneration::createFailures()
{
    QFETCH(QString, qsCase);
    QFETCH(QString, qsWarning);

    EditorXmlData data;
    FillNonDefault(data);
    // Each row gets a folder of its own, so the listing at the end can demand exactly one file
    // without seeing what other rows wrote.
    QTemporaryDir folder(m_tempDir.filePath(QStringLiteral("failure-XXXXXX")));
    QVERIFY(folder.isValid());
    QString qsPath = folder.filePath(QStringLiteral("profile.mobileconfig"));
    const QByteArray baEarlier = "<earlier profile/>";
    QVERIFY(WriteAll(qsPath, baEarlier));

    LogCapture log;
    // Starts as true, the wrong answer, so a case that never set it would fail instead of passing
    // unnoticed.
    bool bCreated = true;
    if (qsCase == QLatin1String("empty path")) {
        bCreated = CProfileGenerator::CreateProfile(data, QString(), true);
        // The path is checked before the profile is generated, so no size message may have
        // appeared.
        QVERIFY(!log.Has(QStringLiteral("configData : ")));
    } else if (qsCase == QLatin1String("folder missing")) {
        qsPath = folder.filePath(QStringLiteral("missing/profile.mobileconfig"));
        bCreated = CProfileGenerator::CreateProfile(data, qsPath, true);
        QVERIFY(log.Messages().contains(qsWarning + qsPath));
        // Goes back to the earlier file, which the checks after the branches read whatever the
        // case.
        qsPath = folder.filePath(QStringLiteral("profile.mobileconfig"));
    } else if (qsCase == QLatin1String("forbidden character")) {
        // The message gives the place as a key path. LoginDomainList is the eighth entry of
        // Preferences, hence the index 7.
        data.m_qsLoginDomainList = QStringLiteral("example.com;\x01;corp");
        bCreated = CProfileGenerator::CreateProfile(data, qsPath, true);
        QVERIFY(
            log.Has(QStringLiteral("Error generating mobileconfig: the string at "
                                   "/PayloadContent/0/Preferences/7/Preference/String holds the character U+0001")));
    } else {
        // The limit has to be smaller than the profile, so that the write starts and is then cut
        // short. It covers the whole process, so the block ends right after the call and later
        // output of the test is not affected.
        ScopedFileSizeLimit limit(1024);
        QVERIFY(limit.IsOk());
        bCreated = CProfileGenerator::CreateProfile(data, qsPath, true);
    }

    QVERIFY(!bCreated);
    QVERIFY2(log.Has(qsWarning), qPrintable(log.Messages().join('\n')));
    QVERIFY(!log.Has(QStringLiteral("profile generated successfully")));
    // The earlier file is untouched and no temporary file is left behind.
    QCOMPARE(ReadAll(qsPath), baEarlier);
    // Hidden files are included, so a temporary file whose name starts with a dot would be noticed
    // too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"profile.mobileconfig"});
}

QTEST_GUILESS_MAIN(tst_ProfileGeneration)
#include "tst_profilegeneration.moc"
