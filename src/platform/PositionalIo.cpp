/*
 * Transfers a whole byte range by repeating pread or pwrite until nothing is left or a call fails.
 * Both calls take the position as an argument and leave the descriptor's own file offset alone, so
 * neither function depends on an earlier seek. Failures are turned into text for the caller.
 */
#include "platform/PositionalIo.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

} // namespace

bool ReadAllAt(int nFd, void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError, int* pnErrno)
{
    char* p = static_cast<char*>(pData);
    std::size_t nHave = 0;
    while (nHave < nSize) {
        // After a short read the next call asks only for the rest: of 100 bytes at offset 4096, a
        // first read of 60 leaves 40 to fetch at 4156.
        const ssize_t nDone = ::pread(nFd, p + nHave, nSize - nHave, off_t(nOffset + nHave));
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            // Saved at once, because building the message below may change errno.
            const int nErrno = errno;
            if (pnErrno)
                *pnErrno = nErrno;
            *pqsError = QStringLiteral("Cannot read: %1").arg(ErrnoText(nErrno));
            return false;
        }
        if (nDone == 0) {
            if (pnErrno)
                *pnErrno = 0;
            *pqsError = QStringLiteral("The data ends %1 bytes early").arg(nSize - nHave);
            return false;
        }
        nHave += std::size_t(nDone);
    }
    return true;
}

// Pointer, size and offset move on together after each partial write, so nSize is what remains. On
// failure the bytes already written stay in the file.
bool WriteAllAt(int nFd, const void* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError, int* pnErrno)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        const ssize_t nDone = ::pwrite(nFd, p, nSize, off_t(nOffset));
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            const int nErrno = errno;
            if (pnErrno)
                *pnErrno = nErrno;
            *pqsError = QStringLiteral("Cannot write: %1").arg(ErrnoText(nErrno));
            return false;
        }
        p += nDone;
        nSize -= std::size_t(nDone);
        nOffset += std::uint64_t(nDone);
    }
    return true;
}
