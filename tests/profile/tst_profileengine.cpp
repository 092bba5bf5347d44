// The profile writer and reader of the widget-free engine, which the window and the
// command line share: signing, the kinds of failure with their reasons, and the edition
// a profile file is for.

#include "ProfileTestHelpers.h"
#include "formats/CPropertyList.h"
#include "profile/CProfileGenerator.h"
#include "profile/CProfileReader.h"
#include "profile/CProfileWriter.h"
#include "settings/EditorXmlData.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Lets a QVariant carry the failure kind, which addColumn and QFETCH need for a column of this
// type. The macro has to stand outside any namespace and ahead of the first use of the type in the
// data function.
Q_DECLARE_METATYPE(ProfileResult::Failure)

class tst_ProfileEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signedProfileReplacesOutput();
    void writeFailures_data();
    void writeFailures();
    void readFindsEdition_data();
    void readFindsEdition();

private:
    QString WriteProfile(const QString& qsName, bool bIsEditor, const QString& qsSignIdentity = QString());

    // Shared by all tests and removed with its contents when the test object goes. Nothing clears
    // it between tests, so each test picks file names that do not depend on what another one left.
    QTemporaryDir m_dir;
    QString m_qsOpenSsl;
};

void tst_ProfileEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_qsOpenSsl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!m_qsOpenSsl.isEmpty(), "openssl makes the signing identity (scripts/setup installs it)");
    // The security stand-in finds its identities under XDG_DATA_HOME.
    const QString qsIdentities = m_dir.filePath(QStringLiteral("data/orvex-customization-tool/identities"));
    QVERIFY(QDir().mkpath(qsIdentities));
    // Child processes inherit this, so it must be set before a test signs or verifies. It names
    // the data folder, two levels above the identities folder made just before.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    QString qsCert;
    QString qsKey;
    QVERIFY(MakeSigningIdentity(qsIdentities, &qsCert, &qsKey));
    QVERIFY(QFile::setPermissions(qsCert, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(qsKey, QFile::ReadOwner | QFile::WriteOwner));
}

// Returns the output path only when the writer reports success, and an empty text otherwise, so a
// caller sees a failure by comparing with the path it expects. The request only points at the
// local model, which lives until Write has returned.
QString tst_ProfileEngine::WriteProfile(const QString& qsName, bool bIsEditor, const QString& qsSignIdentity)
{
    EditorXmlData data;
    FillNonDefault(data);
    ProfileWriteRequest request;
    request.qsOutput = m_dir.filePath(qsName);
    request.pData = &data;
    request.edition = Edition::FromIsEditor(bIsEditor);
    request.qsSignIdentity = qsSignIdentity;
    return CProfileWriter::Write(request).bOk ? request.qsOutput : QString();
}

// The signed message replaces an earlier profile whole; openssl finds the profile in it.
void tst_ProfileEngine::signedProfileReplacesOutput()
{
    const QString qsPath = m_dir.filePath(QStringLiteral("Signed.mobileconfig"));
    QVERIFY(WriteAll(qsPath, "an earlier profile"));
    QCOMPARE(WriteProfile(QStringLiteral("Signed.mobileconfig"), true, QStringLiteral("Orvex Test Signer")), qsPath);
    QVERIFY(CProfileReader::IsSignedData(qsPath));
    QVERIFY(CProfileGenerator::CheckProfileSign(qsPath));

    QString qsOutput;
    const QString qsContent = m_dir.filePath(QStringLiteral("content.plist"));
    // The -noverify option skips the check of the signer's certificate, which is self-signed and
    // has no issuer to be traced to; the signature over the content is still checked. The content
    // goes to a file of its own, so messages of openssl cannot mix with it.
    QVERIFY2(RunTool(m_qsOpenSsl,
                     {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-noverify"),
                      QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), qsPath,
                      QStringLiteral("-out"), qsContent},
                     &qsOutput),
             qPrintable(qsOutput));
    const QVariantMap profile = CPropertyList::Parse(ReadAll(qsContent)).toMap();
    QCOMPARE(profile.value(QStringLiteral("PayloadDisplayName")).toString(), QStringLiteral("Orvex PDF Editor"));
    // The counterpart of the check above: without an identity the output must not be taken for
    // signed data, or IsSignedData could pass by answering yes to everything.
    QVERIFY(!CProfileReader::IsSignedData(WriteProfile(QStringLiteral("Plain.mobileconfig"), true)));
}

// The reasons are fragments looked for anywhere in the result's text, so they leave out the parts
// that vary, such as paths.
void tst_ProfileEngine::writeFailures_data()
{
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<ProfileResult::Failure>("failure");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("identity nobody has") << "identity" << ProfileResult::Failure::WorkFailed
                                         << "Failed to sign profile:";
    QTest::newRow("setting a profile cannot carry")
        << "character" << ProfileResult::Failure::BadInput << "Error generating mobileconfig:";
    QTest::newRow("folder missing") << "folder" << ProfileResult::Failure::WorkFailed << "cannot open";
}

// Each failure says why and of which kind, and leaves the earlier output as it was.
void tst_ProfileEngine::writeFailures()
{
    QFETCH(QString, qsCase);
    QFETCH(ProfileResult::Failure, failure);
    QFETCH(QString, qsReason);

    EditorXmlData data;
    FillNonDefault(data);
    const QString qsPath = m_dir.filePath(QStringLiteral("Earlier.mobileconfig"));
    QVERIFY(WriteAll(qsPath, "an earlier profile"));
    ProfileWriteRequest request;
    request.qsOutput = qsPath;
    request.pData = &data;
    // Each case spoils one part of an otherwise complete request. Because pData points at the
    // model, the control character put into it after the pointer was stored still reaches the
    // writer.
    if (qsCase == QLatin1String("identity"))
        request.qsSignIdentity = QStringLiteral("Nobody Signer");
    else if (qsCase == QLatin1String("character"))
        data.m_qsLoginDomainList = QStringLiteral("a\x02.example");
    else
        request.qsOutput = m_dir.filePath(QStringLiteral("missing/Earlier.mobileconfig"));

    const ProfileResult result = CProfileWriter::Write(request);
    QVERIFY(!result.bOk);
    QCOMPARE(result.failure, failure);
    QVERIFY2(result.qsReason.contains(qsReason), qPrintable(result.qsReason));
    // For the missing folder the request names another path, so there this only shows that the
    // earlier file was not touched on the way.
    QCOMPARE(ReadAll(qsPath), QByteArray("an earlier profile"));
}

// An expected reason is the start of the message. Rows that are read carry none, since the test
// returns before looking at it.
void tst_ProfileEngine::readFindsEdition_data()
{
    QTest::addColumn<QString>("qsCase");
    QTest::addColumn<bool>("bRead");
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("editor profile") << "editor" << true << true << QString();
    QTest::newRow("reader profile") << "reader" << true << false << QString();
    QTest::newRow("payload for another application")
        << "other" << false << false << "its payload is for neither Orvex PDF Editor nor Orvex PDF Reader";
    QTest::newRow("missing file") << "missing" << false << false << "it cannot be opened:";
    QTest::newRow("not a property list") << "text" << false << false << "line 1, column 1:";
}

// A file whose edition is not known is read for the edition its payload names; a file
// that cannot be read leaves the model as it was and says why.
void tst_ProfileEngine::readFindsEdition()
{
    QFETCH(QString, qsCase);
    QFETCH(bool, bRead);
    QFETCH(bool, bIsEditor);
    QFETCH(QString, qsReason);

    // The "missing" case matches no branch below, so nothing is written and the path stays without
    // a file.
    QString qsPath = m_dir.filePath(qsCase + QStringLiteral(".mobileconfig"));
    if (qsCase == QLatin1String("editor") || qsCase == QLatin1String("reader")) {
        QCOMPARE(WriteProfile(qsCase + QStringLiteral(".mobileconfig"), qsCase == QLatin1String("editor")), qsPath);
    } else if (qsCase == QLatin1String("other")) {
        const QString qsEditor = WriteProfile(QStringLiteral("source.mobileconfig"), true);
        // The "<" in the pattern ties the match to the end of an element's text. The payload's
        // identifier is replaced, while its type, which goes on with ".settings", keeps the
        // editor's name.
        QVERIFY(
            WriteAll(qsPath, ReadAll(qsEditor).replace("com.orvex-software.Orvex.PDF.Editor<", "com.example.other<")));
    } else if (qsCase == QLatin1String("text")) {
        QVERIFY(WriteAll(qsPath, "not a profile"));
    }

    EditorXmlData data;
    const QVariantMap before = ModelSnapshot(data);
    // Starts as the wrong edition, so a reader that never sets it cannot pass: for the editor row
    // it begins as the reader edition and has to be changed.
    Edition found = Edition::FromIsEditor(!bIsEditor);
    const ProfileResult result = CProfileReader::ReadFileOfEitherEdition(qsPath, &data, &found);
    QCOMPARE(result.bOk, bRead);
    if (bRead) {
        QCOMPARE(found.IsEditor(), bIsEditor);
        EditorXmlData expected;
        FillNonDefault(expected);
        QCOMPARE(data.m_qsLoginDomainList, expected.m_qsLoginDomainList);
        return;
    }
    // A file that cannot be opened counts as bad input here, just like one whose content is of no
    // use.
    QCOMPARE(result.failure, ProfileResult::Failure::BadInput);
    QVERIFY2(result.qsReason.startsWith(qsReason), qPrintable(result.qsReason));
    QCOMPARE(ModelSnapshot(data), before);
}

QTEST_GUILESS_MAIN(tst_ProfileEngine)
#include "tst_profileengine.moc"
