#include "support/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

CWhenShown::CWhenShown(Finder find, Action act, int nTimeoutMs)
    : m_find(std::move(find))
    , m_act(std::move(act))
    , m_nTimeoutMs(nTimeoutMs)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &CWhenShown::Look);
    m_elapsed.start();
    m_timer.start();
}

CWhenShown::~CWhenShown()
{
    m_timer.stop();
}

QWidget* CWhenShown::ActiveModal()
{
    return QApplication::activeModalWidget();
}

void CWhenShown::Look()
{
    QWidget* pWidget = m_find();
    if (pWidget && !m_bTimedOut) {
        m_timer.stop();
        m_bDone = true;
        m_act(pWidget);
        return;
    }
    if (pWidget) {
        // Too late: the test has failed already; end the dialog so its modal loop
        // returns instead of holding the test for ever (a message box without an escape
        // button ignores close()).
        m_timer.stop();
        if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
            pDialog->done(QDialog::Rejected);
        else
            pWidget->close();
        return;
    }
    if (!m_bTimedOut && m_elapsed.elapsed() > m_nTimeoutMs) {
        m_bTimedOut = true;
        qWarning("CWhenShown: the awaited widget did not appear within %d ms", m_nTimeoutMs);
    }
}
