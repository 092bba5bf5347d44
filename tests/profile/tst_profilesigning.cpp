#include "common/dlg_sign_profile.h"
#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"
#include "signing/CSignIdentities.h"
#include "support/ModalDialogs.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects the lines logged in the profile category while it lives.
class ProfileLog
{
public:
    // Starts with an empty list, so lines from an earlier log cannot satisfy a later check. Two of
    // these must not overlap: the inner one would record Collect itself as the previous handler,
    // and Collect would then call itself without end.
    ProfileLog()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(Collect);
        // The handler is kept twice: the member serves the destructor, while the static copy
        // serves Collect, which is a plain function without an object.
        Previous() = m_previous;
    }
    // Puts back the handler found at construction. The collected lines stay in the static list
    // until the next ProfileLog clears it.
    ~ProfileLog() { qInstallMessageHandler(m_previous); }
    // A copy would reinstall the previous handler when it dies, ending the collection while the
    // first object still lives.
    ProfileLog(const ProfileLog&) = delete;
    ProfileLog& operator=(const ProfileLog&) = delete;

    // A function-local static, because the message handler has no object to store into. It returns
    // a reference, so the constructor can clear the list and Collect can append to it.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    // The first line that starts with qsStart, or a null text.
    static QString LineStartingWith(const QString& qsStart)
    {
        for (const QString& qsLine : Lines()) {
            if (qsLine.startsWith(qsStart))
                return qsLine;
        }
        // Callers test isNull(), or compare with QString(), to tell that nothing matched.
        return QString();
    }

private:
    static QtMessageHandler& Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    // Messages are forwarded whatever their category, so the handler that was installed before
    // still sees the complete output of the run.
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
    {
        // qstrcmp accepts a null pointer, so a message logged without a category is just not
        // collected.
        if (qstrcmp(context.category, "orvex.profile") == 0)
            Lines() << qsMessage;
        // Previous() is still null while the constructor is between installing Collect and storing
        // the old handler, so it is checked before the call.
        if (Previous())
            Previous()(type, context, qsMessage);
    }

    QtMessageHandler m_previous = nullptr;
};

// Asks for captured output because the tests compare baStdOut and baStdErr as well as the exit
// status.
CommandResult Run(const QString& qsProgram, const QStringList& arguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunBounded(qsProgram, arguments, options);
}

// Creates or replaces a file and gives it exactly the requested permissions, whatever the umask
// is. A short write counts as a failure.
bool WriteAll(const QString& qsPath, const QByteArray& baContent, QFile::Permissions permissions)
{
    QFile file(qsPath);
    // The permissions are set last, after the content is written through the open handle. A mode
    // without write access, such as the ReadOwner used for one-file PEM identities, therefore does
    // not get in the way of the write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(baContent) == baContent.size() &&
           file.setPermissions(permissions);
}

// Takes a numeric mode so that the data tables can state it in octal, just as the tool's messages
// print it. Unlike the mode given to a create call, chmod is not reduced by the umask.
bool SetMode(const QString& qsPath, mode_t mode)
{
    return ::chmod(QFile::encodeName(qsPath).constData(), mode) == 0;
}

// Returns the permission bits of the file, or 0 when stat fails. For a regular file with st_mode
// 0100640, masking with 07777 drops the file type and leaves 0640.
mode_t FileMode(const QString& qsPath)
{
    struct stat st;
    if (::stat(QFile::encodeName(qsPath).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Lists hidden files and special files such as fifos too, so a leftover of an unusual kind still
// shows. Sorting by name makes the result comparable with a fixed list. A folder that does not
// exist gives an empty list, which NoTemporaryLeftovers relies on.
QStringList Entries(const QString& qsDir)
{
    return QDir(qsDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An unsigned profile with non-ASCII text and LF line ends, which a signer
// that treats its input as text would change.
const QByteArray kProfile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n<dict>\n"
                            "\t<key>PayloadDisplayName</key>\n\t<string>Orvex PDF Editor – Zoë</string>\n"
                            "\t<key>PayloadType</key>\n\t<string>Configuration</string>\n"
                            "</dict>\n</plist>\n";

// The identities made by initTestCase that are valid, in listing order.
const QStringList kListed{QStringLiteral("Orvex Test Signer"), QStringLiteral("Orvex PKCS12 Signer"),
                          QStringLiteral("Zoë Ünicode Signer"), QStringLiteral("None"),
                          QStringLiteral("Legacy PKCS12 Signer")};

const QStringList kFindIdentity{QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"),
                                QStringLiteral("codesigning")};

// Answers the dialog that is about to open modally, for as long as the returned
// finder lives.
std::unique_ptr<CWhenShown> WhenModal(std::function<void(QWidget*)> answer)
{
    // The finder has to exist before exec() is called, because exec() does not return until the
    // dialog has been answered. Keep the returned pointer in a variable; a discarded one ends at
    // once and leaves the dialog waiting.
    return std::make_unique<CWhenShown>(CWhenShown::ActiveModal, std::move(answer));
}

// Returns null when no button has the text. Several callers click the result without a check, so a
// renamed button has to be changed here in the tests too.
QPushButton* ButtonWithText(QWidget* pDialog, const QString& qsText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
        // Compares the whole text, so a search for "Sign" does not pick the "Don't Sign" button.
        if (pButton->text() == qsText)
            return pButton;
    }
    return nullptr;
}

} // namespace

// QtTest runs initTestCase once, then calls the test slots in the order they are declared, with
// init before each test and each data row. A slot ending in _data fills the table from which the
// test of the same name fetches its values by column name. The certificates made by initTestCase
// are shared, so tests that need another mix of identities build their own data home.
class tst_ProfileSigning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listingFormat();
    void getSignIDs();
    void getSignIDsParsesListing_data();
    void getSignIDsParsesListing();
    void identitiesFolder_data();
    void identitiesFolder();
    void refusesFilesOpenToOthers_data();
    void refusesFilesOpenToOthers();
    void nonRegularIdentityFiles_data();
    void nonRegularIdentityFiles();
    void sameNameRefusedForSigning();

    void standInSignsInPlaceAndDecodes();
    void standInRefusesUsage_data();
    void standInRefusesUsage();
    void commandLines();
    void signProfile_data();
    void signProfile();
    void failedSigningLeavesProfile_data();
    void failedSigningLeavesProfile();
    void checkProfileSign_data();
    void checkProfileSign();

    void dialogWithoutIdentities();
    void dialogSigning_data();
    void dialogSigning();
    void dialogExplainsSkipped_data();
    void dialogExplainsSkipped();

    void macosListings_data();
    void macosListings();
    void standInPrintsMacosListings_data();
    void standInPrintsMacosListings();

private:
    // Makes an identity in the identities folder qsDir; a copy of its
    // certificate and key stays in the material folder.
    enum class Kind
    {
        // A certificate and its key as .crt and .key files with the same base name, using an EC
        // key.
        PemPair,
        // The key followed by the certificate in a single .pem file.
        PemOneFile,
        // Certificate and RSA key together in a .p12 file, so the PKCS#12 kinds also cover the
        // other key type.
        Pkcs12,
        Pkcs12Legacy,
        // Leaves the key out of the identities folder; it still exists in the material folder.
        CertificateOnly,
        // Laid out like PemPair, but with a validity period that has already ended.
        Expired
    };
    // qsBase names the files and so decides the position in the listing, while qsName is the
    // certificate's common name, by which signing selects it. The two are independent, so one name
    // can appear under several bases.
    bool MakeIdentity(const QString& qsDir, const QString& qsBase, const QString& qsName, Kind kind,
                      const QString& qsUsage = QStringLiteral("codeSigning"));
    // Puts the certificate of the identity qsName into the trusted/ folder of qsDir.
    bool Trust(const QString& qsDir, const QString& qsName);
    bool Openssl(const QStringList& arguments, QByteArray* pbaOut = nullptr);
    QString Fingerprint(const QString& qsCertPath);
    // A shell script standing in for security; the real stand-in is $REAL in it.
    QString MakeStub(const QString& qsName, const QString& qsBody);
    QString NewProfile(const QString& qsName = QStringLiteral("Orvex PDF Editor.mobileconfig"));
    QString PrivateFolder() const;
    // True when the temporary folder holds nothing but an empty private folder.
    bool NoTemporaryLeftovers() const;
    QString Verify(const QString& qsSigned, QByteArray& baContent);

    // Root of everything the tests create; QTemporaryDir removes it with its contents at the end
    // of the run.
    QTemporaryDir m_work;
    // Value of TMPDIR for the whole run, so it should hold nothing between tests except the
    // private folder.
    QString m_qsTmpRoot;
    // The default XDG_DATA_HOME. Tests with their own set of identities put another folder in its
    // place for their own scope.
    QString m_qsDataHome;
    QString m_qsIdentities;
    // First copies of certificates and keys, kept outside the identities folders so that making
    // them adds nothing to a listing.
    QString m_qsMaterial;
    QString m_qsOpenssl;
    // Resolved in initTestCase, before a test points ORVEX_TOOL_SECURITY at a stub. Resolving it
    // later could make a stub's $REAL lead back to a stub.
    QString m_qsStandIn;
    // Keyed by common name, not by file name. Making a second identity of the same name replaces
    // the entry, so a path that is still needed must be read first.
    QMap<QString, QString> m_certOf;
    QMap<QString, QString> m_keyOf;
    // Numbers the profile folders so that no two calls of NewProfile share one.
    int m_nProfiles = 0;
};

// Runs openssl and reports a failure as a warning with its error output, leaving it to the caller
// whether the test fails.
bool tst_ProfileSigning::Openssl(const QStringList& arguments, QByteArray* pbaOut)
{
    const CommandResult result = Run(m_qsOpenssl, arguments);
    if (!result.bSuccess)
        qWarning().noquote() << "openssl" << arguments.join(QLatin1Char(' ')) << "failed:" << result.baStdErr;
    // The output is handed over even when the command failed, so callers look at the return value
    // first.
    if (pbaOut)
        *pbaOut = result.baStdOut;
    return result.bSuccess;
}

// Makes key and certificate in the material folder, records them, marks the certificate as trusted
// in qsDir, then packs them into qsDir in the form that kind asks for. It stops at the first
// failing step and returns false, possibly leaving files behind. Within one qsDir a base can be
// used once, because QFile::copy does not overwrite; in the material folder a repeated base
// replaces the earlier files.
bool tst_ProfileSigning::MakeIdentity(const QString& qsDir, const QString& qsBase, const QString& qsName, Kind kind,
                                      const QString& qsUsage)
{
    const QString qsKey = m_qsMaterial + QLatin1Char('/') + qsBase + QStringLiteral(".key");
    const QString qsCert = m_qsMaterial + QLatin1Char('/') + qsBase + QStringLiteral(".crt");
    // openssl splits the subject at slashes, so a name containing "/" would not arrive as one
    // common name. The -utf8 option passed with it makes non-ASCII names such as "Zoë Ünicode
    // Signer" come through intact.
    const QString qsSubject = QStringLiteral("/CN=") + qsName;
    // -nodes leaves the key unencrypted; otherwise openssl would want a pass phrase, which an
    // unattended run cannot type.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QStringList rsaKey{QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes")};
    const bool bPkcs12 = kind == Kind::Pkcs12 || kind == Kind::Pkcs12Legacy;

    if (kind == Kind::Expired) {
        // openssl req cannot date a certificate in the past; a one-off CA can.
        const QString qsCa = m_qsMaterial + QStringLiteral("/ca-") + qsBase;
        const QString qsCsr = qsCa + QStringLiteral(".csr");
        const QString qsConfig = qsCa + QStringLiteral(".cnf");
        // openssl ca keeps its records in files that must exist beforehand: an empty index means
        // nothing has been issued yet, and the serial file holds the next serial number in
        // hexadecimal.
        if (!QDir().mkpath(qsCa) ||
            !WriteAll(qsCa + QStringLiteral("/index.txt"), QByteArray(), QFile::ReadOwner | QFile::WriteOwner) ||
            !WriteAll(qsCa + QStringLiteral("/serial"), "01\n", QFile::ReadOwner | QFile::WriteOwner))
            return false;
        // Both values go into one arg() call, which replaces the markers in a single pass, so a
        // percent sign in the path is not taken for a marker. Section d sets up the CA, p requires
        // a common name, and x carries the key usage that ends up in the certificate.
        const QByteArray baConfig = QStringLiteral("[ca]\ndefault_ca = d\n[d]\ndatabase = %1/index.txt\n"
                                                   "new_certs_dir = %1\nserial = %1/serial\ndefault_md = sha256\n"
                                                   "policy = p\nunique_subject = no\n[p]\ncommonName = supplied\n"
                                                   "[x]\nextendedKeyUsage = %2\n")
                                        .arg(qsCa, qsUsage)
                                        .toUtf8();
        if (!WriteAll(qsConfig, baConfig, QFile::ReadOwner | QFile::WriteOwner))
            return false;
        // Makes the key and a signing request; the certificate itself follows in the next command,
        // which accepts explicit dates.
        if (!Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), qsKey, QStringLiteral("-out"), qsCsr,
                                 QStringLiteral("-utf8"), QStringLiteral("-subj"), qsSubject}))
            return false;
        // With -selfsign the request is signed by its own key, so the result is self-signed like
        // the other certificates. -batch answers the confirmation questions, -extensions x brings
        // in the key usage, and -notext keeps the readable dump out of the certificate file.
        if (!Openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), qsConfig,
                      QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), qsKey, QStringLiteral("-in"), qsCsr,
                      QStringLiteral("-out"), qsCert, QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"),
                      QStringLiteral("-enddate"), QStringLiteral("20200201000000Z"), QStringLiteral("-extensions"),
                      QStringLiteral("x"), QStringLiteral("-notext")}))
            return false;
    } else if (!Openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + (bPkcs12 ? rsaKey : ecKey) +
                        QStringList{QStringLiteral("-keyout"), qsKey, QStringLiteral("-out"), qsCert,
                                    QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-utf8"),
                                    QStringLiteral("-subj"), qsSubject, QStringLiteral("-addext"),
                                    QStringLiteral("extendedKeyUsage=") + qsUsage})) {
        return false;
    }
    // Recorded before Trust runs, because Trust finds the certificate through m_certOf.
    m_certOf.insert(qsName, qsCert);
    m_keyOf.insert(qsName, qsKey);
    if (!Trust(qsDir, qsName))
        return false;

    // Path without extension; each kind below adds the one that tells the tool how to read the
    // file.
    const QString qsTarget = qsDir + QLatin1Char('/') + qsBase;
    QStringList qslMade;
    switch (kind) {
    case Kind::PemPair:
    case Kind::Expired:
        // An expired identity is a complete pair. If its key were missing, it would be left out
        // for that reason and its expiry would go untested.
        if (!QFile::copy(qsCert, qsTarget + QStringLiteral(".crt")) ||
            !QFile::copy(qsKey, qsTarget + QStringLiteral(".key")))
            return false;
        qslMade << qsTarget + QStringLiteral(".crt") << qsTarget + QStringLiteral(".key");
        break;
    case Kind::PemOneFile:
        // The key comes first and the certificate second. The file starts out readable by its
        // owner alone, and the loop at the end sets the common mode.
        if (!WriteAll(qsTarget + QStringLiteral(".pem"), ReadAll(qsKey) + ReadAll(qsCert), QFile::ReadOwner))
            return false;
        qslMade << qsTarget + QStringLiteral(".pem");
        break;
    case Kind::CertificateOnly:
        // Copies just the certificate, so no private key for it can be found in qsDir.
        if (!QFile::copy(qsCert, qsTarget + QStringLiteral(".crt")))
            return false;
        qslMade << qsTarget + QStringLiteral(".crt");
        break;
    case Kind::Pkcs12:
    case Kind::Pkcs12Legacy: {
        // -passout supplies the export password on the command line, so openssl does not stop to
        // ask for one.
        QStringList arguments{QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                              QStringLiteral("-in"),      qsCert,
                              QStringLiteral("-inkey"),   qsKey,
                              QStringLiteral("-out"),     qsTarget + QStringLiteral(".p12"),
                              QStringLiteral("-passout"), QStringLiteral("pass:")};
        // Makes openssl use the older PKCS#12 algorithms, so reading both generations of the
        // format is covered.
        if (kind == Kind::Pkcs12Legacy)
            arguments << QStringLiteral("-legacy");
        if (!Openssl(arguments))
            return false;
        qslMade << qsTarget + QStringLiteral(".p12");
        break;
    }
    }
    // Copies take over the mode of their source, and a certificate written by openssl can be
    // readable by others, depending on the umask. The tool skips such files, as
    // refusesFilesOpenToOthers shows, so each file made here gets 0600.
    for (const QString& qsFile : qAsConst(qslMade)) {
        if (!SetMode(qsFile, 0600))
            return false;
    }
    return true;
}

// The trusted copy keeps the material file's name, for example trusted/a-signer.crt. Fails when
// that file is already there, or when the name was not recorded by MakeIdentity, since the source
// path is then empty.
bool tst_ProfileSigning::Trust(const QString& qsDir, const QString& qsName)
{
    const QString qsTrusted = qsDir + QStringLiteral("/trusted");
    const QString qsCert = m_certOf.value(qsName);
    return QDir().mkpath(qsTrusted) && QFile::copy(qsCert, qsTrusted + QLatin1Char('/') + QFileInfo(qsCert).fileName());
}

// Gives the SHA-1 hash as find-identity prints it, 40 uppercase hexadecimal digits, or a null text
// when openssl fails. From "sha1 Fingerprint=AB:CD" followed by a line end it takes "AB:CD" after
// the equals sign, trims it and drops the colons, which leaves "ABCD".
QString tst_ProfileSigning::Fingerprint(const QString& qsCertPath)
{
    QByteArray baOut;
    if (!Openssl({QStringLiteral("x509"), QStringLiteral("-in"), qsCertPath, QStringLiteral("-noout"),
                  QStringLiteral("-fingerprint"), QStringLiteral("-sha1")},
                 &baOut))
        return QString();
    // "sha1 Fingerprint=AB:CD:..."
    return QString::fromLatin1(baOut.mid(baOut.indexOf('=') + 1).trimmed()).remove(QLatin1Char(':')).toUpper();
}

// Writes an executable script whose prelude sets $mode, $in and $out from the arguments, then runs
// qsBody. Returns a null text on failure. A repeated name overwrites the earlier script. Options
// with a value shift twice, once in their case and once at the end of the loop. Because parse is a
// function, it shifts its own arguments and the script's "$@" stays complete for a body that ends
// in exec "$REAL" "$@".
QString tst_ProfileSigning::MakeStub(const QString& qsName, const QString& qsBody)
{
    const QString qsPath = m_work.filePath(QStringLiteral("stub-") + qsName);
    // Only the prelude goes through arg(); the body is appended afterwards, so percent signs in
    // it, as in a printf format, stay as they are.
    const QByteArray baScript = QStringLiteral("#!/bin/sh\n"
                                               "REAL='%1'\n"
                                               "parse() {\n"
                                               "  while [ $# -gt 0 ]; do\n"
                                               "    case \"$1\" in\n"
                                               "      -S) mode=sign ;;\n"
                                               "      -D) mode=decode ;;\n"
                                               "      -i) in=$2; shift ;;\n"
                                               "      -o) out=$2; shift ;;\n"
                                               "    esac\n"
                                               "    shift\n"
                                               "  done\n"
                                               "}\n"
                                               "parse \"$@\"\n")
                                    .arg(m_qsStandIn)
                                    .toUtf8() +
                                qsBody.toUtf8() + '\n';
    // The owner's execute permission is needed because the script is started as a program.
    if (!WriteAll(qsPath, baScript, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

// Puts a copy of kProfile into a folder of its own, so a test can list that folder and find a
// forgotten backup or temporary file. Folder and file names contain spaces, which checks that
// paths survive on their way to the tool. The mode is 0640 rather than the 0600 typical of
// temporary files, so signProfile notices if the mode is lost.
QString tst_ProfileSigning::NewProfile(const QString& qsName)
{
    const QString qsDir = m_work.filePath(QStringLiteral("Deploy Files %1").arg(++m_nProfiles));
    const QString qsPath = qsDir + QLatin1Char('/') + qsName;
    if (!QDir().mkpath(qsDir) || !WriteAll(qsPath, kProfile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup))
        return QString();
    return qsPath;
}

// Has to equal the folder name used by the code under test. For user id 1000 it is
// orvex-customization-1000 below TMPDIR.
QString tst_ProfileSigning::PrivateFolder() const
{
    return m_qsTmpRoot + QStringLiteral("/orvex-customization-") + QString::number(::getuid());
}

// The private folder itself may stay, since it is reused, but it must be empty and must be the
// sole entry of the temporary folder. A run that has not created it yet passes too.
bool tst_ProfileSigning::NoTemporaryLeftovers() const
{
    const QStringList qslRoot = Entries(m_qsTmpRoot);
    const QStringList qslPrivate = Entries(PrivateFolder());
    if (!qslPrivate.isEmpty() ||
        !(qslRoot.isEmpty() || qslRoot == QStringList{QFileInfo(PrivateFolder()).fileName()})) {
        qWarning() << "temporary folder:" << qslRoot << "private folder:" << qslPrivate;
        return false;
    }
    return true;
}

// Verifies a signed file with openssl, independently of the stand-in; returns
// the signer's SHA-1 fingerprint (empty when it does not verify).
QString tst_ProfileSigning::Verify(const QString& qsSigned, QByteArray& baContent)
{
    // The output names are the same for each call, so files from an earlier one are removed first;
    // a failed verification then leaves nothing old to be read.
    const QString qsContent = m_work.filePath(QStringLiteral("verified-content"));
    const QString qsSigner = m_work.filePath(QStringLiteral("verified-signer.pem"));
    QFile::remove(qsContent);
    QFile::remove(qsSigner);
    // -noverify skips the check of the certificate chain, which a self-signed certificate would
    // not pass; the signature and the content digest are still checked. No separate content file
    // is given, so the content has to be inside the signed file. -signer writes out the
    // certificate that signed it.
    if (!Openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-inform"), QStringLiteral("DER"),
                  QStringLiteral("-noverify"), QStringLiteral("-in"), qsSigned, QStringLiteral("-out"), qsContent,
                  QStringLiteral("-signer"), qsSigner}))
        return QString();
    // Set after a successful verification only; on failure the caller's array keeps its value.
    baContent = ReadAll(qsContent);
    return Fingerprint(qsSigner);
}

void tst_ProfileSigning::initTestCase()
{
    // Registers the resources explicitly, which Qt needs for resources that live in a static
    // library.
    Q_INIT_RESOURCE(customizationtool);
    // Makes QStandardPaths return separate test locations, so the tests stay away from the user's
    // own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_work.isValid());

    m_qsOpenssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    // Identities cannot be made without openssl, so its absence fails the whole run here instead
    // of showing up as many unrelated failures.
    QVERIFY2(!m_qsOpenssl.isEmpty(), "the openssl command is needed to make identities and check signatures");
    m_qsStandIn = ToolPath(Tool::Security);
    QVERIFY2(QFileInfo(m_qsStandIn).isExecutable(), qPrintable(m_qsStandIn));

    // Every temporary file of the code under test lands here, so leftovers show.
    m_qsTmpRoot = m_work.filePath(QStringLiteral("tmp"));
    m_qsDataHome = m_work.filePath(QStringLiteral("data"));
    m_qsIdentities = m_qsDataHome + QStringLiteral("/orvex-customization-tool/identities");
    m_qsMaterial = m_work.filePath(QStringLiteral("material"));
    QVERIFY(QDir().mkpath(m_qsTmpRoot));
    QVERIFY(QDir().mkpath(m_qsIdentities));
    QVERIFY(QDir().mkpath(m_qsMaterial));
    // Set for the process, so the tools it starts inherit both values.
    qputenv("TMPDIR", QFile::encodeName(m_qsTmpRoot));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_qsDataHome));

    // File names sort in the order the listing is expected in.
    QVERIFY(
        MakeIdentity(m_qsIdentities, QStringLiteral("a-signer"), QStringLiteral("Orvex Test Signer"), Kind::PemPair));
    // Together with the other identities that are valid, this one is expected in kListed, so
    // additions here must be matched there.
    QVERIFY(
        MakeIdentity(m_qsIdentities, QStringLiteral("b-pkcs12"), QStringLiteral("Orvex PKCS12 Signer"), Kind::Pkcs12));
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("c-unicode"), QStringLiteral("Zoë Ünicode Signer"),
                         Kind::PemOneFile));
    // The dialog shows the text "None" when it has no identities. A real identity of that name
    // must still be offered and usable for signing.
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("d-none"), QStringLiteral("None"), Kind::PemPair));
    // A complete and trusted identity whose certificate is for e-mail protection, so the code
    // signing policy is the sole reason to leave it out.
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("e-email"), QStringLiteral("Not For Code"), Kind::PemPair,
                         QStringLiteral("emailProtection")));
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("f-keyless"), QStringLiteral("Keyless Signer"),
                         Kind::CertificateOnly));
    // Sorts between d-none and h-legacy, which is why listingFormat expects it at index 4.
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("g-expired"), QStringLiteral("Expired Signer"), Kind::Expired));
    QVERIFY(MakeIdentity(m_qsIdentities, QStringLiteral("h-legacy"), QStringLiteral("Legacy PKCS12 Signer"),
                         Kind::Pkcs12Legacy));
    // Open to others and not an identity. listingFormat expects an empty error output, so such a
    // file must be passed over without a message.
    QVERIFY(WriteAll(m_qsIdentities + QStringLiteral("/README.txt"), "not an identity\n",
                     QFile::ReadOwner | QFile::ReadOther));

    // Debug messages of this category have to be switched on, or ProfileLog would not receive
    // them.
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.profile.debug=true"));
}

void tst_ProfileSigning::init()
{
    // Runs before each test and each data row, so a failure here points to what ran before, not to
    // the test about to start.
    QVERIFY(NoTemporaryLeftovers());
}

void tst_ProfileSigning::listingFormat()
{
    const CommandResult result = Run(m_qsStandIn, kFindIdentity);
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    QCOMPARE(result.baStdErr, QByteArray());

    // As on macOS, -v lists an expired identity too, with its status, and counts it.
    QStringList qslExpected = kListed;
    // kListed has five names, with "Legacy PKCS12 Signer" at index 4. Inserting there moves it to
    // index 5 and gives six names in file name order.
    qslExpected.insert(4, QStringLiteral("Expired Signer"));
    QStringList qslLines = QString::fromUtf8(result.baStdOut).split(QLatin1Char('\n'));
    // The output ends with a line end, so split() leaves an empty last element; taking it off also
    // proves that the line end is there.
    QCOMPARE(qslLines.takeLast(), QString());
    // Six identities and the count line make seven lines. The count line is taken off next, which
    // leaves the loop nothing but identities.
    QCOMPARE(qslLines.size(), qslExpected.size() + 1);
    QCOMPARE(qslLines.takeLast(), QStringLiteral("     %1 valid identities found").arg(qslExpected.size()));

    // Captures the number, the hash, the name and the status if there is one. The name is matched
    // greedily up to the last suitable quote, so quotes inside a name would stay part of it.
    const QRegularExpression line(
        QStringLiteral("^  (\\d+)\\) ([0-9A-F]{40}) \"(.*)\"( \\(CSSMERR_TP_CERT_EXPIRED\\))?$"));
    for (int nIndex = 0; nIndex < qslLines.size(); ++nIndex) {
        const QRegularExpressionMatch match = line.match(qslLines.at(nIndex));
        QVERIFY2(match.hasMatch(), qPrintable(qslLines.at(nIndex)));
        // The listing counts from 1, the list from 0.
        QCOMPARE(match.captured(1).toInt(), nIndex + 1);
        QCOMPARE(match.captured(3), qslExpected.at(nIndex));
        // Compares with the certificate recorded for that name, so a hash printed beside the wrong
        // name fails.
        QCOMPARE(match.captured(2), Fingerprint(m_certOf.value(qslExpected.at(nIndex))));
        // Demands the status on the expired identity and its absence on the others.
        QCOMPARE(!match.captured(4).isEmpty(), qslExpected.at(nIndex) == QLatin1String("Expired Signer"));
    }
}

// The expired identity is in the tool's output but must not be offered. The whole log is compared:
// leaving it out is explained in one line, while the keyless and the e-mail certificate cause
// none, because the tool does not list them.
void tst_ProfileSigning::getSignIDs()
{
    ProfileLog log;
    QCOMPARE(CProfileGenerator::GetSignIDs(), kListed);
    QCOMPARE(ProfileLog::Lines(),
             QStringList{QStringLiteral("Identity not offered for signing: \"Expired Signer\": certificate expired")});
}

void tst_ProfileSigning::getSignIDsParsesListing_data()
{
    QTest::addColumn<QByteArray>("baOutput");
    QTest::addColumn<int>("nExit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("macOS listing")
        << QByteArray("  1) 0123456789ABCDEF0123456789ABCDEF01234567 \"Developer ID Application: Orvex (AB12CD34EF)\"\n"
                      "  2) 89ABCDEF0123456789ABCDEF0123456789ABCDEF \"IT Deployment\"\n"
                      "     2 valid identities found\n")
        << 0
        << QStringList{QStringLiteral("Developer ID Application: Orvex (AB12CD34EF)"), QStringLiteral("IT Deployment")};
    // The name itself contains quotes, so the parser has to take the text between the first and
    // the last quote: The "Main" Signer.
    QTest::newRow("quotes inside the name")
        << QByteArray(
               "  1) 0123456789ABCDEF0123456789ABCDEF01234567 \"The \"Main\" Signer\"\n     1 valid identities found\n")
        << 0 << QStringList{QStringLiteral("The \"Main\" Signer")};
    // The count line is indented like an identity but must not be read as one.
    QTest::newRow("count line only") << QByteArray("     0 valid identities found\n") << 0 << QStringList();
    QTest::newRow("no output") << QByteArray() << 0 << QStringList();
    // The output holds a well-formed identity, yet the exit code is 1. The expected list is empty,
    // so a failed command's output must not be used.
    QTest::newRow("tool fails") << QByteArray("  1) 0123456789ABCDEF0123456789ABCDEF01234567 \"Ignored\"\n") << 1
                                << QStringList();
}

void tst_ProfileSigning::getSignIDsParsesListing()
{
    QFETCH(QByteArray, baOutput);
    QFETCH(int, nExit);
    QFETCH(QStringList, expected);

    const QString qsOutput = m_work.filePath(QStringLiteral("listing.txt"));
    // The listing goes through a file that the stub prints with cat. Quotes and other special
    // characters in it then need no escaping in the script.
    QVERIFY(WriteAll(qsOutput, baOutput, QFile::ReadOwner | QFile::WriteOwner));
    const QString qsStub =
        MakeStub(QStringLiteral("listing"), QStringLiteral("cat '%1'\nexit %2").arg(qsOutput).arg(nExit));
    QVERIFY(!qsStub.isEmpty());
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", QFile::encodeName(qsStub));

    ProfileLog log;
    QCOMPARE(CProfileGenerator::GetSignIDs(), expected);
    // Empty output with exit code 0 is a normal answer and logs nothing; a failing tool must be
    // reported.
    QCOMPARE(ProfileLog::Lines(),
             nExit == 0 ? QStringList() : QStringList{QStringLiteral("Failed to retrieve sign IDs.")});
}

void tst_ProfileSigning::identitiesFolder_data()
{
    QTest::addColumn<QByteArray>("baDataHome");
    QTest::addColumn<bool>("bIdentityInHome");
    QTest::addColumn<QStringList>("expected");

    // A null value unsets XDG_DATA_HOME.
    QTest::newRow("folder missing") << QFile::encodeName(m_work.filePath(QStringLiteral("empty-data"))) << false
                                    << QStringList();
    // Without the variable the identities are looked for below ~/.local/share, so the test puts
    // them there.
    QTest::newRow("XDG_DATA_HOME unset") << QByteArray() << true << QStringList{QStringLiteral("Orvex Test Signer")};
    // The XDG base directory specification tells programs to ignore a relative path, so the result
    // is the same as with the variable unset.
    QTest::newRow("XDG_DATA_HOME relative")
        << QByteArray("relative/data") << true << QStringList{QStringLiteral("Orvex Test Signer")};
}

void tst_ProfileSigning::identitiesFolder()
{
    QFETCH(QByteArray, baDataHome);
    QFETCH(bool, bIdentityInHome);
    QFETCH(QStringList, expected);

    // Named after the data row, so an identity copied for one row is not seen by the next.
    const QString qsHome = m_work.filePath(QStringLiteral("home-%1").arg(QTest::currentDataTag()));
    const QString qsHomeIdentities = qsHome + QStringLiteral("/.local/share/orvex-customization-tool/identities");
    QVERIFY(QDir().mkpath(qsHomeIdentities));
    if (bIdentityInHome) {
        // The pair is renamed to a.crt and a.key, while Trust keeps the name a-signer.crt. The
        // identity is still expected, so trust must depend on the certificate and not on matching
        // file names.
        QVERIFY(
            QFile::copy(m_qsIdentities + QStringLiteral("/a-signer.crt"), qsHomeIdentities + QStringLiteral("/a.crt")));
        QVERIFY(
            QFile::copy(m_qsIdentities + QStringLiteral("/a-signer.key"), qsHomeIdentities + QStringLiteral("/a.key")));
        QVERIFY(Trust(qsHomeIdentities, QStringLiteral("Orvex Test Signer")));
    }
    // HOME is replaced as well, so the fallback leads to the folder made here and not to the real
    // user's identities.
    const ScopedEnv home("HOME", QFile::encodeName(qsHome));
    const ScopedEnv dataHome("XDG_DATA_HOME", baDataHome);

    QCOMPARE(CProfileGenerator::GetSignIDs(), expected);
    const CommandResult result = Run(m_qsStandIn, kFindIdentity);
    QVERIFY(result.bSuccess);
    QVERIFY(result.baStdOut.endsWith(QStringLiteral("     %1 valid identities found\n").arg(expected.size()).toUtf8()));
}

void tst_ProfileSigning::refusesFilesOpenToOthers_data()
{
    QTest::addColumn<QString>("qsFile");
    QTest::addColumn<int>("nMode");
    QTest::addColumn<bool>("bOtherUser");
    QTest::addColumn<QStringList>("expected");

    const QString qsPem = QStringLiteral("Orvex Test Signer");
    const QString qsP12 = QStringLiteral("Orvex PKCS12 Signer");
    // Stricter than 0600 is fine; what counts is that group and others have no access.
    QTest::newRow("private files accepted") << "a-signer.key" << 0400 << false << QStringList{qsPem, qsP12};
    QTest::newRow("key readable by the group") << "a-signer.key" << 0640 << false << QStringList{qsP12};
    QTest::newRow("key readable by all") << "a-signer.key" << 0604 << false << QStringList{qsP12};
    // The certificate is held to the same rule as the key, and the whole identity is dropped when
    // either file fails it.
    QTest::newRow("certificate readable by all") << "a-signer.crt" << 0644 << false << QStringList{qsP12};
    QTest::newRow("PKCS#12 readable by the group") << "b-pkcs12.p12" << 0640 << false << QStringList{qsPem};
    // The mode is the required 0600, so the owner is the one thing wrong with this file.
    QTest::newRow("key owned by another user") << "a-signer.key" << 0600 << true << QStringList{qsP12};
}

void tst_ProfileSigning::refusesFilesOpenToOthers()
{
    QFETCH(QString, qsFile);
    QFETCH(int, nMode);
    QFETCH(bool, bOtherUser);
    QFETCH(QStringList, expected);

    // An ordinary user may not give files away, so this row is skipped unless the tests run as
    // root.
    if (bOtherUser && ::getuid() != 0)
        QSKIP("handing a file to another user needs root");

    const QString qsDataHome = m_work.filePath(QStringLiteral("open-%1").arg(QTest::currentDataTag()));
    const QString qsDir = qsDataHome + QStringLiteral("/orvex-customization-tool/identities");
    QVERIFY(QDir().mkpath(qsDir));
    // QFile::copy keeps the 0600 mode of the source files, so the copies start out acceptable and
    // just qsFile is changed afterwards.
    for (const QString& qsName :
         {QStringLiteral("a-signer.crt"), QStringLiteral("a-signer.key"), QStringLiteral("b-pkcs12.p12")})
        QVERIFY(QFile::copy(m_qsIdentities + QLatin1Char('/') + qsName, qsDir + QLatin1Char('/') + qsName));
    QVERIFY(Trust(qsDir, QStringLiteral("Orvex Test Signer")));
    QVERIFY(Trust(qsDir, QStringLiteral("Orvex PKCS12 Signer")));
    const QString qsTarget = qsDir + QLatin1Char('/') + qsFile;
    QVERIFY(SetMode(qsTarget, static_cast<mode_t>(nMode)));
    if (bOtherUser)
        QVERIFY(::chown(QFile::encodeName(qsTarget).constData(), 65534, 65534) == 0);
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(qsDataHome));

    const CommandResult result = Run(m_qsStandIn, kFindIdentity);
    QVERIFY(result.bSuccess);
    const QString qsStdErr = QString::fromUtf8(result.baStdErr);
    // Both names expected means that nothing is refused, and then the tool must print no message
    // at all. Otherwise the mode is printed in octal: the row with 0640 gives "security: skipped
    // identity: a-signer.key: open to others (mode 0640, needs 0600)".
    if (expected.size() == 2) {
        QCOMPARE(qsStdErr, QString());
    } else {
        // One line, in the form the tool counts in the signing dialog.
        QCOMPARE(qsStdErr,
                 QStringLiteral("security: skipped identity: %1: %2\n")
                     .arg(qsFile, bOtherUser
                                      ? QStringLiteral("owned by user 65534")
                                      : QStringLiteral("open to others (mode 0%1, needs 0600)").arg(nMode, 0, 8)));
        // Skipped() is expected to return the same line without the leading "security: skipped
        // identity: " and the line end.
        QCOMPARE(CProfileGenerator::ListSignIdentities().Skipped(),
                 QStringList{qsStdErr.mid(QStringLiteral("security: skipped identity: ").size()).trimmed()});
    }
    QCOMPARE(CProfileGenerator::GetSignIDs(), expected);

    // A refused identity cannot sign either.
    const QString qsRefused = expected.contains(QStringLiteral("Orvex Test Signer"))
                                  ? QStringLiteral("Orvex PKCS12 Signer")
                                  : QStringLiteral("Orvex Test Signer");
    // In the row that accepts both files there is no refused identity to try.
    if (expected.size() == 1) {
        const QString qsProfile = NewProfile();
        QVERIFY(!CProfileGenerator::SignProfile(qsProfile, qsRefused));
        // Refusal must come before anything is written, so the profile is still the unsigned one.
        QCOMPARE(ReadAll(qsProfile), kProfile);
    }
}

void tst_ProfileSigning::nonRegularIdentityFiles_data()
{
    QTest::addColumn<QString>("qsKind");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("fifo") << "fifo"
                          << "not a regular file";
    QTest::newRow("link to a fifo") << "link to fifo"
                                    << "a symbolic link";
    // Here the link leads to a valid .p12 file with the right mode, so being a link is the sole
    // reason to refuse it.
    QTest::newRow("link to a key") << "link to key"
                                   << "a symbolic link";
}

// Neither listing nor signing opens anything but a regular file, and neither
// blocks on a fifo.
void tst_ProfileSigning::nonRegularIdentityFiles()
{
    QFETCH(QString, qsKind);
    QFETCH(QString, qsReason);

    const QString qsDataHome = m_work.filePath(QStringLiteral("odd-%1").arg(QTest::currentDataTag()));
    const QString qsDir = qsDataHome + QStringLiteral("/orvex-customization-tool/identities");
    QVERIFY(QDir().mkpath(qsDir));
    for (const QString& qsName : {QStringLiteral("a-signer.crt"), QStringLiteral("a-signer.key")})
        QVERIFY(QFile::copy(m_qsIdentities + QLatin1Char('/') + qsName, qsDir + QLatin1Char('/') + qsName));
    QVERIFY(Trust(qsDir, QStringLiteral("Orvex Test Signer")));
    // A name that would make the tool treat the file as a possible identity; README.txt, by
    // contrast, is ignored without a message.
    const QString qsOdd = qsDir + QStringLiteral("/b-odd.pem");
    const QString qsFifo = qsDataHome + QStringLiteral("/fifo");
    if (qsKind == QLatin1String("fifo")) {
        // Opening a fifo for reading waits until a writer appears. None does here, so a tool that
        // opened it before checking the file type would hang.
        QVERIFY(::mkfifo(QFile::encodeName(qsOdd).constData(), 0600) == 0);
    } else if (qsKind == QLatin1String("link to fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(qsFifo).constData(), 0600) == 0);
        // QFile::link takes the target first and the new link second. The fifo lies outside the
        // identities folder, so the link is the one odd entry there.
        QVERIFY(QFile::link(qsFifo, qsOdd));
    } else {
        QVERIFY(QFile::link(m_qsIdentities + QStringLiteral("/b-pkcs12.p12"), qsDir + QStringLiteral("/b-odd.p12")));
    }
    const QString qsOddName =
        qsKind == QLatin1String("link to key") ? QStringLiteral("b-odd.p12") : QStringLiteral("b-odd.pem");
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(qsDataHome));

    const CommandResult listing = Run(m_qsStandIn, kFindIdentity);
    QVERIFY2(listing.bSuccess, listing.baStdErr.constData());
    QCOMPARE(QString::fromUtf8(listing.baStdErr),
             QStringLiteral("security: skipped identity: %1: %2\n").arg(qsOddName, qsReason));
    // One odd file must not spoil the rest: the valid identity beside it is still offered.
    QCOMPARE(CProfileGenerator::GetSignIDs(), QStringList{QStringLiteral("Orvex Test Signer")});

    const QString qsProfile = NewProfile();
    // Signing goes through the folder as well, so it is tried with the odd file in place and has
    // to finish.
    QVERIFY(CProfileGenerator::SignProfile(qsProfile, QStringLiteral("Orvex Test Signer")));
    QVERIFY(CProfileGenerator::CheckProfileSign(qsProfile));
}

// Two identities of one name (a renewed certificate beside the old one) are both
// offered, told apart by their hash; signing refuses the name, because the
// security tool picks its signer by name alone.
void tst_ProfileSigning::sameNameRefusedForSigning()
{
    const QString qsDataHome = m_work.filePath(QStringLiteral("renewed"));
    const QString qsDir = qsDataHome + QStringLiteral("/orvex-customization-tool/identities");
    QVERIFY(QDir().mkpath(qsDir));
    // MakeIdentity keys its material by name, so the first certificate is kept apart.
    QVERIFY(MakeIdentity(qsDir, QStringLiteral("a-old"), QStringLiteral("Renewed Signer"), Kind::PemPair));
    const QString qsOldCert = m_certOf.value(QStringLiteral("Renewed Signer"));
    // Another base gives this identity its own files, here and in the material folder, so the
    // first one stays as it was.
    QVERIFY(MakeIdentity(qsDir, QStringLiteral("b-new"), QStringLiteral("Renewed Signer"), Kind::Pkcs12));
    const QString qsNewCert = m_certOf.value(QStringLiteral("Renewed Signer"));
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(qsDataHome));

    const CSignIdentities identities = CProfileGenerator::ListSignIdentities();
    const QList<CSignIdentities::Identity> offered = identities.Offered();
    // The order follows the file names, a-old before b-new, which the comparisons below depend on.
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.at(0).m_qsHash, Fingerprint(qsOldCert));
    QCOMPARE(offered.at(1).m_qsHash, Fingerprint(qsNewCert));
    // A shared name gets the first eight digits of the hash added; a hash beginning with 01234567
    // gives "Renewed Signer (SHA-1 01234567…)".
    QCOMPARE(identities.Label(offered.at(0)),
             QStringLiteral("Renewed Signer (SHA-1 %1…)").arg(Fingerprint(qsOldCert).left(8)));
    QCOMPARE(identities.Label(offered.at(1)),
             QStringLiteral("Renewed Signer (SHA-1 %1…)").arg(Fingerprint(qsNewCert).left(8)));

    const QString qsProfile = NewProfile();
    ProfileLog log;
    QVERIFY(!CProfileGenerator::SignProfile(qsProfile, QStringLiteral("Renewed Signer")));
    const QString qsLine = ProfileLog::LineStartingWith(QStringLiteral("Failed to sign profile: "));
    QVERIFY2(qsLine.contains(QStringLiteral("2 code-signing identities are named \"Renewed Signer\"")),
             qPrintable(qsLine));
    QCOMPARE(ReadAll(qsProfile), kProfile);
    QVERIFY(NoTemporaryLeftovers());

    // The stand-in refuses the name as well.
    const CommandResult signing = Run(m_qsStandIn, {QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"),
                                                    QStringLiteral("Renewed Signer"), QStringLiteral("-i"), qsProfile,
                                                    QStringLiteral("-o"), qsProfile});
    // Exit code 1 is a failed operation; wrong usage gives 2, as standInRefusesUsage checks.
    QCOMPARE(signing.nExitCode, 1);
    QVERIFY2(signing.baStdErr.contains("2 valid code-signing identities are named"), signing.baStdErr.constData());
    // Input and output were the same path, so the refusal must happen before the output is opened
    // for writing.
    QCOMPARE(ReadAll(qsProfile), kProfile);
}

// The stand-in alone: signing with the same file as input and output keeps
// the content, and -D gives it back.
void tst_ProfileSigning::standInSignsInPlaceAndDecodes()
{
    const QString qsProfile = NewProfile();
    const CommandResult signing = Run(m_qsStandIn, {QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"),
                                                    QStringLiteral("Orvex Test Signer"), QStringLiteral("-i"),
                                                    qsProfile, QStringLiteral("-o"), qsProfile});
    QVERIFY2(signing.bSuccess, signing.baStdErr.constData());
    // Signing in place must not leave a temporary file next to the profile.
    QCOMPARE(Entries(QFileInfo(qsProfile).path()), QStringList{QFileInfo(qsProfile).fileName()});

    QByteArray baContent;
    QCOMPARE(Verify(qsProfile, baContent), Fingerprint(m_certOf.value(QStringLiteral("Orvex Test Signer"))));
    // Equal bytes show that neither the LF line ends nor the non-ASCII name were converted on the
    // way.
    QCOMPARE(baContent, kProfile);

    const CommandResult toStdOut =
        Run(m_qsStandIn, {QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsProfile});
    QVERIFY2(toStdOut.bSuccess, toStdOut.baStdErr.constData());
    QCOMPARE(toStdOut.baStdOut, kProfile);

    const QString qsDecoded = m_work.filePath(QStringLiteral("decoded.mobileconfig"));
    const CommandResult toFile = Run(m_qsStandIn, {QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"),
                                                   qsProfile, QStringLiteral("-o"), qsDecoded});
    QVERIFY2(toFile.bSuccess, toFile.baStdErr.constData());
    // With -o the content goes to the file, and nothing may appear on standard output as well.
    QCOMPARE(toFile.baStdOut, QByteArray());
    QCOMPARE(ReadAll(qsDecoded), kProfile);
}

void tst_ProfileSigning::standInRefusesUsage_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList{QStringLiteral("list-keychains")};
    QTest::newRow("find-identity without a policy")
        << QStringList{QStringLiteral("find-identity"), QStringLiteral("-v")};
    // The policy is recognised by its value: one other than codesigning is refused as wrong usage
    // instead of giving an empty listing.
    QTest::newRow("find-identity with another policy") << QStringList{
        QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("ssl-client")};
    // The operands f and g, here and below, name no files made by this test; a usage error is
    // expected on the arguments alone.
    QTest::newRow("cms with -S and -D") << QStringList{QStringLiteral("cms"), QStringLiteral("-S"),
                                                       QStringLiteral("-D"), QStringLiteral("-i"), QStringLiteral("f")};
    QTest::newRow("cms -S without -o") << QStringList{QStringLiteral("cms"), QStringLiteral("-S"),
                                                      QStringLiteral("-N"),  QStringLiteral("Orvex Test Signer"),
                                                      QStringLiteral("-i"),  QStringLiteral("f")};
    QTest::newRow("cms -D without -i") << QStringList{QStringLiteral("cms"), QStringLiteral("-D")};
    // The signer may be given in one way, so a name together with a key identifier is refused
    // instead of one of them winning.
    QTest::newRow("cms -S by name and key identifier")
        << QStringList{QStringLiteral("cms"), QStringLiteral("-S"),   QStringLiteral("-N"), QStringLiteral("Signer"),
                       QStringLiteral("-Z"),  QStringLiteral("0A1B"), QStringLiteral("-i"), QStringLiteral("f"),
                       QStringLiteral("-o"),  QStringLiteral("g")};
    QTest::newRow("find-certificate without -p")
        << QStringList{QStringLiteral("find-certificate"), QStringLiteral("-a"), QStringLiteral("-Z")};
}

void tst_ProfileSigning::standInRefusesUsage()
{
    QFETCH(QStringList, arguments);

    const CommandResult result = Run(m_qsStandIn, arguments);
    // 2 marks wrong usage, apart from the 1 of a failed operation. The usage text goes to the
    // error output, so standard output stays empty for callers that parse it.
    QCOMPARE(result.nExitCode, 2);
    QVERIFY2(result.baStdErr.contains("usage: security"), result.baStdErr.constData());
    QCOMPARE(result.baStdOut, QByteArray());
}

// The commands run, in order: signing goes to a file in the private folder,
// which is verified before the profile is replaced.
void tst_ProfileSigning::commandLines()
{
    const QString qsLog = m_work.filePath(QStringLiteral("command-lines.txt"));
    const QString qsStub =
        MakeStub(QStringLiteral("logging"), QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n"
                                                           "echo -- >> '%1'\n"
                                                           "exec \"$REAL\" \"$@\"")
                                                .arg(qsLog));
    QVERIFY(!qsStub.isEmpty());
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", QFile::encodeName(qsStub));
    const QString qsProfile = NewProfile();

    // These three calls lead to five runs: one listing for GetSignIDs, then listing, signing and
    // decoding for SignProfile, and one decoding for CheckProfileSign.
    QCOMPARE(CProfileGenerator::GetSignIDs(), kListed);
    QVERIFY(CProfileGenerator::SignProfile(qsProfile, QStringLiteral("Orvex Test Signer")));
    QVERIFY(CProfileGenerator::CheckProfileSign(qsProfile));

    // Signing lists the identities again, to refuse a name that two of them carry.
    QStringList qslRuns = QString::fromUtf8(ReadAll(qsLog)).split(QStringLiteral("--\n"));
    // The log ends with a separator, so the part after it is empty and is taken off before
    // counting.
    QCOMPARE(qslRuns.takeLast(), QString());
    QCOMPARE(qslRuns.size(), 5);
    QCOMPARE(qslRuns.at(0).split(QLatin1Char('\n'), Qt::SkipEmptyParts), kFindIdentity);
    // takeAt removes the second listing, so from here on index 1 is the signing, 2 the check of
    // the temporary file and 3 the check of the profile.
    QCOMPARE(qslRuns.takeAt(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts), kFindIdentity);

    const QStringList qslSign = qslRuns.at(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Seven arguments are known in advance. The eighth, the output file, gets its name at run
    // time, so just its location is tested.
    QCOMPARE(qslSign.size(), 8);
    QCOMPARE(qslSign.mid(0, 7),
             (QStringList{QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"),
                          QStringLiteral("Orvex Test Signer"), QStringLiteral("-i"), qsProfile, QStringLiteral("-o")}));
    const QString qsSignedTemp = qslSign.at(7);
    // In a work folder of the private folder.
    QCOMPARE(QFileInfo(QFileInfo(qsSignedTemp).path()).path(), PrivateFolder());
    QVERIFY(QFileInfo(qsSignedTemp).path().startsWith(PrivateFolder() + QStringLiteral("/sign-")));

    // The file that was just signed is the one decoded, so unusable output is noticed while the
    // profile is still untouched.
    QCOMPARE(qslRuns.at(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsSignedTemp}));
    QCOMPARE(qslRuns.at(3).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsProfile}));
    QVERIFY(NoTemporaryLeftovers());
}

void tst_ProfileSigning::signProfile_data()
{
    QTest::addColumn<QString>("qsIdentity");
    QTest::addColumn<bool>("bTruncatingTool");

    QTest::newRow("PEM pair") << "Orvex Test Signer" << false;
    // Uses the .p12 identity, whose key is RSA; the PEM identities have EC keys.
    QTest::newRow("PKCS#12 with RSA key") << "Orvex PKCS12 Signer" << false;
    QTest::newRow("legacy PKCS#12") << "Legacy PKCS12 Signer" << false;
    QTest::newRow("non-ASCII name, key and certificate in one file") << "Zoë Ünicode Signer" << false;
    // Guards against treating this name as the dialog's text for having no identities.
    QTest::newRow("identity named None") << "None" << false;
    // Like cmsutil and the macOS tool: the output is emptied before the input is read.
    QTest::newRow("tool that truncates its output first") << "Orvex Test Signer" << true;
}

void tst_ProfileSigning::signProfile()
{
    QFETCH(QString, qsIdentity);
    QFETCH(bool, bTruncatingTool);

    QString qsStub;
    if (bTruncatingTool) {
        // Empties the file given with -o before the real tool reads its input. If the profile were
        // passed as input and output at once, its content would be gone by then, so this passes
        // only when signing goes to a separate file.
        qsStub =
            MakeStub(QStringLiteral("truncating"), QStringLiteral("if [ \"$mode\" = sign ]; then : > \"$out\"; fi\n"
                                                                  "exec \"$REAL\" \"$@\""));
        QVERIFY(!qsStub.isEmpty());
    }
    // A null value unsets the variable, and the default tool is used.
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", bTruncatingTool ? QFile::encodeName(qsStub) : QByteArray());

    const QString qsProfile = NewProfile();
    // Read before signing, because the signed file replaces the profile and has to end up with the
    // same mode.
    const mode_t mode = FileMode(qsProfile);
    ProfileLog log;
    QVERIFY(CProfileGenerator::SignProfile(qsProfile, qsIdentity));
    QVERIFY(ProfileLog::Lines().contains(QStringLiteral("Profile signed successfully.")));

    QByteArray baContent;
    // The signer found by openssl must be the certificate recorded for the chosen name, not just
    // some valid one.
    QCOMPARE(Verify(qsProfile, baContent), Fingerprint(m_certOf.value(qsIdentity)));
    QCOMPARE(baContent, kProfile);
    QCOMPARE(FileMode(qsProfile), mode);
    QCOMPARE(Entries(QFileInfo(qsProfile).path()), QStringList{QFileInfo(qsProfile).fileName()});
    QVERIFY(CProfileGenerator::CheckProfileSign(qsProfile));
    QVERIFY(NoTemporaryLeftovers());
}

void tst_ProfileSigning::failedSigningLeavesProfile_data()
{
    QTest::addColumn<QString>("qsIdentity");
    QTest::addColumn<QString>("qsStubBody");
    QTest::addColumn<bool>("bEmptyPath");
    QTest::addColumn<QString>("qsLogStart");
    QTest::addColumn<QString>("qsLogDetail");

    const QString qsFailed = QStringLiteral("Failed to sign profile: ");
    // The path is empty but a profile is still made, so the test can also show that no other file
    // was touched.
    QTest::newRow("empty path") << "Orvex Test Signer" << QString() << true << "Invalid filepath or signID."
                                << QString();
    QTest::newRow("empty identity") << QString() << QString() << false << "Invalid filepath or signID." << QString();
    // This and the next rows fail when the identities are listed before signing, with the same
    // message whatever makes the identity unusable.
    QTest::newRow("unknown identity") << "Nobody" << QString() << false << qsFailed
                                      << "no valid code-signing identity named \"Nobody\"";
    QTest::newRow("certificate without code signing usage")
        << "Not For Code" << QString() << false << qsFailed << "no valid code-signing identity named \"Not For Code\"";
    QTest::newRow("certificate without its key")
        << "Keyless Signer" << QString() << false << qsFailed << "no valid code-signing identity";
    QTest::newRow("expired certificate") << "Expired Signer" << QString() << false << qsFailed
                                         << "no valid code-signing identity";
    // Passes find-identity on to the real tool, so that a stub fails at signing. Without it,
    // signing would already stop at the listing, which is the row "identities cannot be listed".
    const QString qsListing = QStringLiteral("[ \"$1\" = find-identity ] && exec \"$REAL\" \"$@\"\n");
    QTest::newRow("tool fails") << "Orvex Test Signer" << qsListing + "echo 'stub: keychain locked' >&2\nexit 1"
                                << false << qsFailed << "stub: keychain locked";
    QTest::newRow("identities cannot be listed") << "Orvex Test Signer"
                                                 << "echo 'stub: keychain locked' >&2\nexit 1" << false
                                                 << "Failed to sign profile: cannot list the signing identities: "
                                                 << "stub: keychain locked";
    // The tool claims success but writes something that is not signed data. The following decoding
    // fails, and the profile must not be replaced with that output.
    QTest::newRow("tool writes no signed data")
        << "Orvex Test Signer"
        << qsListing + "if [ \"$mode\" = sign ]; then printf 'not signed' > \"$out\"; exit 0; fi\n"
                       "echo 'stub: not a message' >&2\nexit 1"
        << false << "Profile signing failed." << QString();
}

void tst_ProfileSigning::failedSigningLeavesProfile()
{
    QFETCH(QString, qsIdentity);
    QFETCH(QString, qsStubBody);
    QFETCH(bool, bEmptyPath);
    QFETCH(QString, qsLogStart);
    QFETCH(QString, qsLogDetail);

    QString qsStub;
    if (!qsStubBody.isEmpty()) {
        qsStub = MakeStub(QStringLiteral("failing"), qsStubBody);
        QVERIFY(!qsStub.isEmpty());
    }
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", qsStub.isEmpty() ? QByteArray() : QFile::encodeName(qsStub));

    const QString qsProfile = NewProfile();
    ProfileLog log;
    QVERIFY(!CProfileGenerator::SignProfile(bEmptyPath ? QString() : qsProfile, qsIdentity));

    const QString qsLine = ProfileLog::LineStartingWith(qsLogStart);
    QVERIFY2(!qsLine.isNull(), qPrintable(ProfileLog::Lines().join(QLatin1Char('\n'))));
    // Rows without a detail pass an empty text, which contains() finds in each line, so the start
    // of the line decides there.
    QVERIFY2(qsLine.contains(qsLogDetail), qPrintable(qsLine));
    // A failure must not be followed by the success message.
    QVERIFY(!ProfileLog::Lines().contains(QStringLiteral("Profile signed successfully.")));

    // The content must be unchanged and the folder must hold the profile alone, in whichever step
    // signing stopped.
    QCOMPARE(ReadAll(qsProfile), kProfile);
    QCOMPARE(Entries(QFileInfo(qsProfile).path()), QStringList{QFileInfo(qsProfile).fileName()});
    QVERIFY(NoTemporaryLeftovers());
}

void tst_ProfileSigning::checkProfileSign_data()
{
    QTest::addColumn<QString>("qsKind");
    QTest::addColumn<bool>("bSigned");
    QTest::addColumn<QString>("qsLog");

    const QString qsNotSigned = QStringLiteral("Profile is not signed or invalid: ");
    QTest::newRow("signed by SignProfile") << "tool" << true << QString();
    QTest::newRow("signed by openssl") << "openssl" << true << QString();
    QTest::newRow("unsigned XML profile") << "unsigned" << false << qsNotSigned;
    QTest::newRow("detached signature") << "detached" << false << qsNotSigned;
    QTest::newRow("content altered after signing") << "tampered" << false << qsNotSigned;
    QTest::newRow("truncated") << "truncated" << false << qsNotSigned;
    QTest::newRow("encrypted, not signed") << "enveloped" << false << qsNotSigned;
    QTest::newRow("missing file") << "missing" << false << qsNotSigned;
    QTest::newRow("empty path") << "empty" << false << "Invalid filepath.";
}

void tst_ProfileSigning::checkProfileSign()
{
    QFETCH(QString, qsKind);
    QFETCH(bool, bSigned);
    QFETCH(QString, qsLog);

    const QString qsProfile = NewProfile();
    const QString qsCert = m_certOf.value(QStringLiteral("Orvex Test Signer"));
    const QString qsKey = m_keyOf.value(QStringLiteral("Orvex Test Signer"));
    const QString qsSigned = qsProfile + QStringLiteral(".signed");
    // -binary keeps openssl from converting line ends as if the input were mail text. Without
    // -nodetach, cms -sign leaves the content out, so the same list serves both the detached and
    // the complete signature.
    const QStringList opensslSign{QStringLiteral("cms"),
                                  QStringLiteral("-sign"),
                                  QStringLiteral("-binary"),
                                  QStringLiteral("-outform"),
                                  QStringLiteral("DER"),
                                  QStringLiteral("-signer"),
                                  qsCert,
                                  QStringLiteral("-inkey"),
                                  qsKey,
                                  QStringLiteral("-in"),
                                  qsProfile,
                                  QStringLiteral("-out"),
                                  qsSigned};
    QString qsPath = qsProfile;
    if (qsKind == QLatin1String("tool") || qsKind == QLatin1String("tampered") ||
        qsKind == QLatin1String("truncated")) {
        // All three kinds start from a properly signed profile, so the change made below is what
        // the check has to notice.
        QVERIFY(CProfileGenerator::SignProfile(qsProfile, QStringLiteral("Orvex Test Signer")));
        QByteArray baSigned = ReadAll(qsProfile);
        if (qsKind == QLatin1String("tampered")) {
            // The signed content is stored in plain form, so a word of the profile can be found in
            // the file. Turning "Configuration" into "configuration" keeps the length, so the
            // structure stays readable and just the digest no longer matches.
            const int nAt = baSigned.indexOf("Configuration");
            QVERIFY(nAt > 0);
            baSigned[nAt] = 'c';
        } else if (qsKind == QLatin1String("truncated")) {
            // Cutting off the end leaves a structure whose stated lengths run past the end of the
            // file.
            baSigned.chop(40);
        }
        // The "tool" kind writes its bytes back unchanged and must still pass.
        QVERIFY(WriteAll(qsProfile, baSigned, QFile::ReadOwner | QFile::WriteOwner));
    } else if (qsKind == QLatin1String("openssl") || qsKind == QLatin1String("detached")) {
        // -nodetach embeds the content, the form that SignProfile produces as well.
        QVERIFY(Openssl(opensslSign + (qsKind == QLatin1String("openssl") ? QStringList{QStringLiteral("-nodetach")}
                                                                          : QStringList())));
        qsPath = qsSigned;
    } else if (qsKind == QLatin1String("enveloped")) {
        // Encrypting needs just the recipient's certificate. The result is a valid CMS message
        // without a signature, so recognising the format is not enough to accept it.
        QVERIFY(Openssl({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"),
                         QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-in"), qsProfile,
                         QStringLiteral("-out"), qsSigned, QStringLiteral("-aes256"),
                         m_certOf.value(QStringLiteral("Not For Code"))}));
        qsPath = qsSigned;
    } else if (qsKind == QLatin1String("missing")) {
        qsPath = qsProfile + QStringLiteral(".missing");
    } else if (qsKind == QLatin1String("empty")) {
        qsPath.clear();
    }

    // Started after the preparation, so messages from SignProfile above are not counted. The
    // signed kinds require an empty log.
    ProfileLog log;
    QCOMPARE(CProfileGenerator::CheckProfileSign(qsPath), bSigned);
    if (bSigned)
        QCOMPARE(ProfileLog::Lines(), QStringList());
    else
        QVERIFY2(!ProfileLog::LineStartingWith(qsLog).isNull(),
                 qPrintable(ProfileLog::Lines().join(QLatin1Char('\n'))));
}

void tst_ProfileSigning::dialogWithoutIdentities()
{
    const QString qsProfile = NewProfile();
    dlg_sign_profile dialog(qsProfile, QStringList());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Signing Profile"));
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("label_desc"))
                ->text()
                .contains(QStringLiteral("Signing a profile prevents modifications and verifies the original author. "
                                         "Once signed, a profile can no longer be modified.")));
    auto* pCombo = dialog.findChild<QComboBox*>();
    QVERIFY(pCombo);
    // With nothing to offer the list shows one entry, "None", and Sign is disabled so that this
    // text cannot be used as a name.
    QCOMPARE(pCombo->count(), 1);
    QCOMPARE(pCombo->currentText(), QStringLiteral("None"));
    QPushButton* pSign = ButtonWithText(&dialog, QStringLiteral("Sign"));
    QVERIFY(pSign);
    QVERIFY(!pSign->isEnabled());

    // -1 means the callback did not run, 0 that the dialog was still open after the click on Sign,
    // and 1 that the click closed it.
    int nResult = -1;
    // Must be set up before exec(), which blocks until the callback's second click closes the
    // dialog.
    const auto answer = WhenModal([&nResult](QWidget* pModal) {
        // The disabled button does nothing; the dialog stays open until declined.
        QTest::mouseClick(ButtonWithText(pModal, QStringLiteral("Sign")), Qt::LeftButton);
        nResult = pModal->isVisible() ? 0 : 1;
        QTest::mouseClick(ButtonWithText(pModal, QStringLiteral("Don't Sign")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(answer->Done());
    QCOMPARE(nResult, 0);
    QVERIFY(!dialog.IsSignedSuccess());
    QCOMPARE(ReadAll(qsProfile), kProfile);
}

void tst_ProfileSigning::dialogSigning_data()
{
    QTest::addColumn<QStringList>("identities");
    QTest::addColumn<int>("nChoose");
    QTest::addColumn<QString>("qsStubBody");
    QTest::addColumn<QString>("qsButton");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QString>("qsSigner");

    const QStringList two{QStringLiteral("Orvex Test Signer"), QStringLiteral("Orvex PKCS12 Signer")};
    // The column is declared as int and QtTest checks the type of each value, so the enumerators
    // are converted first.
    const int nAccepted = QDialog::Accepted;
    const int nRejected = QDialog::Rejected;
    // -1 in the second column leaves the preselected entry alone; 0 and above chooses that entry
    // before the click.
    QTest::newRow("first identity preselected") << two << -1 << QString() << "Sign" << nAccepted << "Orvex Test Signer";
    QTest::newRow("second identity chosen") << two << 1 << QString() << "Sign" << nAccepted << "Orvex PKCS12 Signer";
    QTest::newRow("identity named None") << QStringList{QStringLiteral("None")} << -1 << QString() << "Sign"
                                         << nAccepted << "None";
    // The dialog offers the names it is given without asking the tool, so the unknown name shows
    // up at signing. It still ends as accepted, and IsSignedSuccess() is what tells that signing
    // failed.
    QTest::newRow("identity unknown to the tool")
        << QStringList{QStringLiteral("Nobody")} << -1 << QString() << "Sign" << nAccepted << QString();
    // $in is the path given with -i, which is the profile itself, so this stub destroys the real
    // file before failing. The test expects the earlier content back.
    QTest::newRow("tool overwrites the profile and fails")
        << two << -1
        << "[ \"$1\" = find-identity ] && exec \"$REAL\" \"$@\"\n"
           "printf 'clobbered' > \"$in\"\necho 'stub: failed' >&2\nexit 1"
        << "Sign" << nAccepted << QString();
    QTest::newRow("declined") << two << -1 << QString() << "Don't Sign" << nRejected << QString();
}

void tst_ProfileSigning::dialogSigning()
{
    QFETCH(QStringList, identities);
    QFETCH(int, nChoose);
    QFETCH(QString, qsStubBody);
    QFETCH(QString, qsButton);
    QFETCH(int, nResult);
    QFETCH(QString, qsSigner);

    QString qsStub;
    if (!qsStubBody.isEmpty()) {
        qsStub = MakeStub(QStringLiteral("dialog"), qsStubBody);
        QVERIFY(!qsStub.isEmpty());
    }
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", qsStub.isEmpty() ? QByteArray() : QFile::encodeName(qsStub));

    const QString qsProfile = NewProfile();
    dlg_sign_profile dialog(qsProfile, identities);
    auto* pCombo = dialog.findChild<QComboBox*>();
    QVERIFY(pCombo);
    QStringList qslItems;
    for (int nIndex = 0; nIndex < pCombo->count(); ++nIndex)
        qslItems << pCombo->itemText(nIndex);
    // The entries appear in the order they were passed in, not sorted.
    QCOMPARE(qslItems, identities);
    QCOMPARE(pCombo->currentIndex(), 0);
    QVERIFY(ButtonWithText(&dialog, QStringLiteral("Sign"))->isEnabled());

    // The callback runs inside exec(), while the dialog and its list are still alive, so holding
    // the plain pointer is fine.
    const auto answer = WhenModal([pCombo, nChoose, qsButton](QWidget* pModal) {
        if (nChoose >= 0)
            pCombo->setCurrentIndex(nChoose);
        QTest::mouseClick(ButtonWithText(pModal, qsButton), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), nResult);
    QVERIFY(answer->Done());
    // The rows leave the signer empty exactly where signing is expected to fail or is declined.
    QCOMPARE(dialog.IsSignedSuccess(), !qsSigner.isEmpty());

    if (qsSigner.isEmpty()) {
        QCOMPARE(ReadAll(qsProfile), kProfile);
    } else {
        QByteArray baContent;
        QCOMPARE(Verify(qsProfile, baContent), Fingerprint(m_certOf.value(qsSigner)));
        QCOMPARE(baContent, kProfile);
    }
    // No backup is left behind, neither in the private folder nor beside the profile.
    QVERIFY(NoTemporaryLeftovers());
    // The fresh folder from NewProfile makes this comparison possible: the profile must be its
    // only entry.
    QCOMPARE(Entries(QFileInfo(qsProfile).path()), QStringList{QFileInfo(qsProfile).fileName()});
}

void tst_ProfileSigning::dialogExplainsSkipped_data()
{
    QTest::addColumn<QByteArray>("baStdOut");
    QTest::addColumn<QByteArray>("baStdErr");
    QTest::addColumn<QStringList>("qslEntries");
    QTest::addColumn<QString>("qsSkipped");

    // Has the same name as the next listing line but another hash, for the row in which two
    // identities share a name.
    const QByteArray baA("  1) 0123456789ABCDEF0123456789ABCDEF01234567 \"Orvex Test Signer\"\n");
    const QByteArray baB("  2) 89ABCDEF0123456789ABCDEF0123456789ABCDEF \"Orvex Test Signer\"\n");
    const QByteArray baRevoked(
        "  2) FEDCBA9876543210FEDCBA9876543210FEDCBA98 \"Old Signer\" (CSSMERR_TP_CERT_REVOKED)\n");
    const QByteArray baNote("security: skipped identity: a-signer.key: open to others (mode 0644, needs 0600)\n");
    const QStringList qslOne{QStringLiteral("Orvex Test Signer")};

    QTest::newRow("nothing skipped") << baA + "     1 valid identities found\n" << QByteArray() << qslOne << QString();
    // A skipped identity comes from the listing here. The count uses the singular, while two
    // skipped ones give "2 identities are".
    QTest::newRow("macOS: a revoked identity")
        << baA + baRevoked + "     2 valid identities found\n"
        << QByteArray() << qslOne << "1 identity is not offered: \"Old Signer\": certificate revoked.";
    QTest::newRow("stand-in: a file open to others, other messages ignored")
        << baA + "     1 valid identities found\n"
        << "security: some other message\n" + baNote << qslOne
        << "1 identity is not offered: a-signer.key: open to others (mode 0644, needs 0600).";
    // One reason comes from the listing and one from the error output. They are counted together
    // and joined with "; ", those from the listing first.
    QTest::newRow("nothing offered") << baRevoked + "     1 valid identities found\n"
                                     << baNote << QStringList{QStringLiteral("None")}
                                     << "2 identities are not offered: \"Old Signer\": certificate revoked; "
                                        "a-signer.key: open to others (mode 0644, needs 0600).";
    // Both are offered, told apart by the first eight digits of their hashes, so the explanation
    // stays hidden.
    QTest::newRow("two of one name") << baA + baB + "     2 valid identities found\n"
                                     << QByteArray()
                                     << QStringList{QStringLiteral("Orvex Test Signer (SHA-1 01234567…)"),
                                                    QStringLiteral("Orvex Test Signer (SHA-1 89ABCDEF…)")}
                                     << QString();
}

// The line under the identities says how many were left out and why; it is
// hidden when none was.
void tst_ProfileSigning::dialogExplainsSkipped()
{
    QFETCH(QByteArray, baStdOut);
    QFETCH(QByteArray, baStdErr);
    QFETCH(QStringList, qslEntries);
    QFETCH(QString, qsSkipped);

    const QString qsOut = m_work.filePath(QStringLiteral("dialog-stdout"));
    const QString qsErr = m_work.filePath(QStringLiteral("dialog-stderr"));
    QVERIFY(WriteAll(qsOut, baStdOut, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(WriteAll(qsErr, baStdErr, QFile::ReadOwner | QFile::WriteOwner));
    // The stub prints the same two texts whatever it is asked, which is enough because nothing is
    // signed here.
    const QString qsStub =
        MakeStub(QStringLiteral("skipped"), QStringLiteral("cat '%1'\ncat '%2' >&2").arg(qsOut, qsErr));
    QVERIFY(!qsStub.isEmpty());
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", QFile::encodeName(qsStub));

    // Passes the complete result of the listing; a plain list of names would carry no reasons for
    // the skipped ones.
    dlg_sign_profile dialog(NewProfile(), CProfileGenerator::ListSignIdentities());
    dialog.show();
    // Visibility and geometry are meaningful only once the window is on screen and laid out, so
    // the test waits for that first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("cb_identity"));
    QStringList qslItems;
    for (int nIndex = 0; nIndex < pCombo->count(); ++nIndex)
        qslItems << pCombo->itemText(nIndex);
    QCOMPARE(qslItems, qslEntries);
    QCOMPARE(ButtonWithText(&dialog, QStringLiteral("Sign"))->isEnabled(), qslEntries.first() != QLatin1String("None"));

    auto* pSkipped = dialog.findChild<QLabel*>(QStringLiteral("label_skipped"));
    QVERIFY(pSkipped);
    QCOMPARE(pSkipped->isVisible(), !qsSkipped.isEmpty());
    if (!qsSkipped.isEmpty()) {
        QCOMPARE(pSkipped->text(), qsSkipped);
        // Right under the identities, and the dialog grew to show all of it.
        QVERIFY(pSkipped->geometry().top() > pCombo->geometry().bottom());
        // A long explanation must not be cut off at the edge of the dialog.
        QVERIFY(dialog.rect().contains(pSkipped->geometry()));
    }
}

void tst_ProfileSigning::macosListings_data()
{
    QTest::addColumn<QString>("qsFixture");
    QTest::addColumn<QStringList>("qslLabels");
    QTest::addColumn<QStringList>("qslSkipped");

    // The marker takes the team identifier, so two names that differ just there come from one
    // text. One is offered, the other is revoked.
    const QString qsOrg = QStringLiteral("Developer ID Application: Example Org (%1)");
    const QString qsZoe = QStringLiteral("Developer ID Application: Zoë Example, Inc. (ABCDE12345)");
    QTest::newRow("valid and revoked") << "find-identity-v.txt"
                                       << QStringList{QStringLiteral("Example Signing"), qsOrg.arg("FGHIJ67890")}
                                       << QStringList{"\"" + qsOrg.arg("ABCDE12345") + "\": certificate revoked"};
    QTest::newRow("expired") << "find-identity-v-expired.txt" << QStringList{QStringLiteral("Example Signing")}
                             << QStringList{QStringLiteral("\"Example Expired Signing\": certificate expired")};
    // Two of the three are offered and need their hashes in the label. The third has expired and
    // is listed as skipped under its plain name.
    QTest::newRow("one name, three certificates")
        << "find-identity-v-same-name.txt"
        << QStringList{qsZoe + QStringLiteral(" (SHA-1 01234567…)"), qsZoe + QStringLiteral(" (SHA-1 FEDCBA98…)")}
        << QStringList{"\"" + qsZoe + "\": certificate expired"};
    QTest::newRow("no identity") << "find-identity-v-none.txt" << QStringList() << QStringList();
}

// What find-identity prints on macOS, through a stub, read by the tool.
void tst_ProfileSigning::macosListings()
{
    QFETCH(QString, qsFixture);
    QFETCH(QStringList, qslLabels);
    QFETCH(QStringList, qslSkipped);

    // Finds the fixture relative to the test's source, and returns an empty text when it is not
    // there.
    const QString qsListing = QFINDTESTDATA(QStringLiteral("../fixtures/macos/") + qsFixture);
    QVERIFY(!qsListing.isEmpty());
    const QString qsStub = MakeStub(QStringLiteral("macos"), QStringLiteral("exec cat '%1'").arg(qsListing));
    QVERIFY(!qsStub.isEmpty());
    const ScopedEnv tool("ORVEX_TOOL_SECURITY", QFile::encodeName(qsStub));

    const CSignIdentities identities = CProfileGenerator::ListSignIdentities();
    QStringList qslOffered;
    for (const CSignIdentities::Identity& identity : identities.Offered())
        qslOffered << identities.Label(identity);
    QCOMPARE(qslOffered, qslLabels);
    QCOMPARE(identities.Skipped(), qslSkipped);

    // A name that several identities carry is refused before anything is signed.
    if (qsFixture == QLatin1String("find-identity-v-same-name.txt")) {
        const QString qsProfile = NewProfile();
        ProfileLog log;
        QVERIFY(!CProfileGenerator::SignProfile(qsProfile, identities.Offered().first().m_qsName));
        QVERIFY(ProfileLog::LineStartingWith(
                    QStringLiteral("Failed to sign profile: 3 code-signing identities are named")) != QString());
        QCOMPARE(ReadAll(qsProfile), kProfile);
    }
}

void tst_ProfileSigning::standInPrintsMacosListings_data()
{
    QTest::addColumn<QString>("qsFixture");
    QTest::addColumn<bool>("bValidOnly");

    QTest::newRow("-v: valid and expired") << "find-identity-v-expired.txt" << true;
    QTest::newRow("-v: no identity") << "find-identity-v-none.txt" << true;
    QTest::newRow("without -v: valid and untrusted") << "find-identity.txt" << false;
}

// The stand-in prints the fixture's lines for identities of the same names; only
// the hashes are those of the certificates made here.
void tst_ProfileSigning::standInPrintsMacosListings()
{
    QFETCH(QString, qsFixture);
    QFETCH(bool, bValidOnly);

    // Each fixture gets its own data home, so identities made for one row do not turn up in
    // another's listing.
    const QString qsDataHome = m_work.filePath(QStringLiteral("macos-") + qsFixture);
    const QString qsDir = qsDataHome + QStringLiteral("/orvex-customization-tool/identities");
    QVERIFY(QDir().mkpath(qsDir));
    // The fixture serves as a template: its hashes are exchanged below for those of the
    // certificates made here.
    QString qsExpected = QString::fromUtf8(ReadAll(QFINDTESTDATA(QStringLiteral("../fixtures/macos/") + qsFixture)));
    QVERIFY(!qsExpected.isEmpty());
    if (qsExpected.contains(QStringLiteral("\"Example Signing\"")))
        QVERIFY(MakeIdentity(qsDir, QStringLiteral("a-example"), QStringLiteral("Example Signing"), Kind::PemPair));
    if (qsExpected.contains(QStringLiteral("\"Example Expired Signing\"")))
        QVERIFY(
            MakeIdentity(qsDir, QStringLiteral("b-expired"), QStringLiteral("Example Expired Signing"), Kind::Expired));
    if (qsExpected.contains(QStringLiteral("\"Example Self-Signed\""))) {
        QVERIFY(MakeIdentity(qsDir, QStringLiteral("c-self"), QStringLiteral("Example Self-Signed"), Kind::PemPair));
        // MakeIdentity marks each certificate as trusted. Taking the trusted copy away again
        // leaves an identity that is complete but untrusted.
        QVERIFY(QFile::remove(qsDir + QStringLiteral("/trusted/c-self.crt")));
    }
    // Group 1 is the number with its spacing, 2 the hash, 3 the quoted name with the rest of the
    // line, and 4 the bare name used for the lookup. The multiline option lets ^ and $ match at
    // each line.
    const QRegularExpression reLine(QStringLiteral("^(  \\d+\\) )([0-9A-F]{40})( \"([^\"]*)\".*)$"),
                                    QRegularExpression::MultilineOption);
    // Iterates over a copy, because the loop changes qsExpected while the matches are being read.
    QRegularExpressionMatchIterator it = reLine.globalMatch(QString(qsExpected));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Replaces the whole line by the same line with the new hash, so number, name and a status
        // behind the name stay as the fixture has them.
        qsExpected.replace(match.captured(0),
                           match.captured(1) + Fingerprint(m_certOf.value(match.captured(4))) + match.captured(3));
    }
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(qsDataHome));

    // The fixture for "valid and untrusted" was listed without -v, so the option is left out for
    // that row.
    const CommandResult result =
        Run(m_qsStandIn, bValidOnly ? kFindIdentity
                                    : QStringList{QStringLiteral("find-identity"), QStringLiteral("-p"),
                                                  QStringLiteral("codesigning")});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    // Compares the complete text, so headings, spacing and count lines have to match the fixture
    // too.
    QCOMPARE(QString::fromUtf8(result.baStdOut), qsExpected);
    QCOMPARE(result.baStdErr, QByteArray());

    // With -v the untrusted identity is left out, and the tool learns why.
    if (!bValidOnly) {
        const CSignIdentities identities = CProfileGenerator::ListSignIdentities();
        QCOMPARE(identities.Offered().size(), 1);
        // The trusted identity is the one offered; the other must appear among the skipped with
        // its reason.
        QCOMPARE(identities.Offered().first().m_qsName, QStringLiteral("Example Signing"));
        QCOMPARE(identities.Skipped(), QStringList{QStringLiteral("\"Example Self-Signed\": certificate not trusted")});
    }
}

// Creates the QApplication that the dialogs need and runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ProfileSigning)
#include "tst_profilesigning.moc"
