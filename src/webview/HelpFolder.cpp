#include "webview/HelpFolder.h"

#include "common/CCommon.h"

#include <QUrl>

QString HelpFolderUrl()
{
    const QString qsFolder = QStringLiteral("%1/../Resources/zrk/en-US/").arg(CCommon::GetAppDirPath());
    return QString::fromUtf8(QUrl::fromLocalFile(qsFolder).toEncoded());
}
