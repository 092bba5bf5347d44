/*
 * Signs installer packages with productsign, checks the outcome with pkgutil, and keeps the user's
 * choice of a time stamp. Sign has SignCopy make a signed copy in a temporary folder beside the
 * package and replaces the package only when that copy has passed, so a failure before then leaves
 * the original in place. SignCopy settles its input, the tools and the identity before it runs
 * productsign, then has CheckSignature read the status of the result, since a successful exit
 * alone does not show a signature that verifies or a time stamp.
 */
#include "package/CPackageSigning.h"

#include "platform/CommandRunner.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/RunFolders.h"
#include "platform/ToolLocations.h"
#include "platform/ToolStatus.h"
#include "platform/UserSettings.h"
#include "signing/SecurityRunner.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The output is captured because callers parse it or quote it in a failure reason.
CommandResult RunCaptured(Tool tool, const QStringList& arguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunCommand(ToolPath(tool), arguments, options);
}

// These names are the stored keys: with another name, a choice saved earlier is no longer found.
const QString kTimestampUrlKey = QStringLiteral("TimestampAuthorityURL");
const QString kTimestampOnKey = QStringLiteral("AddTimestamp");

// Logs the reason where the failure arises. Sign hands on a failed SignCopy result as it is, so
// that the reason is not logged twice.
PackageBuildResult Failed(PackageBuildResult::Failure failure, const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << "Signing the package failed:" << qsReason;
    return PackageBuildResult{false, failure, qsReason};
}

} // namespace

bool PackageTimestamp::IsAuthorityUrl(const QString& qsUrl)
{
    // Text without a host, such as a bare file name, is refused, and so is a URL that carries a
    // user name or password. QUrl gives the scheme in lower case, so "HTTP" passes as well.
    const QUrl url(qsUrl, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool PackageTimestamp::Check(QString* pqsError) const
{
    // With no time stamp wanted the URL does not matter, so even unusable text in qsUrl passes.
    if (!bWanted)
        return true;
    // An empty URL stands for productsign's own authority and is accepted only where productsign
    // has one.
    if (qsUrl.isEmpty() && !ProductsignHasDefaultTimestampAuthority()) {
        *pqsError = QStringLiteral("a time stamp needs the URL of a time-stamp authority here: only the productsign "
                                   "of macOS has an authority of its own");
        return false;
    }
    if (!qsUrl.isEmpty() && !IsAuthorityUrl(qsUrl)) {
        *pqsError = QStringLiteral("\"%1\" is not the http:// or https:// URL of a time-stamp authority").arg(qsUrl);
        return false;
    }
    return true;
}

PackageTimestamp PackageTimestamp::Saved()
{
    PackageTimestamp saved{ReadUserSetting(kTimestampOnKey, false).toBool(),
                           ReadUserSetting(kTimestampUrlKey).toString()};
    // The switch stays on only if the saved URL passes IsAuthorityUrl; the URL text is returned as
    // stored even if it does not.
    saved.bWanted = saved.bWanted && IsAuthorityUrl(saved.qsUrl);
    return saved;
}

// Both values are stored unchecked; Saved judges them when they are read.
void PackageTimestamp::Save() const
{
    WriteUserSetting(kTimestampUrlKey, qsUrl);
    WriteUserSetting(kTimestampOnKey, bWanted);
}

CSignIdentities CPackageSigning::ListIdentities()
{
    // "-v" limits the list to valid identities. The policy is "basic" because installer
    // certificates are not code-signing ones and would be missing under that policy.
    const CommandResult result = RunSecurity(
        {QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("basic")});
    if (!result.bSuccess) {
        qCWarning(lcPackage).noquote() << "Cannot list the installer identities:" << FailureText(result);
        // Callers get the same empty list as when there are no identities; only the log tells the
        // two apart.
        return CSignIdentities();
    }
    const CSignIdentities identities = CSignIdentities::Parse(result.baStdOut, result.baStdErr);
    for (const QString& qsSkipped : identities.Skipped())
        qCDebug(lcPackage).noquote() << "Identity not offered for signing packages:" << qsSkipped;
    return identities;
}

PackageBuildResult CPackageSigning::Sign(const QString& qsPackage, const QString& qsIdentity,
                                         PackageSignature* pSignature, const PackageTimestamp& timestamp)
{
    if (qsPackage.isEmpty())
        return Failed(PackageBuildResult::Failure::BadInput, QStringLiteral("no package was given"));
    // The signed copy is made beside the package, so that it replaces it in one step.
    const QFileInfo package(qsPackage);
    // The prefix must stay the same as in the template below, or folders left by an earlier run
    // would not be found.
    RemoveLeftoverFolders(package.absolutePath(), QStringLiteral(".orvex-package-"));
    // Declared before staging and so destroyed after it: the hold lasts until the temporary folder
    // has been removed.
    CHeldFolder holdStaging;
    QTemporaryDir staging(package.absolutePath() + QStringLiteral("/.orvex-package-XXXXXX"));
    if (!staging.isValid())
        return Failed(PackageBuildResult::Failure::WorkFailed,
                      QStringLiteral("cannot write beside %1: %2").arg(qsPackage, staging.errorString()));
    holdStaging.Hold(staging.path());
    const QString qsSigned = staging.filePath(package.fileName());

    PackageSignature signature;
    const PackageBuildResult result = SignCopy(qsPackage, qsSigned, qsIdentity, &signature, timestamp);
    if (!result.bOk)
        return result;
    QString qsError;
    // A refused replacement is put down to the input, any other failure to the work.
    const WriteResult replaced = ReplaceFile(qsSigned, qsPackage, &qsError);
    if (replaced != WriteResult::Written)
        return Failed(replaced == WriteResult::Refused ? PackageBuildResult::Failure::BadInput
                                                       : PackageBuildResult::Failure::WorkFailed,
                      QStringLiteral("the signed package cannot replace %1: %2").arg(qsPackage, qsError));
    qCDebug(lcPackage).noquote() << "Package signed:" << qsPackage << signature.qsStatusText;
    // Filled in only after the replacement, so on failure the caller's signature stays as it was;
    // null means that the caller does not want it.
    if (pSignature)
        *pSignature = signature;
    return PackageBuildResult::Succeeded();
}

// Leaves qsPackage alone. A failure after productsign has run can leave a file at qsSigned, which
// the caller has to clear away; in Sign the temporary folder takes it along.
PackageBuildResult CPackageSigning::SignCopy(const QString& qsPackage, const QString& qsSigned,
                                             const QString& qsIdentity, PackageSignature* pSignature,
                                             const PackageTimestamp& timestamp)
{
    if (qsPackage.isEmpty() || qsIdentity.isEmpty())
        return Failed(PackageBuildResult::Failure::BadInput, QStringLiteral("no package or no identity was given"));
    QString qsError;
    if (!timestamp.Check(&qsError))
        return Failed(PackageBuildResult::Failure::BadInput, qsError);
    // All three are checked up front: security lists the identities, productsign signs and pkgutil
    // checks the result. A missing pkgutil thus shows before anything is signed.
    for (const Tool tool : {Tool::Security, Tool::Productsign, Tool::Pkgutil}) {
        if (!CheckToolPath(tool))
            return Failed(PackageBuildResult::Failure::WorkFailed, MissingToolReason(tool));
    }
    // productsign finds its signer by name or SHA-1, so with two identities of one name
    // (a renewed certificate beside the old one) it could sign with either.
    const QString qsSharedName = ListIdentities().SharedNameReason(qsIdentity, QStringLiteral("installer"));
    if (!qsSharedName.isEmpty())
        return Failed(PackageBuildResult::Failure::BadInput, qsSharedName);

    // Absolute paths: a name that starts with "-" must not read as an option.
    QStringList qslArguments{QStringLiteral("--sign"), qsIdentity, QFileInfo(qsPackage).absoluteFilePath(),
                             QFileInfo(qsSigned).absoluteFilePath()};
    // Index 2 is just behind "--sign" and its identity, so the order becomes: "--sign", identity,
    // time-stamp option, input, output. The two paths have to stay last.
    if (timestamp.bWanted)
        qslArguments.insert(2, timestamp.qsUrl.isEmpty() ? QStringLiteral("--timestamp")
                                                         : QStringLiteral("--timestamp=") + timestamp.qsUrl);
    const CommandResult result = RunCaptured(Tool::Productsign, qslArguments);
    if (!result.bSuccess) {
        // ToolFailure chooses the kind of failure and its wording; Failed then adds the log line.
        const PackageBuildResult failure =
            ToolFailure(result, Tool::Productsign, QStringLiteral("the package cannot be signed"));
        return Failed(failure.failure, failure.qsReason);
    }

    PackageSignature signature;
    if (!CheckSignature(qsSigned, &signature, &qsError))
        return Failed(PackageBuildResult::Failure::WorkFailed, qsError);
    if (!signature.Verifies())
        return Failed(PackageBuildResult::Failure::WorkFailed,
                      QStringLiteral("the signed package does not verify: %1").arg(signature.qsStatusText));
    // Either of the two fields is enough to show a time stamp. Without this test a package could
    // pass as signed although the stamp that was asked for is missing.
    if (timestamp.bWanted && signature.qsTokenTime.isEmpty() && signature.qsTimestamp.isEmpty())
        return Failed(PackageBuildResult::Failure::WorkFailed,
                      QStringLiteral("productsign signed the package without a time stamp"));
    if (pSignature)
        *pSignature = signature;
    return PackageBuildResult::Succeeded();
}

// True means that pkgutil gave a status, not that the signature is good: an unsigned package
// returns true as well, so callers ask Verifies(). *pSignature is written only on true.
bool CPackageSigning::CheckSignature(const QString& qsPackage, PackageSignature* pSignature, QString* pqsError)
{
    // The exit status is 1 for an unsigned package too: the status line tells.
    const CommandResult result =
        RunCaptured(Tool::Pkgutil, {QStringLiteral("--check-signature"), QFileInfo(qsPackage).absoluteFilePath()});
    const PackageSignature signature = PackageSignature::Parse(result.baStdOut);
    if (!result.bStarted || signature.status == PackageSignature::Status::Unknown) {
        *pqsError = QStringLiteral("pkgutil --check-signature gave no status: %1").arg(FailureText(result));
        qCWarning(lcPackage).noquote() << *pqsError;
        return false;
    }
    // A signature that verifies needs the tool's own word for it.
    if (signature.Verifies() && !result.bSuccess) {
        *pqsError = QStringLiteral("pkgutil --check-signature failed: %1").arg(FailureText(result));
        qCWarning(lcPackage).noquote() << *pqsError;
        return false;
    }
    *pSignature = signature;
    // The tool's own words, without its name in front (the tool's name, or that of the
    // file run in its place).
    QString qsMessage = QString::fromLocal8Bit(result.baStdErr).section(QLatin1Char('\n'), 0, 0).trimmed();
    // With the name "pkgutil", 7 characters and the 2 of ": " are cut, so "pkgutil: no such file"
    // becomes "no such file".
    for (const QString& qsName : {ToolName(Tool::Pkgutil), QFileInfo(ToolPath(Tool::Pkgutil)).fileName()}) {
        if (qsMessage.startsWith(qsName + QStringLiteral(": ")))
            qsMessage.remove(0, qsName.size() + 2);
    }
    pSignature->qsToolMessage = qsMessage;
    // The token is read from the package file itself, and only for a signature that verifies.
    if (signature.Verifies())
        pSignature->ReadToken(qsPackage);
    return true;
}
