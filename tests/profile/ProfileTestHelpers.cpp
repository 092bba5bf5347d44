#include "ProfileTestHelpers.h"

#include "platform/CommandRunner.h"
#include "profile/PropertyListBridge.h"
#include "settings/EditorXmlData.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>

namespace {

// A Qt message handler is a plain function pointer and cannot carry an object, so what it needs
// lies here and not in LogCapture.
QStringList g_qslCategories;
QStringList g_qslMessages;
QtMessageHandler g_previousHandler = nullptr;

// A message of a captured category is stored and goes no further. The others reach the previous
// handler, except debug messages, which are dropped.
void CollectMessages(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    if (g_qslCategories.contains(QLatin1String(context.category)))
        g_qslMessages << qsMessage;
    else if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, qsMessage);
}

// The dictionary does not hold the element's own tag, so the tag stands beside it: without it, two
// empty elements of different names would look alike.
QVariantMap TreeSnapshot(const QDomElement& element)
{
    return QVariantMap{{QStringLiteral("null"), element.isNull()},
                       {QStringLiteral("tag"), element.tagName()},
                       {QStringLiteral("content"), QDomElementToNSDictionary(element)}};
}

} // namespace

LogCapture::LogCapture(const QStringList& qslCategories)
{
    // The categories and the empty list are in place before the handler is installed, since it may
    // be called from that moment on.
    g_qslCategories = qslCategories;
    g_qslMessages.clear();
    QStringList qslRules;
    for (const QString& qsCategory : qslCategories)
        qslRules << qsCategory + QStringLiteral(".debug=true");
    // One rule a line, so two categories give two lines. This call replaces rules set by an
    // earlier call.
    QLoggingCategory::setFilterRules(qslRules.join(QLatin1Char('\n')));
    g_previousHandler = qInstallMessageHandler(CollectMessages);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previousHandler);
    // This clears the rules and does not bring back those set before the capture, so a test that
    // needs its own must set them again.
    QLoggingCategory::setFilterRules(QString());
    g_qslCategories.clear();
}

QStringList LogCapture::Messages() const
{
    return g_qslMessages;
}

bool LogCapture::Has(const QString& qsPrefix) const
{
    for (const QString& qsMessage : g_qslMessages) {
        if (qsMessage.startsWith(qsPrefix))
            return true;
    }
    return false;
}

// The types are compared first because QVariant's own comparison may convert: an int 1 and a
// qlonglong 1 can be equal to it, but differ here. Maps and lists are walked by recursion for the
// same reason, since their built-in comparison would fall back on the lenient one for the values
// inside.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.userType() != b.userType())
        return false;
    switch (a.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap mapA = a.toMap();
        const QVariantMap mapB = b.toMap();
        // Both key lists are sorted, so equal lists mean the same keys, and the lookup below
        // cannot miss. Without this test an extra key in b would go unnoticed.
        if (mapA.keys() != mapB.keys())
            return false;
        for (auto it = mapA.cbegin(); it != mapA.cend(); ++it) {
            if (!SameValue(it.value(), mapB.value(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList listA = a.toList();
        const QVariantList listB = b.toList();
        // The sizes must match before the loop, as at() must not be called past the end of listB.
        if (listA.size() != listB.size())
            return false;
        for (int i = 0; i < listA.size(); ++i) {
            if (!SameValue(listA.at(i), listB.at(i)))
                return false;
        }
        return true;
    }
    // NaN is unequal to itself, so it needs its own case. The sign bit tells 0.0 from -0.0, which
    // == treats as equal.
    case QMetaType::Double:
        if (std::isnan(a.toDouble()))
            return std::isnan(b.toDouble());
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    // QDateTime's == compares the moment alone: 12:00 UTC equals 14:00 at an offset of two hours.
    // The time specification must therefore match too, though two different offsets still count as
    // the same specification.
    case QMetaType::QDateTime:
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

// The fields of m_profileInfo lie on the same level as the others, so names must stay unique
// across both. A field not listed here is not compared, so a new one in the model has to be added
// by hand.
QVariantMap ModelSnapshot(const EditorXmlData& data)
{
    return QVariantMap{
        {QStringLiteral("m_bShowStartPage"), data.m_bShowStartPage},
        {QStringLiteral("m_bRemoveAdvertise"), data.m_bRemoveAdvertise},
        {QStringLiteral("m_qsDisableOpenSaveFileAttach"), data.m_qsDisableOpenSaveFileAttach},
        {QStringLiteral("m_nFileAttachmentsMode"), data.m_nFileAttachmentsMode},
        {QStringLiteral("m_qsBuiltInPermList"), data.m_qsBuiltInPermList},
        {QStringLiteral("m_bDisableAllActions"), data.m_bDisableAllActions},
        {QStringLiteral("m_qsUnloadPluginArray"), data.m_qsUnloadPluginArray},
        {QStringLiteral("m_bHasMIPCheckPolicy"), data.m_bHasMIPCheckPolicy},
        {QStringLiteral("m_nMIPCheckPolicyOnDocSave"), data.m_nMIPCheckPolicyOnDocSave},
        {QStringLiteral("m_bHideMyApps"), data.m_bHideMyApps},
        {QStringLiteral("m_domRibbonUI"), TreeSnapshot(data.m_domRibbonUI)},
        {QStringLiteral("m_domQuickAccessBar"), TreeSnapshot(data.m_domQuickAccessBar)},
        {QStringLiteral("m_bIManageUseOAuth2"), data.m_bIManageUseOAuth2},
        {QStringLiteral("m_qsLoginDomainMode"), data.m_qsLoginDomainMode},
        {QStringLiteral("m_qsLoginDomainList"), data.m_qsLoginDomainList},
        {QStringLiteral("m_bSetAsDefaultViewer"), data.m_bSetAsDefaultViewer},
        {QStringLiteral("m_qsDisplayName"), data.m_profileInfo.m_qsDisplayName},
        {QStringLiteral("m_qsIdentifier"), data.m_profileInfo.m_qsIdentifier},
        {QStringLiteral("m_qsUUID"), data.m_profileInfo.m_qsUUID},
        {QStringLiteral("m_qsOrganization"), data.m_profileInfo.m_qsOrganization},
        {QStringLiteral("m_qsDescription"), data.m_profileInfo.m_qsDescription},
    };
}

bool RunTool(const QString& qsProgram, const QStringList& qslArguments, QString* pqsOutput)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result = RunBounded(qsProgram, qslArguments, options);
    if (pqsOutput)
        *pqsOutput = QString::fromUtf8(result.baStdOut + result.baStdErr) + result.qsError;
    return result.bSuccess;
}

QString WriteScript(const QString& qsPath, const QString& qsBody)
{
    // The body "exit 3" gives the file "#!/bin/sh", "exit 3" and a final newline. The permissions
    // replace the whole set, so group and others get none. If setting them fails, the file stays
    // but the result is empty.
    if (!WriteAll(qsPath, "#!/bin/sh\n" + qsBody.toUtf8() + '\n') ||
        !QFile::setPermissions(qsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return qsPath;
}

// Both pointers must be valid. They are filled once openssl is found, so they may hold paths even
// when the result is false.
bool MakeSigningIdentity(const QString& qsDirectory, QString* pqsCert, QString* pqsKey)
{
    const QString qsOpenSsl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (qsOpenSsl.isEmpty())
        return false;
    *pqsCert = qsDirectory + QStringLiteral("/signer.crt");
    *pqsKey = qsDirectory + QStringLiteral("/signer.key");
    // With -nodes the key has no passphrase, so openssl does not stop to ask for one. The
    // certificate is valid for two days, and its common name is the identity the tests ask for
    // when they sign.
    if (!RunTool(qsOpenSsl,
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                  QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), *pqsKey, QStringLiteral("-out"), *pqsCert, QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Orvex Test Signer"),
                  QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=codeSigning")}))
        return false;
    // The self-signed certificate is its own anchor; an earlier run may have left one.
    const QString qsTrusted = qsDirectory + QStringLiteral("/trusted");
    const QString qsAnchor = qsTrusted + QStringLiteral("/signer.crt");
    // QFile::copy refuses to overwrite, so an old anchor must go first. The result is ignored
    // because usually there is none to remove.
    QFile::remove(qsAnchor);
    return QDir().mkpath(qsTrusted) && QFile::copy(*pqsCert, qsAnchor);
}

// The -binary option keeps openssl from converting line endings, so the content in the message is
// byte for byte that of qsInput.
bool SignWithOpenSsl(const QString& qsInput, const QString& qsOutput, const QString& qsCert, const QString& qsKey)
{
    return RunTool(QStandardPaths::findExecutable(QStringLiteral("openssl")),
                   {QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-nodetach"),
                    QStringLiteral("-binary"), QStringLiteral("-outform"), QStringLiteral("DER"),
                    QStringLiteral("-signer"), qsCert, QStringLiteral("-inkey"), qsKey, QStringLiteral("-in"), qsInput,
                    QStringLiteral("-out"), qsOutput});
}
