/*
 * Captures warnings by installing Collect as the process-wide Qt message handler. Live instances
 * form a list from g_pInnermost through m_pOuter, and Collect walks it to store the message in
 * those started by the logging thread. g_mutex guards the list and the stored texts, because any
 * thread may log.
 */
#include "platform/CLoggedReason.h"

#include <QMutex>
#include <QThread>

namespace {

QMutex g_mutex;
CLoggedReason* g_pInnermost = nullptr;

} // namespace

CLoggedReason::CLoggedReason()
    : m_thread(QThread::currentThreadId())
{
    const QMutexLocker lock(&g_mutex);
    m_pOuter = g_pInnermost;
    g_pInnermost = this;
    // Installed under the lock: another thread may enter Collect at once and must wait until
    // m_previousHandler is set.
    m_previousHandler = qInstallMessageHandler(Collect);
}

CLoggedReason::~CLoggedReason()
{
    const QMutexLocker lock(&g_mutex);
    qInstallMessageHandler(m_previousHandler);
    g_pInnermost = m_pOuter;
}

QString CLoggedReason::Reason(const QString& qsFallback) const
{
    const QMutexLocker lock(&g_mutex);
    return m_qsFirstWarning.isEmpty() ? qsFallback : m_qsFirstWarning;
}

void CLoggedReason::Collect(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&g_mutex);
        if (!g_pInnermost)
            return;
        previous = g_pInnermost->m_previousHandler;
        if (type != QtDebugMsg && type != QtInfoMsg) {
            // Every capture of this thread sees the message, the outer ones too.
            for (CLoggedReason* pCapture = g_pInnermost; pCapture; pCapture = pCapture->m_pOuter) {
                // The handler also receives other threads' messages, hence the thread check. After
                // "A" and then "B", the capture still holds "A".
                if (pCapture->m_thread == QThread::currentThreadId() && pCapture->m_qsFirstWarning.isEmpty())
                    pCapture->m_qsFirstWarning = qsMessage;
            }
        }
    }
    // Qt hands out its default handler as the previous one when none was installed.
    if (previous)
        previous(type, context, qsMessage);
}
