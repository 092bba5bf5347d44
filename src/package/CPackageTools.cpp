#include "package/CPackageTools.h"

#include "package/CInstallScripts.h"
#include "package/PackageLayout.h"
#include "platform/CInputFile.h"
#include "platform/CommandRunner.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "platform/ToolLocations.h"
#include "platform/ToolStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Text of the first "key" assignment in the script up to its line's end, without the
// CR of a CRLF line end and without quotes. A match at the very start of the script
// does not count.
QString assignedValue(const QString& qsScript, const QString& qsKey)
{
    const int nPos = qsScript.indexOf(qsKey);
    if (nPos <= 0)
        return QString();
    const int nStart = nPos + qsKey.size();
    const int nEnd = qsScript.indexOf(QLatin1Char('\n'), nPos);
    QString qsValue = nEnd < 0 ? qsScript.mid(nStart) : qsScript.mid(nStart, nEnd - nStart);
    if (qsValue.endsWith(QLatin1Char('\r')))
        qsValue.chop(1);
    return qsValue.remove(QLatin1Char('"'));
}

// The version keeps twice the length of its first component ("2025.1.0.12345" gives
// "2025.1.0"), but only whole components: a cut inside a component or right after a
// dot moves back to the end of the last whole one ("2025.10.1.4567" gives "2025.10").
QString wholeComponents(const QString& qsVersion)
{
    const int nDot = qsVersion.indexOf(QLatin1Char('.'));
    const int nLength = 2 * nDot;
    if (nDot <= 0 || nLength >= qsVersion.size())
        return qsVersion;
    if (qsVersion.at(nLength) == QLatin1Char('.'))
        return qsVersion.left(nLength);
    return qsVersion.left(qsVersion.lastIndexOf(QLatin1Char('.'), nLength - 1));
}

enum class ScriptResult
{
    Passed,
    Failed,
    NotRun,
};

// Runs the check script on an existing file: Passed when it exits 0, NotRun when the
// script cannot be set up or started.
ScriptResult RunCheckScript(const QString& pkgPath, Edition edition)
{
    // The check script runs installer by name; without it the script would only say "not found".
    if (!CheckToolPath(Tool::Shell) || !CheckToolPath(Tool::Installer))
        return ScriptResult::NotRun;

    QFile script(QStringLiteral(":/checkid"));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcPackage) << "CheckPkg open file = error" << script.error();
        return ScriptResult::NotRun;
    }

    // In a work folder, so that the copy a killed run left is removed by a later one.
    const QString qsTempDir = PrivateTempDir();
    if (qsTempDir.isEmpty())
        return ScriptResult::NotRun;
    const CWorkFolder folder(qsTempDir, QStringLiteral("check-"));
    QFile scriptCopy(folder.FilePath(QStringLiteral("checkid")));
    if (!folder.IsValid() || !scriptCopy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCDebug(lcPackage) << "CheckPkg open tempfile fail";
        return ScriptResult::NotRun;
    }
    // The script must be on disk before sh reads it.
    if (scriptCopy.write(script.readAll()) < 0 || !scriptCopy.flush()) {
        qCDebug(lcPackage) << "CheckPkg open tempfile fail";
        return ScriptResult::NotRun;
    }
    scriptCopy.close();
    script.close();

    const QStringList arguments = {scriptCopy.fileName(), pkgPath, edition.Name()};
    qCDebug(lcPackage) << "CheckPkgValid cmd:" << arguments;

    // The script calls installer by name: the folder of our installer comes first on its PATH.
    CommandOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert(QStringLiteral("PATH"), QFileInfo(ToolPath(Tool::Installer)).absolutePath() +
                                                           QLatin1Char(':') + ChildSearchPath());
    const CommandResult result = RunCommand(ToolPath(Tool::Shell), arguments, options);
    if (!result.bStarted)
        return ScriptResult::NotRun;
    return result.bSuccess ? ScriptResult::Passed : ScriptResult::Failed;
}

// The installer's reason in words about the file: a leading path becomes "it", other
// mentions of it its file name.
QString InstallerReason(const CommandResult& result, const QString& pkgPath)
{
    QString qsReason = ToolReason(result, Tool::Installer);
    if (qsReason.startsWith(pkgPath + QLatin1Char(' ')))
        qsReason = QStringLiteral("it") + qsReason.mid(pkgPath.size());
    return qsReason.replace(pkgPath, QFileInfo(pkgPath).fileName());
}

PackageCheck Check(PackageCheck::Verdict verdict, const QString& qsReason, const QString& qsProduct = QString())
{
    PackageCheck check;
    check.verdict = verdict;
    check.qsReason = qsReason;
    check.qsProduct = qsProduct;
    return check;
}

// What installer -pkginfo names for a package: its first three titles, joined by ", ",
// and at most 200 characters of them.
QString InstalledProduct(const CommandResult& result)
{
    QStringList qslTitles;
    for (const QString& qsLine : QString::fromLocal8Bit(result.baStdOut).split(QLatin1Char('\n'))) {
        if (!qsLine.trimmed().isEmpty() && qslTitles.size() < 3)
            qslTitles << qsLine.trimmed();
    }
    const QString qsProduct = qslTitles.join(QStringLiteral(", "));
    if (qsProduct.isEmpty())
        return QStringLiteral("nothing it names");
    return qsProduct.size() > 200 ? qsProduct.left(200) + QChar(0x2026) : qsProduct;
}

} // namespace

bool CPackageTools::CheckPkg(const QString& pkgPath, Edition edition)
{
    if (!QFileInfo(pkgPath).isFile())
        return false;
    return RunCheckScript(pkgPath, edition) == ScriptResult::Passed;
}

PackageCheck CPackageTools::CheckPackage(const QString& pkgPath, Edition edition)
{
    const QFileInfo file(pkgPath);
    if (!file.exists())
        return Check(PackageCheck::Verdict::Unreadable, QStringLiteral("it does not exist"));
    if (!file.isFile())
        return Check(PackageCheck::Verdict::Unreadable, QStringLiteral("it is not a file"));
    if (file.size() == 0)
        return Check(PackageCheck::Verdict::Unreadable, EmptyFileReason());

    switch (RunCheckScript(pkgPath, edition)) {
    case ScriptResult::Passed:
        return Check(PackageCheck::Verdict::Accepted, QString());
    case ScriptResult::NotRun:
        return Check(PackageCheck::Verdict::NotChecked, QStringLiteral("the package check cannot run"));
    case ScriptResult::Failed:
        break;
    }

    // The script only says yes or no; the installer tells a package of something else
    // from a file it cannot read, and why.
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result =
        RunCommand(ToolPath(Tool::Installer), {QStringLiteral("-pkginfo"), QStringLiteral("-pkg"), pkgPath}, options);
    if (result.bSuccess) {
        if (RunCheckScript(pkgPath, edition.Other()) == ScriptResult::Passed)
            return Check(PackageCheck::Verdict::OtherEdition, QString());
        return Check(PackageCheck::Verdict::OtherProduct, QString(), InstalledProduct(result));
    }
    if (!result.bStarted)
        return Check(PackageCheck::Verdict::NotChecked, result.qsError);
    const QString qsReason = InstallerReason(result, pkgPath);
    qCDebug(lcPackage).noquote() << "CheckPackage:" << pkgPath << "is refused:" << qsReason;
    return Check(PackageCheck::Verdict::Unreadable, qsReason);
}

namespace {

// pkgutil's messages are kept for the result's reason, not passed on to the caller's streams.
PackageBuildResult RunPkgutil(const QStringList& arguments, const QString& qsStep)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result = RunCommand(ToolPath(Tool::Pkgutil), arguments, options);
    return result.bSuccess ? PackageBuildResult::Succeeded() : ToolFailure(result, Tool::Pkgutil, qsStep);
}

} // namespace

PackageBuildResult CPackageTools::ExpandPkg(const QString& pkgPath, const QString& destDir)
{
    const QStringList arguments = {QStringLiteral("--expand"), pkgPath, destDir};
    qCDebug(lcPackage) << "ExpandPkg qscmd:" << ToolPath(Tool::Pkgutil) << arguments;
    const PackageBuildResult result = RunPkgutil(arguments, QStringLiteral("the package cannot be expanded"));
    qCDebug(lcPackage) << "finish ExpandPkg";
    return result;
}

PackageBuildResult CPackageTools::FlattenUnPkg(const QString& srcDir, const QString& outPkg)
{
    const PackageBuildResult result =
        RunPkgutil({QStringLiteral("--flatten"), srcDir, outPkg}, QStringLiteral("the package cannot be flattened"));
    qCDebug(lcPackage) << "finish FlattenUnPkg";
    return result;
}

QString CPackageTools::GetAppVersion(const QString& pkgPath, Edition edition)
{
    CInstallScripts scripts;
    QByteArray baScript;
    if (!scripts.Open(pkgPath, edition, true) || !scripts.Read(kPostinstall, &baScript)) {
        qCDebug(lcPackage).noquote() << "no application version:" << scripts.ErrorString();
        return QString();
    }
    qCDebug(lcPackage).noquote() << "qsTemp:" << scripts.Path();
    const int nZero = baScript.indexOf('\0');
    if (nZero >= 0)
        baScript.truncate(nZero);
    const QString qsScript = QString::fromUtf8(baScript);

    QString qsVersion = assignedValue(qsScript, QStringLiteral("bigversion="));
    if (!qsVersion.isEmpty()) {
        qCDebug(lcPackage).noquote() << "version: " << qsVersion;
        return qsVersion;
    }

    qsVersion = wholeComponents(assignedValue(qsScript, QStringLiteral("newVersion=")));
    qCDebug(lcPackage).noquote() << "version: " << qsVersion;
    return qsVersion;
}
