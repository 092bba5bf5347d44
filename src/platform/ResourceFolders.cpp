#include "platform/ResourceFolders.h"

#include "platform/LogCategories.h"

#include <QFileInfo>

namespace {

// The resources folders of the two layouts, relative to the executable's folder.
const char* const kLayouts[] = {"/../Resources", "/../share/orvex-customization-tool"};

// "<resources>/<qsSubfolder>" of the first layout that has it as a folder, else of the first.
QString ResourceSubfolder(const QString& qsExecutableFolder, const QString& qsSubfolder)
{
    for (const char* pszLayout : kLayouts) {
        const QString qsPath = qsExecutableFolder + QLatin1String(pszLayout) + QLatin1Char('/') + qsSubfolder;
        if (QFileInfo(qsPath).isDir())
            return qsPath;
    }
    const QString qsFallback = qsExecutableFolder + QLatin1String(kLayouts[0]) + QLatin1Char('/') + qsSubfolder;
    qCWarning(lcPlatform).noquote() << "No resource folder" << qsSubfolder << "beside" << qsExecutableFolder
                                    << "- expecting it at" << qsFallback;
    return qsFallback;
}

} // namespace

QString HelpFolderPath(const QString& qsExecutableFolder)
{
    return ResourceSubfolder(qsExecutableFolder, QStringLiteral("zrk/en-US")) + QLatin1Char('/');
}

QString TranslationsFolderPath(const QString& qsExecutableFolder)
{
    return ResourceSubfolder(qsExecutableFolder, QStringLiteral("translations"));
}

QString WebViewLibraryPath(const QString& qsExecutableFolder)
{
    return QFileInfo(qsExecutableFolder + QLatin1Char('/') + QLatin1String(ORVEX_WEBVIEW_FROM_BIN)).absoluteFilePath();
}
