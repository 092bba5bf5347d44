/*
 * Turns the local help folder path into percent-encoded file URL text.
 */
#include "webview/HelpFolder.h"

#include "common/CCommon.h"
#include "platform/ResourceFolders.h"

#include <QUrl>

QString HelpFolderUrl()
{
    return QString::fromUtf8(QUrl::fromLocalFile(HelpFolderPath(CCommon::GetAppDirPath())).toEncoded());
}
