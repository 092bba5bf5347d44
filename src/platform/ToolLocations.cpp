#include "platform/ToolLocations.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Environment variable that replaces the tool's path; null for the shell, which has none.
const char* OverrideVariable(Tool tool)
{
    switch (tool) {
    case Tool::Pkgutil:
        return "ORVEX_TOOL_PKGUTIL";
    case Tool::Installer:
        return "ORVEX_TOOL_INSTALLER";
    case Tool::Profiles:
        return "ORVEX_TOOL_PROFILES";
    case Tool::Security:
        return "ORVEX_TOOL_SECURITY";
    case Tool::Productsign:
        return "ORVEX_TOOL_PRODUCTSIGN";
    case Tool::Opener:
        return "ORVEX_TOOL_OPEN";
    case Tool::Shell:
        break;
    }
    // Reached for the shell; ToolPath() takes null to mean that there is no variable to read.
    return nullptr;
}

QString DefaultPath(Tool tool)
{
#ifdef Q_OS_MACOS
    switch (tool) {
    case Tool::Pkgutil:
        return QStringLiteral("/usr/sbin/pkgutil");
    case Tool::Installer:
        return QStringLiteral("/usr/sbin/installer");
    case Tool::Profiles:
        return QStringLiteral("/usr/bin/profiles");
    case Tool::Security:
        return QStringLiteral("/usr/bin/security");
    case Tool::Productsign:
        return QStringLiteral("/usr/bin/productsign");
    case Tool::Opener:
        return QStringLiteral("/usr/bin/open");
    case Tool::Shell:
        break;
    }
    return QStringLiteral("/bin/sh");
#else
    if (tool == Tool::Shell)
        return QStringLiteral("/bin/sh");
    // The desktop's own program, not a stand-in.
    if (tool == Tool::Opener)
        return QStandardPaths::findExecutable(ToolName(tool));
    const QString qsDirectory = StandInDirectory();
    // An empty folder has to stay an empty path; joined with the name it would become "/pkgutil",
    // a file at the root.
    if (qsDirectory.isEmpty())
        return QString();
    return qsDirectory + QLatin1Char('/') + ToolName(tool);
#endif
}

} // namespace

QString ToolPath(Tool tool)
{
    if (const char* pszVariable = OverrideVariable(tool)) {
        const QString qsOverride = qEnvironmentVariable(pszVariable);
        // A variable that is set but empty counts as unset. The override is returned as it stands;
        // CheckToolPath() is what finds out whether it can be run.
        if (!qsOverride.isEmpty()) {
            qCDebug(lcPlatform).noquote() << pszVariable << "overrides the tool path with" << qsOverride;
            return qsOverride;
        }
    }
    return DefaultPath(tool);
}

QString ToolName(Tool tool)
{
    switch (tool) {
    case Tool::Pkgutil:
        return QStringLiteral("pkgutil");
    case Tool::Installer:
        return QStringLiteral("installer");
    case Tool::Profiles:
        return QStringLiteral("profiles");
    case Tool::Security:
        return QStringLiteral("security");
    case Tool::Productsign:
        return QStringLiteral("productsign");
    case Tool::Opener:
#ifdef Q_OS_MACOS
        return QStringLiteral("open");
#else
        return QStringLiteral("xdg-open");
#endif
    case Tool::Shell:
        break;
    }
    return QStringLiteral("sh");
}

// The tests run from the most basic to the most specific, so the log names the first thing wrong.
// QFileInfo follows links: a link to an executable file passes, and a dangling one is reported as
// not existing.
bool CheckToolPath(Tool tool)
{
    const QString qsPath = ToolPath(tool);
    const QFileInfo info(qsPath);
    const char* pszProblem = nullptr;
    if (qsPath.isEmpty())
        pszProblem = "has no known location";
    else if (!info.exists())
        pszProblem = "does not exist";
    else if (!info.isFile())
        pszProblem = "is not a file";
    else if (!info.isExecutable())
        pszProblem = "is not executable";
    if (!pszProblem)
        return true;
    qCWarning(lcPlatform).noquote() << "The program" << ToolName(tool) << "at" << qsPath << pszProblem;
    return false;
}

QString MissingToolReason(Tool tool)
{
    return QStringLiteral("the program %1 is missing or cannot be run").arg(ToolName(tool));
}

// An executable in /opt/x/bin gives /opt/x/libexec/orvex-customization-tool. The ".." is resolved
// in the text alone, and whether the folder exists is not checked.
QString StandInDirectory()
{
#ifdef Q_OS_MACOS
    return QString();
#else
    // Without the application object there is no executable folder to start from.
    if (!QCoreApplication::instance()) {
        qCWarning(lcPlatform) << "The stand-in folder is unknown before the application object exists";
        return QString();
    }
    // applicationDirPath() is absolute, so the cleaned path is too.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../libexec/orvex-customization-tool"));
#endif
}

QString ChildSearchPath()
{
    QString qsPath = qEnvironmentVariable("PATH");
    // An unset and an empty PATH are treated alike, so a child still finds the basic system
    // programs.
    if (qsPath.isEmpty())
        qsPath = QStringLiteral("/usr/bin:/bin");
#ifdef Q_OS_MACOS
    return qsPath;
#else
    const QString qsStandIns = StandInDirectory();
    // Without this return the result would start with ":", and an empty element in PATH means the
    // current folder.
    if (qsStandIns.isEmpty())
        return qsPath;
    return qsStandIns + QLatin1Char(':') + qsPath;
#endif
}

// Follows the platform only; an override of the productsign path does not change the answer.
bool ProductsignHasDefaultTimestampAuthority()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}
