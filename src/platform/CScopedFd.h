/*
 * Holds one descriptor, or -1 for none: moves hand it on through Release, and Reset closes the old
 * one before it takes the next.
 */
#pragma once

#include <unistd.h>

// Owns a file descriptor and closes it when it goes out of scope.
class CScopedFd
{
public:
    CScopedFd() = default;
    explicit CScopedFd(int nFd)
        : m_nFd(nFd)
    {}
    ~CScopedFd() { Reset(); }
    CScopedFd(CScopedFd&& other) noexcept
        : m_nFd(other.Release())
    {}
    CScopedFd& operator=(CScopedFd&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CScopedFd(const CScopedFd&) = delete;
    CScopedFd& operator=(const CScopedFd&) = delete;

    int Get() const { return m_nFd; }
    bool IsValid() const { return m_nFd >= 0; }
    int Release()
    {
        const int nFd = m_nFd;
        m_nFd = -1;
        return nFd;
    }
    void Reset(int nFd = -1)
    {
        // Any negative value counts as empty, so descriptor 0 is closed like the rest.
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = nFd;
    }

private:
    int m_nFd = -1;
};
