/*
 * Gets the path of a file to open, either from dropped data or from a dialog; in both cases an
 * empty string means there is none.
 */
#include "common/StartPageFiles.h"

#include "common/prompts/CPrompts.h"
#include "profile/CProfileGenerator.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString FirstLocalFileWithSuffix(const QMimeData* pMimeData, const QString& qsSuffix)
{
    if (!pMimeData)
        return QString();

    const QList<QUrl> urls = pMimeData->urls();
    for (const QUrl& url : urls) {
        // A URL that is not a local file, such as an http one, gives an empty path here and is
        // passed over.
        const QString qsPath = url.toLocalFile();
        // suffix() leaves out the dot, so qsSuffix must too: "a.tar.gz" matches "gz", not ".gz".
        if (!qsPath.isEmpty() && QFileInfo(qsPath).suffix() == qsSuffix)
            return qsPath;
    }
    return QString();
}

QString ChooseFileToOpen(QWidget* pParent, const QString& qsFilter)
{
    const QString qsPath = CPrompts::GetOpenFileName(pParent, CProfileGenerator::GetLastOpenDirectory(), qsFilter);
    // A cancelled dialog must not replace the remembered folder.
    if (!qsPath.isEmpty())
        CProfileGenerator::SyncLastOpenDirectory(qsPath);
    return qsPath;
}
