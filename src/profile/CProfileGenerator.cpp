#include "profile/CProfileGenerator.h"

#include "platform/LogCategories.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLastOpenDirectoryKey = QStringLiteral("LastOpenDirectory");

} // namespace

QString CProfileGenerator::GetLastOpenDirectory()
{
    QString qsLastPath = ReadUserSetting(kLastOpenDirectoryKey).toString();
    qCDebug(lcProfile).noquote() << QStringLiteral("lastPath : %1").arg(qsLastPath);

    if (qsLastPath.isEmpty())
        qsLastPath = QDir::homePath();
    return QDir::cleanPath(QFileInfo(qsLastPath).absoluteFilePath());
}

void CProfileGenerator::SyncLastOpenDirectory(const QString& path)
{
    // For a file path this is its parent folder; a path ending in a separator
    // names the folder itself.
    const QString qsSelectedDir = QDir::cleanPath(QFileInfo(path).absolutePath());
    qCDebug(lcProfile).noquote() << QStringLiteral("selectedDir : %1").arg(qsSelectedDir);

    WriteUserSetting(kLastOpenDirectoryKey, qsSelectedDir);
}
