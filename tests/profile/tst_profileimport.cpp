#include "formats/CPropertyList.h"
#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/PropertyListBridge.h"
#include "settings/EditorXmlData.h"
#include "support/TestSupport.h"

#include "ProfileTestHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QUuid>

#include <limits>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The payload identifiers of the two editions. With ".settings" appended they are also the payload
// types that the listing shows.
const QString kEditorId = QStringLiteral("com.orvex-software.Orvex.PDF.Editor");
const QString kReaderId = QStringLiteral("com.orvex-software.Orvex.PDF.Reader");

// Wraps the values as one entry of Preferences. On import the entry is recognised by its Text, so
// that key is what selects the model's field.
QVariantMap Pref(const QString& qsText, const QVariantMap& values)
{
    QVariantMap preference = values;
    preference.insert(QStringLiteral("Text"), qsText);
    return QVariantMap{{QStringLiteral("Preference"), preference}};
}

// The settings part of a payload with nothing but Preferences in it. Tests that need plugins or
// ribbon trees insert those keys into the result.
QVariantMap Content(const QVariantList& preferences)
{
    return QVariantMap{{QStringLiteral("Preferences"), preferences}};
}

// A UUID made from a name, the same for the same name.
QString UuidOf(const QString& qsName)
{
    // A real UUID is needed because the importer replaces texts that are not UUIDs with new ones,
    // and a fixed value could then not be compared. These are version 5, so their third group
    // starts with 5; the importer keeps them, although the ones it makes itself are version 4.
    return QUuid::createUuidV5(QUuid(), qsName).toString(QUuid::WithoutBraces).toUpper();
}

// A listing entry as the profiles tool prints it.
QVariantMap InstalledProfile(const QString& qsIdentifier, const QVariantList& items)
{
    // A listing names a profile's own fields with "Profile" in front, where a profile file uses
    // "Payload". The UUID and the display name are derived from the identifier, so a test can tell
    // from any of the three which profile was taken.
    return QVariantMap{{QStringLiteral("ProfileDisplayName"), QStringLiteral("Name of ") + qsIdentifier},
                       {QStringLiteral("ProfileIdentifier"), qsIdentifier},
                       {QStringLiteral("ProfileUUID"), UuidOf(qsIdentifier)},
                       {QStringLiteral("ProfileOrganization"), QStringLiteral("Org")},
                       {QStringLiteral("ProfileDescription"), QStringLiteral("Desc")},
                       {QStringLiteral("ProfileItems"), items}};
}

// A payload of the listing; its type is the identifier and ".settings", as the tool writes
// it, unless qsType names another.
QVariantMap Item(const QString& qsPayloadId, const QVariant& content = QVariant(), const QString& qsType = QString())
{
    // An import from a listing needs both fields to fit the edition. The default type fits the
    // identifier, and qsType serves to build payloads that fail on the type alone.
    QVariantMap item{
        {QStringLiteral("PayloadIdentifier"), qsPayloadId},
        {QStringLiteral("PayloadType"), qsType.isEmpty() ? qsPayloadId + QStringLiteral(".settings") : qsType}};
    // An invalid QVariant leaves the key out altogether, which is not the same as an empty
    // dictionary.
    if (content.isValid())
        item.insert(QStringLiteral("PayloadContent"), content);
    return item;
}

QDomElement Tree(const QString& qsXml)
{
    // The element keeps its own reference to the node, so it remains usable after the local
    // document is gone. A text that is not well-formed gives a null element.
    QDomDocument document;
    document.setContent(qsXml);
    return document.documentElement();
}

} // namespace

class tst_ProfileImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripThroughFile_data();
    void roundTripThroughFile();
    void fileRefused_data();
    void fileRefused();
    void otherEditionRejected();
    void signedFileImports();
    void declaredEncodingKept_data();
    void declaredEncodingKept();
    void missingUuidReplaced_data();
    void missingUuidReplaced();

    void integerOfValue_data();
    void integerOfValue();
    void labelingPolicyRead_data();
    void labelingPolicyRead();
    void fillContentRules();
    void importReplacesLists_data();
    void importReplacesLists();
    void absentTreeKeepsModelTree_data();
    void absentTreeKeepsModelTree();

    void parsePlistXML_data();
    void parsePlistXML();
    void onlyEditionPayloadsFilledIn();
    void installedForeignPayloadIgnored();

    void standInListing();
    void standInRefusesOtherArguments_data();
    void standInRefusesOtherArguments();
    void emptyListingGivesNoProfileInfo();
    void installedFirstProfileWins();
    void installedSignedProfile();
    void standInJudgesEachFile_data();
    void standInJudgesEachFile();
    void standInKeepsListingReadable();
    void failingProfilesCommand();
    void macosListings_data();
    void macosListings();
    void standInPrintsMacosListing();

private:
    QString ProfilesFolder() const;
    QString WriteProfile(const QString& qsName, const EditorXmlData& data, bool bIsEditor) const;
    // The profile of source for the editor, signed with openssl into qsSigned.
    bool WriteSignedProfile(const EditorXmlData& source, const QString& qsSigned) const;

    QTemporaryDir m_tempDir;
    QString m_qsCert;
    QString m_qsKey;
    // Stays false when openssl is missing or fails. Tests that need a signature then skip
    // themselves, while the rest of the suite still runs.
    bool m_bCanSign = false;
};

// Sets the surroundings once for all tests. The environment has to be in place before the first
// tool runs, because child processes inherit it as it is at their start.
void tst_ProfileImport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_tempDir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tempDir.filePath(QStringLiteral("data"))));
    qunsetenv("ORVEX_TOOL_PROFILES");
    QVERIFY2(QFileInfo(ToolPath(Tool::Profiles)).isExecutable(), qPrintable(ToolPath(Tool::Profiles)));
    m_bCanSign = MakeSigningIdentity(m_tempDir.path(), &m_qsCert, &m_qsKey);
}

// Qt Test calls this before every test function and again before every data row. Without it, a
// profile installed by one row would be listed in the next and could win as the first match.
void tst_ProfileImport::init()
{
    QDir(ProfilesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(ProfilesFolder()));
}

QString tst_ProfileImport::ProfilesFolder() const
{
    return m_tempDir.filePath(QStringLiteral("data/orvex-customization-tool/profiles"));
}

QString tst_ProfileImport::WriteProfile(const QString& qsName, const EditorXmlData& data, bool bIsEditor) const
{
    const QString qsPath = QDir(ProfilesFolder()).filePath(qsName);
    return CProfileGenerator::CreateProfile(data, qsPath, bIsEditor) ? qsPath : QString();
}

// The unsigned file is kept outside the profiles folder, or it would be listed as a second
// installed profile when qsSigned lies inside. Signing is not tried when the profile could not be
// written.
bool tst_ProfileImport::WriteSignedProfile(const EditorXmlData& source, const QString& qsSigned) const
{
    const QString qsUnsigned = m_tempDir.filePath(QStringLiteral("to-sign.mobileconfig"));
    return CProfileGenerator::CreateProfile(source, qsUnsigned, true) &&
           SignWithOpenSsl(qsUnsigned, qsSigned, m_qsCert, m_qsKey);
}

void tst_ProfileImport::roundTripThroughFile_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<bool>("bHasPolicy");
    QTest::addColumn<int>("nPolicy");
    QTest::addColumn<int>("nAttachments");

    // The rows pair both editions with a policy of 1, 0 or none and with each of the four
    // attachment choices from -1 to 2, so every number the two settings can take goes through a
    // file once.
    QTest::newRow("editor, policy 1, attachments disabled") << true << true << 1 << 2;
    QTest::newRow("editor, policy 0, attachments enabled") << true << true << 0 << 1;
    QTest::newRow("reader, no policy, no attachment choice") << false << false << -1 << -1;
    QTest::newRow("reader, no policy, attachments default") << false << false << -1 << 0;
}

void tst_ProfileImport::roundTripThroughFile()
{
    QFETCH(bool, bIsEditor);
    QFETCH(bool, bHasPolicy);
    QFETCH(int, nPolicy);
    QFETCH(int, nAttachments);

    EditorXmlData source;
    FillNonDefault(source);
    source.m_bHasMIPCheckPolicy = bHasPolicy;
    source.m_nMIPCheckPolicyOnDocSave = nPolicy;
    source.m_nFileAttachmentsMode = nAttachments;
    const QString qsPath = m_tempDir.filePath(QStringLiteral("round trip.mobileconfig"));
    QVERIFY(CProfileGenerator::CreateProfile(source, qsPath, bIsEditor));

    // The target starts from the defaults, with the two values a profile does not carry changed.
    EditorXmlData target;
    // These two are set so that the import would be caught overwriting them. They must come out as
    // the target had them, not as the source had them.
    target.m_qsDisableOpenSaveFileAttach = QStringLiteral("Enabled");
    target.m_bSetAsDefaultViewer = true;
    QVERIFY(CProfileGenerator::ImportProfile(qsPath, &target, bIsEditor));

    // Starts from everything the source held and changes only what cannot come back from it: two
    // values that the target keeps, and three texts that the generator writes fixed for the
    // edition whatever the model says. One comparison then covers every other field, including
    // fields added to the snapshot later.
    QVariantMap expected = ModelSnapshot(source);
    expected.insert(QStringLiteral("m_qsDisableOpenSaveFileAttach"), QStringLiteral("Enabled"));
    expected.insert(QStringLiteral("m_bSetAsDefaultViewer"), true);
    expected.insert(QStringLiteral("m_qsDisplayName"), bIsEditor ? "Orvex PDF Editor" : "Orvex PDF Reader");
    expected.insert(QStringLiteral("m_qsOrganization"), QStringLiteral("Orvex Software Inc."));
    expected.insert(QStringLiteral("m_qsDescription"),
                    QStringLiteral("The configuration info will apply to %1, only for Subscription versions 2025.1+, "
                                   "and Classic 13.1.8+.")
                        .arg(bIsEditor ? "Orvex PDF Editor" : "Orvex PDF Reader"));
    QCOMPARE(ModelSnapshot(target), expected);
}

// The warnings are starts of log messages, and they show which stage refused the file: opening,
// reading, parsing, or looking for a payload of the edition. Two rows never get as far as a file.
void tst_ProfileImport::fileRefused_data()
{
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<QString>("qsWarning");

    QTest::newRow("signed profile whose signature does not verify")
        << "tampered"
        << "Failed to parse profile : it is signed, and its signature does not verify: the profile may have been "
           "changed since it was signed";
    QTest::newRow("zero byte inside") << "zero byte"
                                      << "Failed to parse profile :";
    QTest::newRow("not a property list") << "garbage"
                                         << "Failed to parse profile :";
    QTest::newRow("empty file") << "empty"
                                << "Failed to parse profile : the file is empty";
    QTest::newRow("array at the top") << "array"
                                      << "Failed to parse profile : the property list holds no dictionary";
    QTest::newRow("no payloads") << "no payloads"
                                 << "No matching profile found for bundle ID: " + kEditorId;
    QTest::newRow("missing file") << "missing"
                                  << "Failed to open file:";
    QTest::newRow("fifo") << "fifo"
                          << "Failed to open file: " + m_tempDir.filePath("refused.mobileconfig") +
                                 ": not a regular file";
    QTest::newRow("larger than the reader takes")
        << "huge"
        << "Failed to read file: " + m_tempDir.filePath("refused.mobileconfig") + ": larger than";
    QTest::newRow("empty path") << "empty path"
                                << "Invalid filepath or EditorXmlData.";
    QTest::newRow("no model") << "no model"
                              << "Invalid filepath or EditorXmlData.";
}

void tst_ProfileImport::fileRefused()
{
    QFETCH(QString, qsCase);
    QFETCH(QString, qsWarning);

    EditorXmlData source;
    FillNonDefault(source);
    const QString qsPath = m_tempDir.filePath(QStringLiteral("refused.mobileconfig"));
    // All rows share one path, so what the previous row left has to go first. The missing-file row
    // depends on this, and mkfifo would fail on a path that exists.
    QFile::remove(qsPath);
    if (qsCase == QLatin1String("tampered")) {
        if (!m_bCanSign)
            QSKIP("openssl could not make a signing identity");
        QVERIFY(WriteSignedProfile(source, qsPath));
        QByteArray baSigned = ReadAll(qsPath);
        // The signed message holds the profile as plain bytes, so the text can be found in it.
        // Changing one letter keeps every length the same: the message still decodes, and only the
        // signature no longer fits the content.
        const int nPos = baSigned.indexOf("example.com");
        QVERIFY(nPos > 0);
        baSigned[nPos] = 'E';
        QVERIFY(WriteAll(qsPath, baSigned));
    } else if (qsCase == QLatin1String("zero byte")) {
        QByteArray baProfile;
        QVERIFY(CProfileGenerator::CreateProfile(source, qsPath, true));
        baProfile = ReadAll(qsPath);
        // Placed just before the closing tag, so the whole profile stands in front of it. A reader
        // that stopped at the zero byte, as C string functions do, would see nearly the complete
        // text.
        baProfile.insert(baProfile.indexOf("</plist>"), '\0');
        QVERIFY(WriteAll(qsPath, baProfile));
    } else if (qsCase == QLatin1String("fifo")) {
        // Opening a fifo for reading waits until someone opens it for writing, and nobody does
        // here. It has to be recognised by its kind before that, or the test would hang.
        QVERIFY(::mkfifo(QFile::encodeName(qsPath).constData(), 0600) == 0);
    } else if (qsCase == QLatin1String("huge")) {
        QFile file(qsPath);
        // Growing an empty file by resize gives the size without writing the data. One byte above
        // the limit is the smallest size that must be refused.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(CPropertyList::kMaxInputSize) + 1));
    } else if (qsCase == QLatin1String("garbage")) {
        QVERIFY(WriteAll(qsPath, "PK\x03\x04 not a profile"));
    } else if (qsCase == QLatin1String("empty")) {
        QVERIFY(WriteAll(qsPath, QByteArray()));
    } else if (qsCase == QLatin1String("array")) {
        // A valid property list, so parsing succeeds and the refusal has to come from the check
        // for a dictionary at the top.
        QVERIFY(WriteAll(qsPath, CPropertyList::Serialize(QVariantList{QStringLiteral("x")})));
    } else if (qsCase == QLatin1String("no payloads")) {
        // A readable dictionary without PayloadContent gets through parsing and fails only where a
        // payload for the edition is looked for, hence the different warning.
        QVERIFY(WriteAll(qsPath, CPropertyList::Serialize(QVariantMap{{"PayloadIdentifier", "x"}})));
    }

    EditorXmlData target;
    // The target holds values other than the defaults, so an import that first resets the model
    // and then fails would show up in the final comparison.
    FillNonDefault(target);
    const QVariantMap before = ModelSnapshot(target);
    LogCapture log;
    // The two cases about arguments pass a null model or an empty path; all others go through the
    // same ordinary call.
    const bool bImported = qsCase == QLatin1String("no model") ? CProfileGenerator::ImportProfile(qsPath, nullptr, true)
                           : qsCase == QLatin1String("empty path")
                               ? CProfileGenerator::ImportProfile(QString(), &target, true)
                               : CProfileGenerator::ImportProfile(qsPath, &target, true);
    QVERIFY(!bImported);
    QVERIFY2(log.Has(qsWarning), qPrintable(log.Messages().join('\n')));
    // The signature check's own message is kept for the log.
    if (qsCase == QLatin1String("tampered"))
        QVERIFY2(log.Has(QStringLiteral("The signature of the profile does not verify: security: ")),
                 qPrintable(log.Messages().join('\n')));
    QCOMPARE(ModelSnapshot(target), before);
}

// A well-formed editor profile imported for the reader edition is refused as a whole. Nothing is
// taken over, not even the profile's name or UUID.
void tst_ProfileImport::otherEditionRejected()
{
    EditorXmlData source;
    FillNonDefault(source);
    const QString qsPath = m_tempDir.filePath(QStringLiteral("editor.mobileconfig"));
    QVERIFY(CProfileGenerator::CreateProfile(source, qsPath, true));

    EditorXmlData target;
    const QVariantMap before = ModelSnapshot(target);
    LogCapture log;
    QVERIFY(!CProfileGenerator::ImportProfile(qsPath, &target, false));
    QVERIFY(log.Messages().contains(QStringLiteral("No matching profile found for bundle ID: ") + kReaderId));
    QCOMPARE(ModelSnapshot(target), before);
}

// A signed file is decoded with `security cms -D -i FILE` before it is read.
void tst_ProfileImport::signedFileImports()
{
    if (!m_bCanSign)
        QSKIP("openssl could not make a signing identity");
    EditorXmlData source;
    FillNonDefault(source);
    const QString qsSigned = m_tempDir.filePath(QStringLiteral("signed by openssl.mobileconfig"));
    QVERIFY(WriteSignedProfile(source, qsSigned));

    // A stub records the arguments and hands over to the stand-in.
    const QString qsRecord = m_tempDir.filePath(QStringLiteral("security-args"));
    const QString qsStub = WriteScript(
        m_tempDir.filePath(QStringLiteral("security-stub")),
        QStringLiteral("printf '%s\\n' \"$@\" > '%1'\nexec '%2' \"$@\"").arg(qsRecord, ToolPath(Tool::Security)));
    QVERIFY(!qsStub.isEmpty());
    // Restores the variable when the test ends. It must live until ImportProfile has returned,
    // since that is when the tool is looked up and run.
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", QFile::encodeName(qsStub));

    EditorXmlData target;
    QVERIFY(CProfileGenerator::ImportProfile(qsSigned, &target, true));
    // Four lines mean four arguments, with the path last and unchanged, although it contains
    // blanks.
    QCOMPARE(QString::fromUtf8(ReadAll(qsRecord)), QStringLiteral("cms\n-D\n-i\n%1\n").arg(qsSigned));
    QVariantMap expected = ModelSnapshot(source);
    const QVariantMap imported = ModelSnapshot(target);
    // These five do not follow the source, as the round trip through a file shows in detail.
    // Taking them from the imported model leaves them out of this comparison without listing the
    // others.
    for (const char* pszKey : {"m_qsDisplayName", "m_qsOrganization", "m_qsDescription",
                               "m_qsDisableOpenSaveFileAttach", "m_bSetAsDefaultViewer"})
        expected.insert(QLatin1String(pszKey), imported.value(QLatin1String(pszKey)));
    QCOMPARE(imported, expected);
}

void tst_ProfileImport::declaredEncodingKept_data()
{
    QTest::addColumn<QByteArray>("baCodec");
    QTest::addColumn<QByteArray>("baByteOrderMark");

    // The UTF-16 rows name the byte order in the codec and add the matching mark themselves.
    // ISO-8859-1 has no mark, so there the declaration alone tells how to read the bytes.
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray();
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF-16LE with byte-order mark") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16BE with byte-order mark") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << QByteArray();
}

// The bytes reach the reader as they are, so the declared encoding is honoured.
void tst_ProfileImport::declaredEncodingKept()
{
    QFETCH(QByteArray, baCodec);
    QFETCH(QByteArray, baByteOrderMark);

    EditorXmlData source;
    FillNonDefault(source);
    // The accented letters exist in all the encodings of the rows but have different bytes in
    // them. Reading with the wrong encoding would therefore change this text, while plain ASCII
    // could hide the mistake.
    source.m_qsLoginDomainList = QStringLiteral("Résumé;Zoë.example");
    const QString qsPath = m_tempDir.filePath(QStringLiteral("encoded.mobileconfig"));
    QVERIFY(CProfileGenerator::CreateProfile(source, qsPath, true));
    QString qsText = QString::fromUtf8(ReadAll(qsPath));
    const QString qsUtf8Declaration = QStringLiteral("encoding=\"UTF-8\"");
    QVERIFY(qsText.contains(qsUtf8Declaration));
    // The declaration is changed in the decoded text, and then the whole text is encoded, so the
    // name in the file and its bytes agree.
    qsText.replace(qsUtf8Declaration, QStringLiteral("encoding=\"%1\"").arg(QString::fromLatin1(baCodec)));
    QTextCodec* pCodec = QTextCodec::codecForName(baCodec);
    QVERIFY(pCodec);
    // IgnoreHeader keeps the codec from writing a byte-order mark of its own. Otherwise the UTF-16
    // files would start with two, the row's and the codec's.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QVERIFY(WriteAll(qsPath, baByteOrderMark + pCodec->fromUnicode(qsText.constData(), qsText.size(), &state)));

    EditorXmlData target;
    QVERIFY(CProfileGenerator::ImportProfile(qsPath, &target, true));
    QCOMPARE(target.m_qsLoginDomainList, source.m_qsLoginDomainList);
    // Shows that the rest of the file was read as well, not just the altered setting.
    QCOMPARE(target.m_profileInfo.m_qsIdentifier, source.m_profileInfo.m_qsIdentifier);
}

void tst_ProfileImport::missingUuidReplaced_data()
{
    QTest::addColumn<bool>("bInstalled");
    // The profile's PayloadUUID; an invalid QVariant leaves it out.
    QTest::addColumn<QVariant>("uuid");

    QTest::newRow("file without PayloadUUID") << false << QVariant();
    QTest::newRow("file with an empty PayloadUUID") << false << QVariant(QString());
    QTest::newRow("file whose PayloadUUID is no UUID") << false << QVariant(QStringLiteral("U"));
    // The last group has 13 digits instead of 12, so a check of only the beginning of the text
    // would let it pass.
    QTest::newRow("file whose PayloadUUID has a letter too many")
        << false << QVariant(QStringLiteral("6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5FA"));
    QTest::newRow("installed without ProfileUUID") << true << QVariant();
    QTest::newRow("installed with an empty ProfileUUID") << true << QVariant(QString());
    QTest::newRow("installed whose ProfileUUID is no UUID") << true << QVariant(QStringLiteral("U"));
}

// A profile without a UUID, or with a text that is no UUID, is imported with a new one,
// never with the one it had; a replaced text is logged.
void tst_ProfileImport::missingUuidReplaced()
{
    QFETCH(bool, bInstalled);
    QFETCH(QVariant, uuid);

    EditorXmlData source;
    FillNonDefault(source);
    const QString qsPath = m_tempDir.filePath(QStringLiteral("no-uuid.mobileconfig"));
    QVERIFY(CProfileGenerator::CreateProfile(source, qsPath, true));
    // The generator writes a UUID, so the key is changed or removed in the parsed profile, which
    // is then serialized again. For the installed rows only the copy in the profiles folder is
    // altered; the file at qsPath lies outside it and is not listed.
    QVariantMap profile = CPropertyList::Parse(ReadAll(qsPath)).toMap();
    if (uuid.isValid())
        profile.insert(QStringLiteral("PayloadUUID"), uuid);
    else
        profile.remove(QStringLiteral("PayloadUUID"));
    QVERIFY(WriteAll(bInstalled ? QDir(ProfilesFolder()).filePath(QStringLiteral("no-uuid.mobileconfig")) : qsPath,
                     CPropertyList::Serialize(profile)));

    EditorXmlData target;
    LogCapture log;
    // The overload without a path runs the profiles command and reads its listing; the other one
    // reads the given file.
    QVERIFY(bInstalled ? CProfileGenerator::ImportProfile(&target, true)
                       : CProfileGenerator::ImportProfile(qsPath, &target, true));
    // A replacement is a version 4 UUID in upper case. The row with one digit too many would fail
    // this pattern if its text were kept or merely passed through.
    const QRegularExpression reUuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QVERIFY2(reUuid.match(target.m_profileInfo.m_qsUUID).hasMatch(), qPrintable(target.m_profileInfo.m_qsUUID));
    QCOMPARE(target.m_profileInfo.m_qsIdentifier, source.m_profileInfo.m_qsIdentifier);
    const QString qsReplaced = QStringLiteral("The profile's UUID is not a UUID; it is replaced by ");
    // The message is expected only when there was a text to replace. For "U" it must appear and
    // name the new UUID; for a missing key or an empty text toString gives nothing, so it must not
    // appear.
    QCOMPARE(log.Messages().contains(qsReplaced + target.m_profileInfo.m_qsUUID), !uuid.toString().isEmpty());
    if (bInstalled) {
        QString qsUuid;
        // Asks for the identifier and UUID without a model. Only the form of the UUID is checked,
        // not that it equals the one the import put into the model.
        QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, true), source.m_profileInfo.m_qsIdentifier);
        QVERIFY2(reUuid.match(qsUuid).hasMatch(), qPrintable(qsUuid));
    }
}

void tst_ProfileImport::integerOfValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("nExpected");

    QTest::newRow("decimal text") << QVariant(QStringLiteral("2")) << 2;
    // Reading stops at the first character that is no digit, so "-12abc" gives -12. A text without
    // leading digits gives 0 and is no error.
    QTest::newRow("leading integer of a text") << QVariant(QStringLiteral("-12abc")) << -12;
    QTest::newRow("plus sign and leading blanks") << QVariant(QStringLiteral("  +7")) << 7;
    QTest::newRow("text without a number") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("sign alone") << QVariant(QStringLiteral("-")) << 0;
    QTest::newRow("text beyond the int range")
        << QVariant(QStringLiteral("99999999999999999999")) << std::numeric_limits<int>::max();
    // Values beyond the range stop at the nearest limit instead of wrapping round, which could
    // turn a huge number into a valid choice.
    QTest::newRow("negative text beyond the int range")
        << QVariant(QStringLiteral("-99999999999")) << std::numeric_limits<int>::min();
    QTest::newRow("integer") << QVariant(2LL) << 2;
    // The shift is done on a qlonglong, since shifting an int by 40 places is undefined. The
    // result does not fit an int and has to end at the maximum.
    QTest::newRow("integer beyond the int range") << QVariant(qlonglong(1) << 40) << std::numeric_limits<int>::max();
    QTest::newRow("real cut towards zero") << QVariant(-1.9) << -1;
    QTest::newRow("boolean") << QVariant(true) << 1;
    QTest::newRow("dictionary") << QVariant(QVariantMap{{"a", "1"}}) << 0;
    QTest::newRow("absent") << QVariant() << 0;
}

void tst_ProfileImport::integerOfValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, nExpected);

    QVariantMap values;
    // For the absent row the entry is there but lacks this key, which must read as 0 and not leave
    // the field alone.
    if (value.isValid())
        values.insert(QStringLiteral("DisableOpenSaveFileAttach"), value);
    EditorXmlData data;
    // A number that no row expects, so a field that was not written cannot pass by chance.
    data.m_nFileAttachmentsMode = 12345;
    OrvexPDFConfigGenerator::FillContent(data, Content({Pref("DefaultLaunchAttachmentPerms", values)}));
    QCOMPARE(data.m_nFileAttachmentsMode, nExpected);
}

void tst_ProfileImport::labelingPolicyRead_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<bool>("bHasPolicy");
    QTest::addColumn<int>("nPolicy");

    // A missing Mode and an empty one both mean that there is no policy, with -1 as the number.
    // Any other text counts as a policy, even one without a number, which reads as 0.
    QTest::newRow("absent") << QVariant() << false << -1;
    QTest::newRow("empty string") << QVariant(QString()) << false << -1;
    QTest::newRow("integer 0") << QVariant(0LL) << true << 0;
    QTest::newRow("integer 1") << QVariant(1LL) << true << 1;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true << 1;
    QTest::newRow("text without a number") << QVariant(QStringLiteral("on")) << true << 0;
}

void tst_ProfileImport::labelingPolicyRead()
{
    QFETCH(QVariant, mode);
    QFETCH(bool, bHasPolicy);
    QFETCH(int, nPolicy);

    QVariantMap values;
    if (mode.isValid())
        values.insert(QStringLiteral("Mode"), mode);
    EditorXmlData data;
    // Both fields start from values the row does not expect: the flag as its opposite and the
    // number as 7. Every row therefore shows that FillContent wrote both, including the rows that
    // reset them to no policy.
    data.m_bHasMIPCheckPolicy = !bHasPolicy;
    data.m_nMIPCheckPolicyOnDocSave = 7;
    OrvexPDFConfigGenerator::FillContent(data, Content({Pref("bMIPCheckPolicyOnDocSave", values)}));
    QCOMPARE(data.m_bHasMIPCheckPolicy, bHasPolicy);
    QCOMPARE(data.m_nMIPCheckPolicyOnDocSave, nPolicy);
}

// FillContent applies one payload's settings to a model that already has values. The first part
// feeds it entries it must pass over, the second feeds it known entries that lack a value.
void tst_ProfileImport::fillContentRules()
{
    EditorXmlData data;
    FillNonDefault(data);
    const QVariantMap before = ModelSnapshot(data);

    // Unknown entries, unknown plugin texts and values of other kinds change nothing,
    // the ribbon trees included.
    QVariantMap content = Content({Pref("NoSuchPreference", {{"Mode", "1"}}), QStringLiteral("not a dictionary"),
                                   QVariantMap{{"Preference", "not a dictionary"}}});
    // The Text of a plugin entry has to be "Plugin" for its list to count; with another text the
    // "x;" must not reach the model.
    content.insert(QStringLiteral("Plugins"),
                   QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Other"}, {"UnloadPluginArray", "x;"}}}}});
    // A value of the wrong kind where a ribbon tree is expected must not clear the tree that the
    // model has.
    content.insert(QStringLiteral("RibbonSetRibbonCategory"), QStringLiteral("not a dictionary"));
    OrvexPDFConfigGenerator::FillContent(data, content);
    // One snapshot covers everything, so a stray change in a field that no entry mentions would
    // also be caught.
    QCOMPARE(ModelSnapshot(data), before);

    // Strings read as strings, numbers as their text; the file-attachment text stays.
    OrvexPDFConfigGenerator::FillContent(
        data,
        QVariantMap{{"Preferences", QVariantList{Pref("LoginDomain", {{"String", 1LL}}), Pref("LoginDomainList", {})}},
                    {"Plugins", QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}}}}}}});
    QCOMPARE(data.m_qsLoginDomainMode, QStringLiteral("1"));
    // An entry that is present without a value empties its field, unlike an entry that is absent,
    // which leaves it alone. The plugin list below follows the same rule.
    QCOMPARE(data.m_qsLoginDomainList, QString());
    QCOMPARE(data.m_qsUnloadPluginArray, QString());
    QCOMPARE(data.m_qsDisableOpenSaveFileAttach, QStringLiteral("1"));
}

// Covers both import paths, since each has to clear the lists by itself before it fills in what
// the profile holds.
void tst_ProfileImport::importReplacesLists_data()
{
    QTest::addColumn<bool>("fromListing");
    QTest::addColumn<bool>("withLists");

    QTest::newRow("file without lists") << false << false;
    QTest::newRow("file with lists") << false << true;
    QTest::newRow("installed profile without lists") << true << false;
    QTest::newRow("installed profile with lists") << true << true;
}

// An import shows the profile's plugin list and login domains with their mode, not a mix
// with what an earlier import left: a profile without them empties them.
void tst_ProfileImport::importReplacesLists()
{
    QFETCH(bool, fromListing);
    QFETCH(bool, withLists);

    EditorXmlData data;
    // These play the part of an earlier import. The mode differs both from the "2" of the new
    // profile and from the "1" that a profile without lists must lead to.
    data.m_qsUnloadPluginArray = QStringLiteral("earlier.dylib;");
    data.m_qsLoginDomainMode = QStringLiteral("0");
    data.m_qsLoginDomainList = QStringLiteral("earlier.example");

    // Present in every row, so that the start page setting proves an import took place even when
    // there are no lists to look at.
    QVariantList preferences{Pref("StartPage", {{"Mode", "0"}})};
    if (withLists)
        preferences << Pref("LoginDomain", {{"String", "2"}}) << Pref("LoginDomainList", {{"String", "b.example"}});
    QVariantMap content = Content(preferences);
    if (withLists)
        content.insert(
            QStringLiteral("Plugins"),
            QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}, {"UnloadPluginArray", "b.dylib;"}}}}});

    // In a listing the settings sit in a PayloadContent dictionary inside the item, and the item
    // must have a type that fits. Item supplies both.
    if (fromListing) {
        QVERIFY(
            OrvexPDFConfigGenerator::ImportProfiles(&data, {InstalledProfile("p", {Item(kEditorId, content)})}, true));
    } else {
        // In a profile file the settings stand directly in the payload beside its identifier. The
        // identifier is enough to choose the payload here; no PayloadType is given.
        QVariantMap payload = content;
        payload.insert(QStringLiteral("PayloadIdentifier"), kEditorId);
        QVERIFY(OrvexPDFConfigGenerator::ImportProfile(&data, {{"PayloadContent", QVariantList{payload}}}, true));
    }

    QCOMPARE(data.m_bShowStartPage, false);
    QCOMPARE(data.m_qsUnloadPluginArray, withLists ? QStringLiteral("b.dylib;") : QString());
    // Without a LoginDomain entry the mode becomes "1" rather than an empty text or the earlier
    // "0", while the two lists become empty.
    QCOMPARE(data.m_qsLoginDomainMode, withLists ? QStringLiteral("2") : QStringLiteral("1"));
    QCOMPARE(data.m_qsLoginDomainList, withLists ? QStringLiteral("b.example") : QString());
}

void tst_ProfileImport::absentTreeKeepsModelTree_data()
{
    QTest::addColumn<bool>("withCategories");
    QTest::addColumn<bool>("withToolbar");

    // The trees are independent of each other, so each row that brings one checks that the other
    // stays.
    QTest::newRow("neither tree") << false << false;
    QTest::newRow("categories only") << true << false;
    QTest::newRow("toolbar only") << false << true;
}

// A profile without toolbar (or category) data leaves that tree, and with it the page,
// as it was; a tree the profile holds replaces the model's.
void tst_ProfileImport::absentTreeKeepsModelTree()
{
    QFETCH(bool, withCategories);
    QFETCH(bool, withToolbar);

    EditorXmlData data;
    data.SetRibbonUI(Tree(QStringLiteral("<RibbonUI><Category name=\"Home\"/></RibbonUI>")));
    data.SetQuickAccessBar(Tree(QStringLiteral("<QuickAccessBar><Command name=\"Save\"/></QuickAccessBar>")));
    // The comparison values are taken as dictionaries before the import. A copied QDomElement
    // would still refer to the same node and would show any change made to it in place, so it
    // could not serve as a record.
    const QVariantMap categoriesBefore = QDomElementToNSDictionary(data.m_domRibbonUI);
    const QVariantMap toolbarBefore = QDomElementToNSDictionary(data.m_domQuickAccessBar);

    // A single child is given as a dictionary, not as an array of one, because the conversion back
    // gives that shape. An array here would make the comparison fail although the tree is right.
    const QVariantMap categories{{"Category", QVariantMap{{"name", "View"}}}};
    const QVariantMap toolbar{{"Command", QVariantMap{{"name", "Print"}}}};
    QVariantMap content = Content({Pref("StartPage", {{"Mode", "0"}})});
    if (withCategories)
        content.insert(QStringLiteral("RibbonSetRibbonCategory"), QVariantMap{{"RibbonUI", categories}});
    if (withToolbar)
        content.insert(QStringLiteral("RibbonSetTabElements"), QVariantMap{{"QuickAccessBar", toolbar}});
    OrvexPDFConfigGenerator::FillContent(data, content);

    QVERIFY(SameValue(QDomElementToNSDictionary(data.m_domRibbonUI), withCategories ? categories : categoriesBefore));
    QVERIFY(SameValue(QDomElementToNSDictionary(data.m_domQuickAccessBar), withToolbar ? toolbar : toolbarBefore));
    // The toolbar must still exist in every row: from the model where the profile has none, and
    // from the profile where it does.
    QVERIFY(!data.m_domQuickAccessBar.isNull());
}

void tst_ProfileImport::parsePlistXML_data()
{
    QTest::addColumn<QVariant>("listing");
    QTest::addColumn<QStringList>("qslIdentifiers");
    QTest::addColumn<int>("nErrorCode");

    const QVariantMap a{{"ProfileIdentifier", "a"}};
    const QVariantMap b{{"ProfileIdentifier", "b"}};
    const QVariantMap c{{"ProfileIdentifier", "c"}};
    // The listing's values are taken in the order of their keys, and "_computerlevel" sorts before
    // "user", which gives a, b, c. The text inside the array and the number under "version" are no
    // dictionaries and are passed over without an error.
    QTest::newRow("arrays and dictionaries flattened, other values skipped")
        << QVariant(
               QVariantMap{{"_computerlevel", QVariantList{a, QStringLiteral("x"), b}}, {"user", c}, {"version", 1LL}})
        << QStringList{"a", "b", "c"} << 0;
    QTest::newRow("empty listing") << QVariant(QVariantMap()) << QStringList() << int(ProfileError::NoProfileInfo);
    QTest::newRow("empty arrays") << QVariant(QVariantMap{{"user", QVariantList()}}) << QStringList()
                                  << int(ProfileError::NoProfileInfo);
    // The text is a valid property list, so the array is reported as a listing without profiles
    // and not as unreadable, even though it holds a profile dictionary.
    QTest::newRow("array at the top") << QVariant(QVariantList{a}) << QStringList() << int(ProfileError::NoProfileInfo);
    QTest::newRow("not a property list") << QVariant() << QStringList() << int(ProfileError::PropertyListUnreadable);
}

void tst_ProfileImport::parsePlistXML()
{
    QFETCH(QVariant, listing);
    QFETCH(QStringList, qslIdentifiers);
    QFETCH(int, nErrorCode);

    // An invalid QVariant in the row means that plain text is passed instead of a property list.
    const QString qsXml = listing.isValid() ? QString::fromUtf8(CPropertyList::Serialize(listing))
                                            : QStringLiteral("There are no configuration profiles installed");
    LogCapture log;
    ProfileError error;
    const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::parsePlistXML(qsXml, &error);
    QStringList qslFound;
    for (const QVariantMap& profile : profiles)
        qslFound << profile.value(QStringLiteral("ProfileIdentifier")).toString();
    // Order is part of the result, because an import takes the first profile that fits.
    QCOMPARE(qslFound, qslIdentifiers);
    QCOMPARE(error.m_nCode, nErrorCode);
    // Having no profiles is kept apart from being unable to read the listing. Each has its own
    // code and message, and callers build their own message on the description.
    if (nErrorCode == ProfileError::NoProfileInfo) {
        QCOMPARE(error.m_qsDomain, QStringLiteral("com.orvex-software.Orvex.PDF"));
        QCOMPARE(error.m_qsDescription, QStringLiteral("no profile info"));
        QVERIFY(log.Messages().contains(QStringLiteral("no profile info")));
    } else if (nErrorCode == ProfileError::PropertyListUnreadable) {
        QVERIFY(log.Has(QStringLiteral("parsePlistXML failure: line 1")));
    }
}

// Puts several decoys around the payloads that count. Each decoy carries values that would be
// visible in the model if it were read, so an unchanged field is proof that it was passed over.
void tst_ProfileImport::onlyEditionPayloadsFilledIn()
{
    const QVariantMap treeContent{{"Category", QVariantMap{{"name", "Home"}}}};
    // Turns the start page off, brings a ribbon tree and empties the plugin list. None of the
    // three may arrive.
    QVariantMap foreign = Content({Pref("StartPage", {{"Mode", "0"}})});
    foreign.insert(QStringLiteral("RibbonSetRibbonCategory"), QVariantMap{{"RibbonUI", treeContent}});
    foreign.insert(QStringLiteral("Plugins"),
                   QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}, {"UnloadPluginArray", ""}}}}});
    QVariantMap ours = Content({Pref("Advertise", {{"Disable", "1"}})});
    ours.insert(QStringLiteral("Plugins"),
                QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}, {"UnloadPluginArray", "a;"}}}}});
    // Belongs to the second payload of the edition in the same profile. It has neither plugins nor
    // trees, so it also shows what such a payload does to values from the first.
    const QVariantMap more = Content({Pref("HideMyApps", {{"Mode", "1"}})});

    // Another application's payload, and one that carries our identifier under another
    // type, hold no settings of ours; both payloads of ours are read, in order.
    const QList<QVariantMap> profiles{
        InstalledProfile("reader-profile", {Item(kReaderId, foreign)}),
        InstalledProfile("foreign-type-profile", {Item(kEditorId, ours, "com.apple.ManagedClient.preferences")}),
        InstalledProfile("editor-profile", {Item("com.example.other", foreign), Item(kEditorId, ours),
                                            Item(kEditorId, foreign, "com.example.other"), Item(kEditorId, more)}),
        InstalledProfile("second-editor-profile", {Item(kEditorId, Content({Pref("StartPage", {{"Mode", "0"}})}))}),
    };

    EditorXmlData data;
    LogCapture log;
    QVERIFY(OrvexPDFConfigGenerator::ImportProfiles(&data, profiles, true));
    // The reader profile and the one with a foreign type have no payload that fits, so the third
    // profile is the first match. Its identifier, name, UUID and other texts come from the profile
    // itself, not from the payload.
    QCOMPARE(data.m_profileInfo.m_qsIdentifier, QStringLiteral("editor-profile"));
    QCOMPARE(data.m_profileInfo.m_qsDisplayName, QStringLiteral("Name of editor-profile"));
    QCOMPARE(data.m_profileInfo.m_qsUUID, UuidOf(QStringLiteral("editor-profile")));
    QCOMPARE(data.m_profileInfo.m_qsOrganization, QStringLiteral("Org"));
    QCOMPARE(data.m_profileInfo.m_qsDescription, QStringLiteral("Desc"));
    QVERIFY(log.Messages().contains(QStringLiteral("Profile Identifier: editor-profile")));
    // Still the default. The foreign payloads and the second editor profile all turn it off, so
    // this fails if any of them is read, or if the search goes on after the first match.
    QCOMPARE(data.m_bShowStartPage, true);
    QCOMPARE(data.m_bRemoveAdvertise, true);
    QCOMPARE(data.m_bHideMyApps, true);
    // The list comes from the first payload and survives the second one, which has no Plugins key.
    // Lists are emptied once for an import, not again for each payload.
    QCOMPARE(data.m_qsUnloadPluginArray, QStringLiteral("a;"));
    QVERIFY(data.m_domRibbonUI.isNull());
    QVERIFY(data.m_domQuickAccessBar.isNull());

    // A later payload of ours with a tree replaces the tree of an earlier one.
    EditorXmlData other;
    const QVariantMap otherTree{{"Category", QVariantMap{{"name", "View"}}}};
    QVariantMap first = ours;
    first.insert(QStringLiteral("RibbonSetRibbonCategory"), QVariantMap{{"RibbonUI", treeContent}});
    QVariantMap lastWithTree = more;
    lastWithTree.insert(QStringLiteral("RibbonSetRibbonCategory"), QVariantMap{{"RibbonUI", otherTree}});
    // Both payloads carry a tree for the same place, "Home" and then "View". The later one must
    // replace the earlier as a whole, not be merged with it.
    QVERIFY(OrvexPDFConfigGenerator::ImportProfiles(
        &other, {InstalledProfile("p", {Item(kEditorId, first), Item(kEditorId, lastWithTree)})}, true));
    QVERIFY(SameValue(QDomElementToNSDictionary(other.m_domRibbonUI), otherTree));

    // No match, or nothing to look at: false with the model untouched.
    const QVariantMap before = ModelSnapshot(other);
    QVERIFY(!OrvexPDFConfigGenerator::ImportProfiles(&other, {InstalledProfile("r", {Item(kReaderId, first)})}, true));
    QVERIFY(log.Messages().contains(QStringLiteral("No matching profile found for bundle ID: ") + kEditorId));
    // The identifier fits and only the type is foreign, which must be enough to refuse the
    // payload.
    QVERIFY(!OrvexPDFConfigGenerator::ImportProfiles(
        &other, {InstalledProfile("t", {Item(kEditorId, first, "com.example.other")})}, true));
    QVERIFY(!OrvexPDFConfigGenerator::ImportProfiles(&other, {}, true));
    // Profiles that would match are passed, so only the null model can be the cause of the
    // refusal.
    QVERIFY(!OrvexPDFConfigGenerator::ImportProfiles(nullptr, profiles, true));
    QVERIFY(log.Messages().contains(QStringLiteral("Invalid input data or profiles.")));
    QCOMPARE(ModelSnapshot(other), before);
}

// An installed profile with a payload of another application after ours, through the
// stand-in's listing: only ours is read.
void tst_ProfileImport::installedForeignPayloadIgnored()
{
    EditorXmlData source;
    // Chosen to differ from what the foreign payload says, which turns the start page on and
    // empties the plugin list. If that payload were applied after ours, both values would be lost.
    source.m_bShowStartPage = false;
    source.m_qsUnloadPluginArray = QStringLiteral("ovxBatesNumbering.dylib;");
    source.m_profileInfo.m_qsIdentifier = QStringLiteral("host.MINE");
    // A valid UUID, so that the import keeps it and it can be compared at the end.
    source.m_profileInfo.m_qsUUID = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    const QString qsPath = WriteProfile(QStringLiteral("mixed.mobileconfig"), source, true);
    QVERIFY(!qsPath.isEmpty());
    // The generator writes one payload only, so the second is added to the parsed profile, which
    // then overwrites the file in the profiles folder.
    QVariantMap profile = CPropertyList::Parse(ReadAll(qsPath)).toMap();
    QVariantList payloads = profile.value(QStringLiteral("PayloadContent")).toList();
    QCOMPARE(payloads.size(), 1);
    QVariantMap foreign = Content({Pref("StartPage", {{"Mode", "1"}})});
    foreign.insert(QStringLiteral("Plugins"),
                   QVariantList{QVariantMap{{"Plugin", QVariantMap{{"Text", "Plugin"}, {"UnloadPluginArray", ""}}}}});
    foreign.insert(QStringLiteral("PayloadIdentifier"), QStringLiteral("com.example.other"));
    foreign.insert(QStringLiteral("PayloadType"), QStringLiteral("com.example.other"));
    foreign.insert(QStringLiteral("PayloadUUID"), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    foreign.insert(QStringLiteral("PayloadVersion"), 1);
    // Goes behind ours in the list, where it would have the last word if payloads were not
    // filtered.
    payloads.append(foreign);
    profile.insert(QStringLiteral("PayloadContent"), payloads);
    QVERIFY(WriteAll(qsPath, CPropertyList::Serialize(profile)));

    EditorXmlData data;
    QVERIFY(CProfileGenerator::ImportProfile(&data, true));
    QCOMPARE(data.m_profileInfo.m_qsIdentifier, QStringLiteral("host.MINE"));
    QCOMPARE(data.m_bShowStartPage, false);
    QCOMPARE(data.m_qsUnloadPluginArray, QStringLiteral("ovxBatesNumbering.dylib;"));
    QString qsUuid;
    // Finding the identifier goes through the same listing, and the foreign payload must not
    // disturb it either.
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, true), QStringLiteral("host.MINE"));
    QCOMPARE(qsUuid, source.m_profileInfo.m_qsUUID);
}

void tst_ProfileImport::standInListing()
{
    // The names start with a to e because the listing follows the order of the file names: the
    // reader profile is written second but has to come first.
    EditorXmlData data;
    FillNonDefault(data);
    QVERIFY(!WriteProfile(QStringLiteral("b-editor.mobileconfig"), data, true).isEmpty());
    // A copy made before the identifier is changed for the reader profile, to be compared with the
    // editor's entry further down.
    const EditorXmlProfileInfo editorInfo = data.m_profileInfo;
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("reader-id");
    QVERIFY(!WriteProfile(QStringLiteral("a-reader.mobileconfig"), data, false).isEmpty());
    const QDir folder(ProfilesFolder());
    QVERIFY(WriteAll(folder.filePath(QStringLiteral("c-broken.mobileconfig")), "<plist><dict>"));
    QVERIFY(
        WriteAll(folder.filePath(QStringLiteral("d-not-a-profile.plist")), CPropertyList::Serialize(QVariantMap())));
    // Of the five files in the folder only the first two are listed. The broken one is named on
    // standard error; the copy with an upper-case ending and the .plist file do not appear.
    QVERIFY(QFile::copy(folder.filePath(QStringLiteral("b-editor.mobileconfig")),
                        folder.filePath(QStringLiteral("e.MOBILECONFIG"))));

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-output", "stdout-xml", "-type", "configuration"}, options);
    // The broken file must not make the whole command fail, or one bad file would hide every
    // installed profile.
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    QVERIFY2(result.baStdErr.contains("c-broken.mobileconfig"), result.baStdErr.constData());

    // Read strictly: with profiles listed, nothing follows the property list.
    QString qsError;
    const QVariantMap listing = CPropertyList::Parse(result.baStdOut, &qsError).toMap();
    QVERIFY2(!listing.isEmpty(), qPrintable(qsError));
    QCOMPARE(listing.keys(), QStringList{"_computerlevel"});
    const QVariantList profiles = listing.first().toList();
    QCOMPARE(profiles.size(), 2);

    const QVariantMap reader = profiles.at(0).toMap();
    QCOMPARE(reader.value("ProfileIdentifier").toString(), QStringLiteral("reader-id"));
    const QVariantMap editor = profiles.at(1).toMap();
    QCOMPARE(editor.keys(),
             (QStringList{"ProfileDescription", "ProfileDisplayName", "ProfileIdentifier", "ProfileInstallDate",
                          "ProfileItems", "ProfileOrganization", "ProfileRemovalDisallowed", "ProfileType",
                          "ProfileUUID", "ProfileVerificationState", "ProfileVersion"}));
    QCOMPARE(editor.value("ProfileDisplayName").toString(), QStringLiteral("Orvex PDF Editor"));
    QCOMPARE(editor.value("ProfileIdentifier").toString(), editorInfo.m_qsIdentifier);
    QCOMPARE(editor.value("ProfileUUID").toString(), editorInfo.m_qsUUID);
    QCOMPARE(editor.value("ProfileOrganization").toString(), QStringLiteral("Orvex Software Inc."));
    // A text and not a boolean, which SameValue would tell apart.
    QVERIFY(SameValue(editor.value("ProfileRemovalDisallowed"), QStringLiteral("FALSE")));
    QVERIFY(SameValue(editor.value("ProfileType"), QStringLiteral("Configuration")));
    QVERIFY(SameValue(editor.value("ProfileVerificationState"), QStringLiteral("unsigned")));
    QVERIFY(SameValue(editor.value("ProfileVersion"), 1LL));
    // The install date is the file's modification time, in UTC.
    const QDateTime modified = QFileInfo(folder.filePath(QStringLiteral("b-editor.mobileconfig"))).lastModified();
    // Converted to UTC before formatting, because the fixed " +0000" would be wrong for a local
    // time. The format has whole seconds.
    QCOMPARE(editor.value("ProfileInstallDate").toString(),
             modified.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"));

    const QVariantList items = editor.value("ProfileItems").toList();
    QCOMPARE(items.size(), 1);
    const QVariantMap item = items.first().toMap();
    QCOMPARE(item.keys(),
             (QStringList{"PayloadContent", "PayloadIdentifier", "PayloadType", "PayloadUUID", "PayloadVersion"}));
    QCOMPARE(item.value("PayloadIdentifier").toString(), kEditorId);
    QCOMPARE(item.value("PayloadType").toString(), kEditorId + QStringLiteral(".settings"));
    QVERIFY(SameValue(item.value("PayloadVersion"), 1LL));
    // Only the settings move into PayloadContent. The identifier, type, UUID and version stay on
    // the item itself, which is why a file and a listing are read by different code paths.
    QCOMPARE(item.value("PayloadContent").toMap().keys(),
             (QStringList{"Plugins", "Preferences", "RibbonSetRibbonCategory", "RibbonSetTabElements"}));

    // A folder that does not exist lists nothing; the options may come in either order.
    QVERIFY(QDir(ProfilesFolder()).removeRecursively());
    const CommandResult none =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-type", "configuration", "-output", "stdout-xml"}, options);
    QVERIFY2(none.bSuccess, none.baStdErr.constData());
    // With nothing installed, a line of plain text follows the property list. A strict parse would
    // refuse that, so the next check allows text after the root.
    QVERIFY(none.baStdOut.endsWith("<dict/>\n</plist>\nThere are no configuration profiles installed\n"));
    QVERIFY(SameValue(CPropertyList::Parse(none.baStdOut, nullptr, CPropertyList::AfterRoot::AnyText), QVariantMap()));
}

void tst_ProfileImport::standInRefusesOtherArguments_data()
{
    QTest::addColumn<QStringList>("qslArguments");

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("other verb") << QStringList{"list"};
    QTest::newRow("options missing") << QStringList{"show", "-type", "configuration"};
    QTest::newRow("other output") << QStringList{"show", "-output", "stdout", "-type", "configuration"};
    QTest::newRow("other type") << QStringList{"show", "-output", "stdout-xml", "-type", "enrollment"};
    // As many arguments as the correct call has, so counting them is not enough to notice that
    // -output is missing.
    QTest::newRow("option twice") << QStringList{"show", "-type", "configuration", "-type", "configuration"};
}

void tst_ProfileImport::standInRefusesOtherArguments()
{
    QFETCH(QStringList, qslArguments);

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result = RunBounded(ToolPath(Tool::Profiles), qslArguments, options);
    // Tells a refusal from a program that could not be run at all; both would leave bSuccess
    // false.
    QVERIFY(result.bStarted);
    QVERIFY(!result.bSuccess);
    QVERIFY(result.baStdErr.contains("usage: profiles show -output stdout-xml -type configuration"));
    // The usage goes to standard error only, so a caller that reads standard output never takes it
    // for a listing.
    QVERIFY(result.baStdOut.isEmpty());
}

// Relies on init having left the profiles folder empty, so the real command path runs and reports
// that nothing is installed.
void tst_ProfileImport::emptyListingGivesNoProfileInfo()
{
    EditorXmlData data;
    FillNonDefault(data);
    const QVariantMap before = ModelSnapshot(data);

    LogCapture log;
    QVERIFY(!CProfileGenerator::ImportProfile(&data, true));
    QVERIFY(log.Messages().contains(QStringLiteral("no profile info")));
    // The reason appears first on its own from the parser, then with the context of the system
    // profiles, and last comes the overall failure. All three are expected in the log.
    QVERIFY(log.Messages().contains(QStringLiteral("Error parsing system profiles: no profile info")));
    QVERIFY(log.Messages().contains(QStringLiteral("Failed to load system profiles.")));
    QCOMPARE(ModelSnapshot(data), before);

    QString qsUuid = QStringLiteral("kept");
    // When no profile is found the identifier is empty and the caller's UUID is left as it was, so
    // a caller has to go by the identifier.
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, true), QString());
    QCOMPARE(qsUuid, QStringLiteral("kept"));
    QVERIFY(!CProfileGenerator::ImportProfile(nullptr, true));
    QVERIFY(log.Messages().contains(QStringLiteral("Invalid EditorXmlData.")));
}

// Three installed profiles, told apart by file names that sort as 0, a and b. The reader's comes
// first of all, so taking simply the first entry would be wrong for the editor.
void tst_ProfileImport::installedFirstProfileWins()
{
    EditorXmlData data;
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("host.READER");
    data.m_profileInfo.m_qsUUID = UuidOf(QStringLiteral("READER"));
    QVERIFY(!WriteProfile(QStringLiteral("0-reader.mobileconfig"), data, false).isEmpty());
    data.m_bShowStartPage = false;
    // The same model is used for all three files, so a change made for one carries over to the
    // next: the toolbar set here is in the second editor profile as well.
    data.m_domQuickAccessBar = Tree(QStringLiteral("<QuickAccessBar><Command name=\"Save\"/></QuickAccessBar>"));
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("host.FIRST");
    data.m_profileInfo.m_qsUUID = UuidOf(QStringLiteral("FIRST"));
    QVERIFY(!WriteProfile(QStringLiteral("a-first.mobileconfig"), data, true).isEmpty());
    // The two flags are the opposite of the first editor profile's, so a mix of both profiles
    // would be seen in either of them.
    data.m_bShowStartPage = true;
    data.m_bHideMyApps = true;
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("host.SECOND");
    data.m_profileInfo.m_qsUUID = UuidOf(QStringLiteral("SECOND"));
    QVERIFY(!WriteProfile(QStringLiteral("b-second.mobileconfig"), data, true).isEmpty());

    EditorXmlData target;
    QVERIFY(CProfileGenerator::ImportProfile(&target, true));
    QCOMPARE(target.m_profileInfo.m_qsIdentifier, QStringLiteral("host.FIRST"));
    QCOMPARE(target.m_profileInfo.m_qsUUID, UuidOf(QStringLiteral("FIRST")));
    QCOMPARE(target.m_profileInfo.m_qsDisplayName, QStringLiteral("Orvex PDF Editor"));
    QCOMPARE(target.m_bShowStartPage, false);
    // Set only in the second editor profile, so true here would mean that both had been applied.
    QCOMPARE(target.m_bHideMyApps, false);
    QVERIFY(SameValue(QDomElementToNSDictionary(target.m_domQuickAccessBar),
                      QVariantMap{{"Command", QVariantMap{{"name", "Save"}}}}));

    QString qsUuid;
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, true), QStringLiteral("host.FIRST"));
    QCOMPARE(qsUuid, UuidOf(QStringLiteral("FIRST")));
    // The same listing asked for the other edition gives the reader profile and overwrites the
    // UUID from the previous call.
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, false), QStringLiteral("host.READER"));
    QCOMPARE(qsUuid, UuidOf(QStringLiteral("READER")));

    // Only a reader profile installed: no identifier for the editor.
    QVERIFY(QFile::remove(QDir(ProfilesFolder()).filePath(QStringLiteral("a-first.mobileconfig"))));
    QVERIFY(QFile::remove(QDir(ProfilesFolder()).filePath(QStringLiteral("b-second.mobileconfig"))));
    LogCapture log;
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsUuid, true), QString());
    QVERIFY(
        log.Messages().contains(QStringLiteral("No matching profile identifier found for bundle ID: ") + kEditorId));
}

void tst_ProfileImport::installedSignedProfile()
{
    if (!m_bCanSign)
        QSKIP("openssl could not make a signing identity");

    EditorXmlData source;
    FillNonDefault(source);
    const QString qsSigned = QDir(ProfilesFolder()).filePath(QStringLiteral("signed.mobileconfig"));
    QVERIFY(WriteSignedProfile(source, qsSigned));

    EditorXmlData target;
    QVERIFY(CProfileGenerator::ImportProfile(&target, true));
    QCOMPARE(target.m_profileInfo.m_qsIdentifier, source.m_profileInfo.m_qsIdentifier);
    QCOMPARE(target.m_qsLoginDomainList, source.m_qsLoginDomainList);
    QVERIFY(
        SameValue(QDomElementToNSDictionary(target.m_domRibbonUI), QDomElementToNSDictionary(source.m_domRibbonUI)));
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult verified =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-output", "stdout-xml", "-type", "configuration"}, options);
    // Every step gives an empty value when something is missing, so a broken listing ends as an
    // empty map and fails the check on the state instead of crashing.
    const QVariantMap listed =
        CPropertyList::Parse(verified.baStdOut).toMap().value("_computerlevel").toList().value(0).toMap();
    QVERIFY(SameValue(listed.value("ProfileVerificationState"), QStringLiteral("verified")));

    // A signature that does not verify: the file is left out.
    QByteArray baTampered = ReadAll(qsSigned);
    // As for a single file, one letter is changed and the length kept, so the message can still be
    // decoded and only the signature is wrong.
    const int nPos = baTampered.indexOf("example.com");
    QVERIFY(nPos > 0);
    baTampered[nPos] = 'E';
    QVERIFY(WriteAll(qsSigned, baTampered));
    const CommandResult result =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-output", "stdout-xml", "-type", "configuration"}, options);
    // Leaving a file out is not a failure of the command. The reason goes to standard error, and
    // the listing is the one for an empty folder, including its line of text, hence AnyText below.
    QVERIFY(result.bSuccess);
    QVERIFY2(result.baStdErr.contains("the signature does not verify"), result.baStdErr.constData());
    QVERIFY(
        SameValue(CPropertyList::Parse(result.baStdOut, nullptr, CPropertyList::AfterRoot::AnyText), QVariantMap()));
}

void tst_ProfileImport::standInJudgesEachFile_data()
{
    QTest::addColumn<QString>("qsKind");
    QTest::addColumn<int>("nDepth");
    QTest::addColumn<bool>("bListed");
    QTest::addColumn<QString>("qsReason");

    // The listing nests a profile's values three levels deeper than its file.
    QTest::newRow("nested 253 levels") << "deep" << 253 << true << QString();
    // The limit is 256 levels. With three added by the listing, 253 comes to exactly 256 and fits,
    // while 254 comes to 257 and does not.
    QTest::newRow("nested 254 levels") << "deep" << 254 << false << "cannot be listed: ";
    QTest::newRow("nested 256 levels") << "deep" << 256 << false << "cannot be listed: ";
    // Here the file itself is already beyond the limit, so it is refused while being read and the
    // reason is a different one.
    QTest::newRow("nested 257 levels") << "deep" << 257 << false << "deeper than 256 levels";
    QTest::newRow("fifo") << "fifo" << 0 << false << "not a regular file";
    QTest::newRow("link to a fifo") << "link to fifo" << 0 << false << "a symbolic link";
    QTest::newRow("link to a profile") << "link to profile" << 0 << false << "a symbolic link";
}

// A file the listing cannot hold is left out with its reason; the others are
// listed, and nothing blocks on a fifo.
void tst_ProfileImport::standInJudgesEachFile()
{
    QFETCH(QString, qsKind);
    QFETCH(int, nDepth);
    QFETCH(bool, bListed);
    QFETCH(QString, qsReason);

    EditorXmlData data;
    FillNonDefault(data);
    QVERIFY(!WriteProfile(QStringLiteral("a-normal.mobileconfig"), data, true).isEmpty());
    const QString qsOdd = QDir(ProfilesFolder()).filePath(QStringLiteral("b-odd.mobileconfig"));
    // Lies outside the profiles folder, so that only the link to it is judged and not the fifo as
    // well. The row's name is part of it because this directory is not cleared between rows.
    const QString qsFifo = m_tempDir.filePath(QStringLiteral("fifo-%1").arg(QTest::currentDataTag()));
    // Three levels are used up before the arrays begin, so a depth of 253 needs 250 of them.
    if (qsKind == QLatin1String("deep")) {
        // Top-level dictionary, PayloadContent, payload, then arrays to nDepth.
        QVERIFY(WriteAll(qsOdd, "<plist><dict><key>PayloadIdentifier</key><string>deep</string>"
                                "<key>PayloadContent</key><array><dict><key>Deep</key>" +
                                    QByteArray("<array>").repeated(nDepth - 3) +
                                    QByteArray("</array>").repeated(nDepth - 3) + "</dict></array></dict></plist>"));
    } else if (qsKind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(qsOdd).constData(), 0600) == 0);
    } else if (qsKind == QLatin1String("link to fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(qsFifo).constData(), 0600) == 0);
        QVERIFY(QFile::link(qsFifo, qsOdd));
    } else {
        // The target is a good profile in the same folder. If the link were followed, its
        // identifier would be listed twice.
        QVERIFY(QFile::link(QDir(ProfilesFolder()).filePath(QStringLiteral("a-normal.mobileconfig")), qsOdd));
    }

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-output", "stdout-xml", "-type", "configuration"}, options);
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    const QVariantList profiles = CPropertyList::Parse(result.baStdOut).toMap().value("_computerlevel").toList();
    QStringList qslIdentifiers;
    for (const QVariant& profile : profiles)
        qslIdentifiers << profile.toMap().value("ProfileIdentifier").toString();
    // The ordinary profile is expected in every row, since its name sorts first and nothing about
    // the odd file may keep it out.
    QStringList qslExpected{data.m_profileInfo.m_qsIdentifier};
    if (bListed)
        qslExpected << QStringLiteral("deep");
    QCOMPARE(qslIdentifiers, qslExpected);
    if (bListed) {
        // A file that is listed gives no message at all.
        QCOMPARE(result.baStdErr, QByteArray());
    } else {
        const QString qsStdErr = QString::fromUtf8(result.baStdErr);
        // A message starts with the tool's name and the full path, so the user can tell which file
        // was left out.
        QVERIFY2(qsStdErr.startsWith(QStringLiteral("profiles: %1: ").arg(qsOdd)), qPrintable(qsStdErr));
        QVERIFY2(qsStdErr.contains(qsReason), qPrintable(qsStdErr));
    }

    EditorXmlData target;
    // The import has to work in every row. The deeply nested profile, even when listed, has no
    // payload of the edition and is passed over.
    QVERIFY(CProfileGenerator::ImportProfile(&target, true));
    QCOMPARE(target.m_profileInfo.m_qsIdentifier, data.m_profileInfo.m_qsIdentifier);
}

// Two profiles of 40 MiB each would make a listing larger than the tool reads:
// the second one is left out, and the first stays readable.
void tst_ProfileImport::standInKeepsListingReadable()
{
    EditorXmlData data;
    FillNonDefault(data);
    // The letter takes one byte in UTF-8, so this setting alone makes the file a little larger
    // than 40 MiB. It is also large enough that only one such profile fits into the listing.
    data.m_qsUnloadPluginArray = QString(40 * 1024 * 1024, QLatin1Char('x'));
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("host.FIRST");
    const QString qsFirst = WriteProfile(QStringLiteral("a-first.mobileconfig"), data, true);
    QVERIFY(!qsFirst.isEmpty());
    const QString qsSecond = QDir(ProfilesFolder()).filePath(QStringLiteral("b-second.mobileconfig"));
    // Copying the bytes with another identifier avoids generating the large profile a second time,
    // and only the name tells the two apart.
    QVERIFY(WriteAll(qsSecond, ReadAll(qsFirst).replace("host.FIRST", "host.SECOND")));

    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result =
        RunBounded(ToolPath(Tool::Profiles), {"show", "-output", "stdout-xml", "-type", "configuration"}, options);
    QVERIFY(result.bSuccess);
    QVERIFY(result.baStdOut.size() <= CPropertyList::kMaxInputSize);
    QVERIFY2(result.baStdErr.startsWith(QStringLiteral("profiles: %1: left out").arg(qsSecond).toUtf8()),
             result.baStdErr.constData());

    // The tool's reader takes the listing.
    ProfileError error;
    const QList<QVariantMap> profiles =
        OrvexPDFConfigGenerator::parsePlistXML(QString::fromUtf8(result.baStdOut), &error);
    QCOMPARE(profiles.size(), 1);
    // The profile that comes first in the folder is kept, which is also the one an import would
    // take.
    QCOMPARE(profiles.first().value("ProfileIdentifier").toString(), QStringLiteral("host.FIRST"));
}

// The command is replaced by a helper that records its arguments and exits with the status given
// to it, so both the call and the handling of a failure can be checked.
void tst_ProfileImport::failingProfilesCommand()
{
    const QString qsRecord = m_tempDir.filePath(QStringLiteral("profiles-args"));
    ScopedEnv tool("ORVEX_TOOL_PROFILES", QFile::encodeName(TestHelperPath(QStringLiteral("record_args"))));
    ScopedEnv record("ORVEX_RECORD_FILE", QFile::encodeName(qsRecord));
    ScopedEnv status("ORVEX_RECORD_EXIT", "3");

    EditorXmlData data;
    // A default model is enough here, as any import would at least fill in the profile's
    // identifier.
    const QVariantMap before = ModelSnapshot(data);
    LogCapture log;
    QVERIFY(!CProfileGenerator::ImportProfile(&data, true));
    QVERIFY2(log.Messages().contains(QStringLiteral("Command failed with error: err:show")),
             qPrintable(log.Messages().join('\n')));
    QVERIFY(log.Messages().contains(QStringLiteral("Failed to load system profiles.")));
    QCOMPARE(ModelSnapshot(data), before);

    bool bOk = false;
    QCOMPARE(ReadRecordedArgs(qsRecord, &bOk),
             (QStringList{"show", "-output", "stdout-xml", "-type", "configuration"}));
    QVERIFY(bOk);
}

void tst_ProfileImport::macosListings_data()
{
    QTest::addColumn<QString>("qsFixture");
    QTest::addColumn<QString>("qsIdentifier");
    QTest::addColumn<QString>("qsUuid");

    QTest::newRow("device profile") << "profiles-show-computerlevel.xml"
                                    << "mac-mini.6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F"
                                    << "6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F";
    // An XML declaration may stand only at the very beginning of a document, so the empty line in
    // front has to be dealt with before parsing.
    QTest::newRow("device profile after an empty line") << "profiles-show-leading-empty-line.xml"
                                                        << "mac-mini.6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F"
                                                        << "6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F";
    // The profile expected here is the user's, so an import has to look beyond the computer's part
    // of the listing.
    QTest::newRow("device and user profiles") << "profiles-show-computer-and-user.xml"
                                              << "user-mac.2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901"
                                              << "2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901";
    // Empty texts in a row mean that nothing can be imported; the test derives the expected
    // outcome from them.
    QTest::newRow("nothing installed, with the line after the listing")
        << "profiles-show-empty.xml" << QString() << QString();
    QTest::newRow("nothing installed") << "profiles-show-empty-no-text.xml" << QString() << QString();
    QTest::newRow("nothing installed, between an empty line and a line of text")
        << "profiles-show-empty-leading-empty-line.xml" << QString() << QString();
}

// What the profiles command prints on macOS, through a stub, read by the tool.
void tst_ProfileImport::macosListings()
{
    QFETCH(QString, qsFixture);
    QFETCH(QString, qsIdentifier);
    QFETCH(QString, qsUuid);

    // Gives an empty path when the fixture cannot be found, which the check below turns into a
    // clear failure instead of a stub that prints nothing.
    const QString qsListing = QFINDTESTDATA(QStringLiteral("../fixtures/macos/") + qsFixture);
    QVERIFY(!qsListing.isEmpty());
    // The stub ignores its arguments and prints the recorded listing as it is. It is written anew
    // for each row, with that row's file.
    const QString qsStub = WriteScript(m_tempDir.filePath(QStringLiteral("profiles-stub")),
                                       QStringLiteral("exec cat '%1'").arg(qsListing));
    QVERIFY(!qsStub.isEmpty());
    const ScopedEnv tool("ORVEX_TOOL_PROFILES", QFile::encodeName(qsStub));

    EditorXmlData data;
    LogCapture log;
    const bool bImported = CProfileGenerator::ImportProfile(&data, true);
    QCOMPARE(bImported, !qsIdentifier.isEmpty());
    QString qsSystemUuid;
    // Expects an empty identifier for the rows without a profile, so one comparison serves both
    // outcomes.
    QCOMPARE(CProfileGenerator::GetSysProfileIdentifier(qsSystemUuid, true), qsIdentifier);
    if (!bImported) {
        // An empty listing is no read error, so Retrieve says that nothing is installed.
        QVERIFY(log.Messages().contains(QStringLiteral("Error parsing system profiles: no profile info")));
        // This sets the empty listings apart from damaged ones: the line of text or the empty line
        // around the property list must not count as unreadable.
        QVERIFY(!log.Has(QStringLiteral("parsePlistXML failure")));
        return;
    }
    QCOMPARE(qsSystemUuid, qsUuid);
    QCOMPARE(data.m_profileInfo.m_qsIdentifier, qsIdentifier);
    QCOMPARE(data.m_profileInfo.m_qsUUID, qsUuid);
    QCOMPARE(data.m_profileInfo.m_qsDisplayName, QStringLiteral("Orvex PDF Editor"));
    QCOMPARE(data.m_profileInfo.m_qsOrganization, QStringLiteral("Orvex Software Inc."));
    QCOMPARE(data.m_profileInfo.m_qsDescription, QStringLiteral("Settings for Orvex PDF Editor"));
    QCOMPARE(data.m_bShowStartPage, false);
    // The letter outside ASCII shows that the command's output is decoded as UTF-8 on its way into
    // the model.
    QCOMPARE(data.m_qsLoginDomainList, QStringLiteral("example.com;Zoë.example"));
    QCOMPARE(data.m_qsUnloadPluginArray, QStringLiteral("Spelling Checker.fpi;"));
}

// The stand-in prints the same listing, byte for byte, for the profile behind it.
void tst_ProfileImport::standInPrintsMacosListing()
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const QStringList qslShow{"show", "-output", "stdout-xml", "-type", "configuration"};
    // Has to run before the profile is put into the folder, while init has just left it empty.
    const CommandResult empty = RunBounded(ToolPath(Tool::Profiles), qslShow, options);
    QVERIFY(empty.bSuccess);
    QCOMPARE(QString::fromUtf8(empty.baStdOut),
             QString::fromUtf8(ReadAll(QFINDTESTDATA("../fixtures/macos/profiles-show-empty.xml"))));

    // Only the second half needs a signature, so the empty listing is checked even without
    // openssl.
    if (!m_bCanSign)
        QSKIP("openssl could not make a signing identity");
    const QString qsInstalled = QDir(ProfilesFolder()).filePath(QStringLiteral("editor.mobileconfig"));
    // The fixture is signed afresh in each run. The listing shows the profile and the state of its
    // signature, not the signature's bytes, so the output can still be compared byte for byte.
    QVERIFY(SignWithOpenSsl(QFINDTESTDATA("../fixtures/macos/installed-editor.mobileconfig"), qsInstalled, m_qsCert,
                            m_qsKey));
    // The listing shows the file's modification time as the install date, so it has to be the
    // moment recorded in the fixture. It is given in UTC to be independent of the machine's time
    // zone.
    const QDateTime installed(QDate(2025, 10, 17), QTime(21, 36, 52), Qt::UTC);
    const utimbuf times{installed.toSecsSinceEpoch(), installed.toSecsSinceEpoch()};
    // Comes after signing, because writing the file would set the modification time to the present
    // again.
    QVERIFY(::utime(QFile::encodeName(qsInstalled).constData(), &times) == 0);

    const CommandResult listing = RunBounded(ToolPath(Tool::Profiles), qslShow, options);
    QVERIFY2(listing.bSuccess, listing.baStdErr.constData());
    // The profile must be accepted without any remark; a message here would explain a difference
    // in the listing below.
    QCOMPARE(listing.baStdErr, QByteArray());
    QCOMPARE(QString::fromUtf8(listing.baStdOut),
             QString::fromUtf8(ReadAll(QFINDTESTDATA("../fixtures/macos/profiles-show-computerlevel.xml"))));
}

QTEST_GUILESS_MAIN(tst_ProfileImport)
#include "tst_profileimport.moc"
