#include "StandInMessages.h"

#include "platform/ToolVersion.h"

#include <QByteArray>
#include <QDir>
#include <QLoggingCategory>

#include <cstdio>

namespace {

QByteArray g_baProgram;

void WriteMessage(QtMsgType, const QMessageLogContext&, const QString& qsMessage)
{
    std::fprintf(stderr, "%s: %s\n", g_baProgram.constData(), qsMessage.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void SetUpStandInMessages(const char* pszProgram)
{
    g_baProgram = pszProgram;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler(WriteMessage);
}

void PrintStandInMessage(const QString& qsMessage)
{
    // Calls the writer directly, past Qt's category filter, so no logging rule can silence it.
    WriteMessage(QtWarningMsg, QMessageLogContext(), qsMessage);
}

int PrintStandInVersion()
{
    std::printf("%s %s\n", g_baProgram.constData(), qUtf8Printable(ToolVersion()));
    // printf may only fill a buffer; the flush brings out write errors such as a full disk.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

QString StandInDataDirectory(const QString& qsName)
{
    QString qsDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are ignored, as the XDG base directory rules say.
    if (!QDir::isAbsolutePath(qsDataHome))
        qsDataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(qsDataHome + QStringLiteral("/orvex-customization-tool/") + qsName);
}
