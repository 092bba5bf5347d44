#include "profile/CProfileGenerator.h"

#include "platform/FileOperations.h"
#include "platform/CommandRunner.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/ToolLocations.h"

#include <QFile>
#include <QTemporaryFile>

namespace {

CommandResult RunSecurity(const QStringList& arguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunCommand(ToolPath(Tool::Security), arguments, options);
}

// The reason a run failed: the command's error output, or why it did not run.
QString FailureText(const CommandResult& result)
{
    const QString qsStdErr = QString::fromUtf8(result.baStdErr).trimmed();
    return qsStdErr.isEmpty() ? result.qsError : qsStdErr;
}

// Replaces the file at qsPath with the content of qsSignedPath through a
// temporary file beside it, so a failed write leaves the profile as it was.
bool ReplaceWithSigned(const QString& qsPath, const QString& qsSignedPath, QString& qsError)
{
    QFile signedFile(qsSignedPath);
    if (!signedFile.open(QIODevice::ReadOnly)) {
        qsError = signedFile.errorString();
        return false;
    }
    const QByteArray baSigned = signedFile.readAll();
    if (signedFile.error() != QFileDevice::NoError) {
        qsError = signedFile.errorString();
        return false;
    }

    return WriteFileAtomically(qsPath, baSigned, &qsError) == WriteResult::Written;
}

} // namespace

QStringList CProfileGenerator::GetSignIDs()
{
    const CommandResult result = RunSecurity(
        {QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")});
    if (!result.bSuccess) {
        qCWarning(lcProfile) << "Failed to retrieve sign IDs.";
        return QStringList();
    }

    // Lines look like:   1) 0123...CDEF "Common Name"
    // The name is everything after the first double quote but the closing one.
    QStringList qslSignIDs;
    const QStringList qslLines = QString::fromUtf8(result.baStdOut).split(QLatin1Char('\n'));
    for (const QString& qsLine : qslLines) {
        const int nQuote = qsLine.indexOf(QLatin1Char('"'));
        if (nQuote < 0)
            continue;
        qslSignIDs << qsLine.mid(nQuote + 1, qsLine.size() - nQuote - 2);
    }
    return qslSignIDs;
}

bool CProfileGenerator::SignProfile(const QString& path, const QString& signID)
{
    if (path.isEmpty() || signID.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath or signID.";
        return false;
    }

    // security cms truncates its output before it reads its input, so signing
    // with the profile as both would destroy it. The signed message goes to a
    // temporary file in the private folder and replaces the profile only after
    // its signature verifies.
    QString qsError;
    const QString qsPrivateDir = PrivateTempDir(&qsError);
    if (qsPrivateDir.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
        return false;
    }
    QTemporaryFile signedFile(qsPrivateDir + QStringLiteral("/signed-XXXXXX.mobileconfig"));
    if (!signedFile.open()) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << signedFile.errorString();
        return false;
    }
    signedFile.close();

    const CommandResult result = RunSecurity({QStringLiteral("cms"), QStringLiteral("-S"), QStringLiteral("-N"), signID,
                                              QStringLiteral("-i"), path, QStringLiteral("-o"), signedFile.fileName()});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << FailureText(result);
        return false;
    }

    if (!CheckProfileSign(signedFile.fileName())) {
        qCWarning(lcProfile) << "Profile signing failed.";
        return false;
    }

    if (!ReplaceWithSigned(path, signedFile.fileName(), qsError)) {
        qCWarning(lcProfile).noquote() << "Failed to sign profile:" << qsError;
        return false;
    }

    qCDebug(lcProfile) << "Profile signed successfully.";
    return true;
}

bool CProfileGenerator::CheckProfileSign(const QString& path)
{
    if (path.isEmpty()) {
        qCWarning(lcProfile) << "Invalid filepath.";
        return false;
    }

    const CommandResult result = RunSecurity({QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), path});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "Profile is not signed or invalid:" << FailureText(result);
        return false;
    }
    return true;
}
