#include "platform/FileManager.h"

#include "platform/CommandRunner.h"
#include "platform/LogCategories.h"
#include "platform/ToolLocations.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList RevealCommandArguments(const QString& qsPath)
{
    const QFileInfo file(qsPath);
#ifdef Q_OS_MACOS
    return {QStringLiteral("-R"), file.absoluteFilePath()};
#else
    // Desktops differ in how a file manager is asked to select a file; every one opens a folder.
    return {file.absolutePath()};
#endif
}

bool RevealInFileManager(const QString& qsPath, QString* pqsError)
{
    if (!CheckToolPath(Tool::Opener)) {
        *pqsError = MissingToolReason(Tool::Opener);
        return false;
    }
    return StartDetached(ToolPath(Tool::Opener), RevealCommandArguments(qsPath), pqsError);
}

QString RevealInFileManagerLabel()
{
#ifdef Q_OS_MACOS
    return QCoreApplication::translate("FileManager", "Show in Finder");
#else
    return QCoreApplication::translate("FileManager", "Show in Folder");
#endif
}
