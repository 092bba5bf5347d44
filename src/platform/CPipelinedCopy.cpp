#include "platform/CPipelinedCopy.h"

#include "platform/CDigest.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The buffer of the read and write loop and of the hasher.
constexpr std::size_t kChunkSize = 1 << 20;
// What one kernel copy moves; the hasher starts on it once it is done, so it trails the
// copy by at most this much, and a failed hash stops the copy within one step.
constexpr std::size_t kStepSize = 8 << 20;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// The kernel cannot copy between these files (another file system, a kind of file it
// does not copy, an old kernel); the read and write loop can.
bool IsRefusal(int nErrno)
{
    return nErrno == EXDEV || nErrno == EINVAL || nErrno == ENOSYS || nErrno == EOPNOTSUPP;
}

// How far the copy has got, shared by the copier (the calling thread) and the hasher.
class CProgress
{
public:
    void Advance(std::uint64_t nCopied)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nCopied = nCopied;
        m_changed.notify_all();
    }

    void Finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFinished = true;
        m_changed.notify_all();
    }

    // The first failure wins; every thread stops at its next step.
    void Fail(const QString& qsReason)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bFailed)
            m_qsError = qsReason;
        m_bFailed = true;
        m_changed.notify_all();
    }

    bool Failed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bFailed;
    }

    QString ErrorString()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_qsError;
    }

    // Waits until more than nHashed bytes are copied and returns how many are; returns
    // nHashed when the copy has finished there or failed.
    std::uint64_t WaitBeyond(std::uint64_t nHashed)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bFailed || m_bFinished || m_nCopied > nHashed; });
        return m_bFailed ? nHashed : m_nCopied;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_nCopied = 0;
    bool m_bFinished = false;
    bool m_bFailed = false;
    QString m_qsError;
};

// Reads exactly nSize bytes at nOffset; a file that ends before is a failure.
bool ReadAll(int nFd, char* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError)
{
    std::size_t nHave = 0;
    while (nHave < nSize) {
        const ssize_t nDone = ::pread(nFd, pData + nHave, nSize - nHave, off_t(nOffset + nHave));
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone < 0) {
            *pqsError = QStringLiteral("Cannot read: %1").arg(ErrnoText(errno));
            return false;
        }
        if (nDone == 0) {
            *pqsError = QStringLiteral("The data ends %1 bytes early").arg(nSize - nHave);
            return false;
        }
        nHave += std::size_t(nDone);
    }
    return true;
}

bool WriteAll(int nFd, const char* pData, std::size_t nSize, std::uint64_t nOffset, QString* pqsError)
{
    while (nSize > 0) {
        const ssize_t nDone = ::pwrite(nFd, pData, nSize, off_t(nOffset));
        if (nDone < 0) {
            if (errno == EINTR)
                continue;
            *pqsError = QStringLiteral("Cannot write: %1").arg(ErrnoText(errno));
            return false;
        }
        pData += nDone;
        nSize -= std::size_t(nDone);
        nOffset += std::uint64_t(nDone);
    }
    return true;
}

// Hashes the target's bytes from nTargetOffset as the copy makes them, until the copy
// finishes or fails.
void HashCopiedBytes(int nTargetFd, std::uint64_t nTargetOffset, const QVector<CDigest*>& digests, CProgress* pProgress)
{
    std::vector<char> buffer(kChunkSize);
    std::uint64_t nHashed = 0;
    for (std::uint64_t nCopied = pProgress->WaitBeyond(0); nCopied > nHashed;
         nCopied = pProgress->WaitBeyond(nHashed)) {
        while (nHashed < nCopied) {
            const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nCopied - nHashed));
            QString qsError;
            if (!ReadAll(nTargetFd, buffer.data(), nWant, nTargetOffset + nHashed, &qsError)) {
                pProgress->Fail(QStringLiteral("Cannot read back the copy: %1").arg(qsError));
                return;
            }
            for (CDigest* pDigest : digests)
                pDigest->Update(buffer.data(), nWant);
            nHashed += nWant;
        }
    }
}

} // namespace

CPipelinedCopy::CPipelinedCopy()
    : m_kernelCopy([](int nSourceFd, off_t* pnSourceOffset, int nTargetFd, off_t* pnTargetOffset, std::size_t nLength) {
        return ::copy_file_range(nSourceFd, pnSourceOffset, nTargetFd, pnTargetOffset, nLength, 0);
    })
{}

CPipelinedCopy::CPipelinedCopy(KernelCopy kernelCopy)
    : m_kernelCopy(std::move(kernelCopy))
{}

bool CPipelinedCopy::Copy(int nSourceFd, std::uint64_t nSourceOffset, int nTargetFd, std::uint64_t nTargetOffset,
                          std::uint64_t nLength, const QVector<CDigest*>& digests)
{
    CProgress progress;
    std::thread hasher;
    if (!digests.isEmpty())
        hasher = std::thread(HashCopiedBytes, nTargetFd, nTargetOffset, std::cref(digests), &progress);

    bool bKernel = true;
    std::vector<char> buffer;
    std::uint64_t nCopied = 0;
    while (nCopied < nLength && !progress.Failed()) {
        if (bKernel) {
            off_t nIn = off_t(nSourceOffset + nCopied);
            off_t nOut = off_t(nTargetOffset + nCopied);
            const ssize_t nDone = m_kernelCopy(nSourceFd, &nIn, nTargetFd, &nOut,
                                               std::size_t(std::min<std::uint64_t>(kStepSize, nLength - nCopied)));
            if (nDone < 0 && errno == EINTR)
                continue;
            // No progress says nothing for sure (some file systems report 0 for what they
            // cannot copy); the read and write loop tells an early end from a refusal.
            if ((nDone < 0 && IsRefusal(errno)) || nDone == 0) {
                bKernel = false;
                continue;
            }
            if (nDone < 0) {
                progress.Fail(QStringLiteral("Cannot copy: %1").arg(ErrnoText(errno)));
                break;
            }
            nCopied += std::uint64_t(nDone);
            progress.Advance(nCopied);
            continue;
        }
        buffer.resize(kChunkSize);
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nLength - nCopied));
        QString qsError;
        if (!ReadAll(nSourceFd, buffer.data(), nWant, nSourceOffset + nCopied, &qsError) ||
            !WriteAll(nTargetFd, buffer.data(), nWant, nTargetOffset + nCopied, &qsError)) {
            progress.Fail(qsError);
            break;
        }
        nCopied += nWant;
        progress.Advance(nCopied);
    }
    progress.Finish();
    if (hasher.joinable())
        hasher.join();

    if (progress.Failed()) {
        m_qsError = progress.ErrorString();
        return false;
    }
    return true;
}
