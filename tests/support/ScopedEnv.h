/*
 * The constructors record a variable's presence and value before anything changes it, and the
 * destructor puts that state back, so nested scopes on one name unwind in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets or removes an environment variable for one scope and restores it afterwards.
class ScopedEnv
{
public:
    explicit ScopedEnv(const char* pszName)
        : m_baName(pszName)
        , m_bHad(qEnvironmentVariableIsSet(pszName))
        , m_baOld(qgetenv(pszName))
    {}
    ScopedEnv(const char* pszName, const QByteArray& baValue)
        : ScopedEnv(pszName)
    {
        qputenv(pszName, baValue);
    }
    ~ScopedEnv()
    {
        if (m_bHad)
            qputenv(m_baName.constData(), m_baOld);
        else
            qunsetenv(m_baName.constData());
    }
    void Unset() { qunsetenv(m_baName.constData()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_baName;
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    bool m_bHad;
    QByteArray m_baOld;
};
