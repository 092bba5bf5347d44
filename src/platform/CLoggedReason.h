#pragma once

#include <QString>
#include <QtGlobal>

// Keeps the first warning the current thread logs while it lives, so that a caller of an
// operation that reports only true or false (and logs why) can pass the reason on. The
// messages still reach the handler that was installed before. Instances nest and end in
// the reverse order of their start.
class CLoggedReason
{
public:
    CLoggedReason();
    ~CLoggedReason();
    CLoggedReason(const CLoggedReason&) = delete;
    CLoggedReason& operator=(const CLoggedReason&) = delete;

    // The first warning (or worse) logged since construction; qsFallback when there was none.
    QString Reason(const QString& qsFallback) const;

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage);

    QtMessageHandler m_previousHandler = nullptr;
    CLoggedReason* m_pOuter = nullptr;
    Qt::HANDLE m_thread = nullptr;
    QString m_qsFirstWarning;
};
