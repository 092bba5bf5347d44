#pragma once

#include "common/prompts/CPrompts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Acts on a widget that appears later, typically a modal dialog opened by the code
// under test: looks for it every few milliseconds until it is there, for a bounded
// time. It belongs to the scope that made it (a test function): when it goes, it stops
// looking, so it can never act on a dialog of a later test. Check Done() afterwards;
// TimedOut() says the widget did not come in time (one that comes later is closed, so
// a modal loop waiting on it cannot hold the test).
class CWhenShown : public QObject
{
public:
    using Finder = std::function<QWidget*()>;
    using Action = std::function<void(QWidget*)>;

    CWhenShown(Finder find, Action act, int nTimeoutMs = 10000);
    ~CWhenShown() override;

    bool Done() const { return m_bDone; }
    bool TimedOut() const { return m_bTimedOut; }

    // The active modal widget, when it is of type T.
    template <typename T>
    static Finder ModalOfType()
    {
        return []() -> QWidget* { return qobject_cast<T*>(ActiveModal()); };
    }
    static QWidget* ActiveModal();

private:
    void Look();

    Finder m_find;
    Action m_act;
    int m_nTimeoutMs;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    bool m_bDone = false;
    bool m_bTimedOut = false;
};

// For one scope, the prompts of CPrompts open their real dialogs even under test: for a
// test whose behaviour is the dialog itself, answered by a CWhenShown.
class CRealPrompts
{
public:
    CRealPrompts() { CPrompts::SetAnswersRequired(false); }
    ~CRealPrompts() { CPrompts::SetAnswersRequired(true); }
    CRealPrompts(const CRealPrompts&) = delete;
    CRealPrompts& operator=(const CRealPrompts&) = delete;
};
