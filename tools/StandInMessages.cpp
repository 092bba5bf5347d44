#include "StandInMessages.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdio>

namespace
{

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
    WriteMessage(QtWarningMsg, QMessageLogContext(), qsMessage);
}
