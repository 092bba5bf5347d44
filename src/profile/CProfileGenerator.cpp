#include "profile/CProfileGenerator.h"

#include "platform/LogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The tool's per-user preferences are named here, not taken from the
// application object, so every caller reads and writes the same store.
const QString kOrganization = QStringLiteral("Orvex");
const QString kApplication = QStringLiteral("Orvex Customization Tool");
const QString kLastOpenDirectoryKey = QStringLiteral("LastOpenDirectory");

} // namespace

QString CProfileGenerator::GetLastOpenDirectory()
{
    const QSettings settings(kOrganization, kApplication);
    QString qsLastPath = settings.value(kLastOpenDirectoryKey).toString();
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

    QSettings settings(kOrganization, kApplication);
    settings.setValue(kLastOpenDirectoryKey, qsSelectedDir);
}
