/*
 * Prints the tool's own lines through private copies of standard output and standard error. The
 * constructor takes the copies, and Isolate() may then point descriptors 1 and 2 elsewhere without
 * cutting these lines off. Results go to m_nOut, errors, warnings, notes and steps to m_nErr, and
 * all of them end in WriteBytes(). The log handler is a free function, so it shares its target
 * with the object through g_nLogFd.
 */
#include "cli/CCliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("orvex-customize: ");

// Where the log goes with --verbose; -1 drops it.
int g_nLogFd = -1;

// Writes all of it; false, with errno set, when a write fails.
bool WriteBytes(int nFd, const char* p, qint64 nLeft)
{
    // A stream that was closed at start has the descriptor -1; setting errno here gives
    // WriteOutput() a reason to report.
    if (nFd < 0) {
        errno = EBADF;
        return false;
    }
    // write() may take only a part: of 10000 bytes it may accept 4096, and the next round offers
    // the other 5904.
    while (nLeft > 0) {
        const ssize_t nDone = ::write(nFd, p, std::size_t(nLeft));
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone <= 0)
            return false;
        p += nDone;
        nLeft -= nDone;
    }
    return true;
}

void WriteAll(int nFd, const QByteArray& baText)
{
    // The result is dropped, so a lost message stops nothing; WriteOutput() is the path that
    // reports a failure.
    WriteBytes(nFd, baText.constData(), baText.size());
}

void LogHandler(QtMsgType, const QMessageLogContext& context, const QString& qsMessage)
{
    const QString qsCategory = context.category ? QString::fromLatin1(context.category) : QString();
    WriteAll(g_nLogFd,
             (kPrefix + QStringLiteral("[%1] ").arg(qsCategory) + qsMessage + QLatin1Char('\n')).toLocal8Bit());
}

// A copy of nFd that programs we start do not inherit; -1 when nFd is closed.
int KeepDescriptor(int nFd)
{
    // The 3 is the lowest number the copy may get, so it cannot land on 1 or 2, which Isolate()
    // overwrites.
    return ::fcntl(nFd, F_DUPFD_CLOEXEC, 3);
}

} // namespace

CCliOutput::CCliOutput()
    : m_nOut(KeepDescriptor(STDOUT_FILENO))
    , m_nErr(KeepDescriptor(STDERR_FILENO))
{}

CCliOutput::~CCliOutput()
{
    // The handler goes before m_nErr is closed, because g_nLogFd may be that same descriptor.
    qInstallMessageHandler(nullptr);
    g_nLogFd = -1;
    if (m_nOut >= 0)
        ::close(m_nOut);
    if (m_nErr >= 0)
        ::close(m_nErr);
}

void CCliOutput::Isolate(bool bVerbose)
{
    const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // With --verbose but no standard error to copy, the output falls back to /dev/null.
    const int nTarget = bVerbose && m_nErr >= 0 ? m_nErr : nNull;
    if (nTarget >= 0) {
        ::dup2(nTarget, STDOUT_FILENO);
        ::dup2(nTarget, STDERR_FILENO);
    }
    if (nNull >= 0)
        ::close(nNull);
    g_nLogFd = bVerbose ? m_nErr : -1;
    // --verbose asks for the engine's debug lines too; QT_LOGGING_RULES still has the last word.
    if (bVerbose)
        QLoggingCategory::setFilterRules(QStringLiteral("orvex.*.debug=true"));
    qInstallMessageHandler(LogHandler);
}

void CCliOutput::Error(const QString& qsFile, const QString& qsReason, int nStatus)
{
    // Ends a step line still open, so that the error starts on a line of its own.
    StepFinished();
    const bool bNamed = qsFile.isEmpty() || qsReason.startsWith(qsFile);
    WriteLine(m_nErr, kPrefix + (bNamed ? qsReason : qsFile + QStringLiteral(": ") + qsReason));
    if (m_bJson)
        PrintJson(QJsonObject{
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("file"), qsFile.isEmpty() ? QJsonValue() : QJsonValue(qsFile)},
                         {QStringLiteral("reason"), qsReason},
                         {QStringLiteral("exit"), nStatus}}},
            {QStringLiteral("warnings"), QJsonArray::fromStringList(m_qslWarnings)},
        });
}

void CCliOutput::Warning(const QString& qsWarning)
{
    if (!m_bQuiet)
        WriteLine(m_nErr, kPrefix + QStringLiteral("warning: ") + qsWarning);
}

void CCliOutput::Note(const QString& qsNote)
{
    if (!m_bQuiet)
        WriteLine(m_nErr, kPrefix + QStringLiteral("note: ") + qsNote);
}

void CCliOutput::StepStarted(const QString& qsStep)
{
    // Asks the kept copy, since descriptor 2 may no longer be the terminal after Isolate().
    if (m_bQuiet || (!m_bProgress && !::isatty(m_nErr)))
        return;
    WriteAll(m_nErr, (kPrefix + qsStep + QStringLiteral(" ...")).toLocal8Bit());
    m_bStepOpen = true;
    m_stepTimer.start();
}

void CCliOutput::StepFinished()
{
    if (!m_bStepOpen)
        return;
    m_bStepOpen = false;
    // Completes the line StepStarted() left without a newline: 1234 ms gives " 1.23 s".
    WriteLine(m_nErr, QStringLiteral(" %1 s").arg(double(m_stepTimer.elapsed()) / 1000.0, 0, 'f', 2));
}

void CCliOutput::Summary(const QStringList& qslLines)
{
    if (!m_bQuiet && !qslLines.isEmpty())
        Print(qslLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CCliOutput::Print(const QString& qsText)
{
    WriteAll(m_nOut, qsText.toLocal8Bit());
}

void CCliOutput::PrintJson(const QJsonObject& object)
{
    // The indented form already ends with a newline, and it is UTF-8 whatever the locale.
    WriteAll(m_nOut, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void CCliOutput::WriteLine(int nFd, const QString& qsLine)
{
    WriteAll(nFd, (qsLine + QLatin1Char('\n')).toLocal8Bit());
}

bool CCliOutput::WriteOutput(const char* pData, qint64 nSize, QString* pqsError)
{
    if (WriteBytes(m_nOut, pData, nSize))
        return true;
    *pqsError = QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}
