#include "platform/CPipelinedCopy.h"

#include "platform/CDigest.h"
#include "platform/Interruption.h"
#include "platform/PositionalIo.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The buffer of the read and write loop, and of each slot of the ring the copied bytes
// are read back into for hashing.
constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kSlotCount = 4;
// What one kernel copy moves; the read-back starts on it once it is done, so hashing
// trails the copy by at most this much, and a failed hash stops the copy within one step.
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

// What the copier (the calling thread), the read-back and the hashers share. Reading back
// from the page cache costs about as much as hashing here, so they all run apart, one
// hasher for each digest: chunk i is read into slot i % kSlotCount once the copy has
// passed it and every hasher is done with the chunk kSlotCount before.
class CProgress
{
public:
    explicit CProgress(int nHashers)
        : m_hashed(std::size_t(nHashers), 0)
    {}

    std::vector<std::vector<char>> slots = std::vector<std::vector<char>>(kSlotCount);
    std::vector<std::size_t> sizes = std::vector<std::size_t>(kSlotCount, 0);

    void Copied(std::uint64_t nCopied)
    {
        Update([&] { m_nCopied = nCopied; });
    }
    void CopyFinished()
    {
        Update([&] { m_bCopyFinished = true; });
    }
    void ChunkRead()
    {
        Update([&] { ++m_nRead; });
    }
    void ReadFinished()
    {
        Update([&] { m_bReadFinished = true; });
    }
    void ChunkHashed(std::size_t nHasher)
    {
        Update([&] { ++m_hashed[nHasher]; });
    }

    // The first failure wins; every thread stops at its next step.
    void Fail(const QString& qsReason)
    {
        Update([&] {
            if (!m_bFailed)
                m_qsError = qsReason;
            m_bFailed = true;
        });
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

    // For the read-back of chunk nIndex from nPosition: waits until the copy has passed
    // nPosition and the chunk's slot is free; returns how many bytes are copied, or
    // nPosition when the copy finished there or something failed.
    std::uint64_t WaitToRead(std::uint64_t nIndex, std::uint64_t nPosition)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] {
            return m_bFailed || (m_bCopyFinished && m_nCopied <= nPosition) ||
                   (m_nCopied > nPosition && SlowestHashed() + kSlotCount > nIndex);
        });
        return m_bFailed ? nPosition : m_nCopied;
    }

    // For the hasher: waits for chunk nIndex; false when there is none (end or failure).
    bool WaitToHash(std::uint64_t nIndex)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bFailed || m_bReadFinished || m_nRead > nIndex; });
        return !m_bFailed && m_nRead > nIndex;
    }

private:
    // Chunks every hasher is done with; called with the mutex held.
    std::uint64_t SlowestHashed() const { return *std::min_element(m_hashed.begin(), m_hashed.end()); }

    template <typename Change>
    void Update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_nCopied = 0;
    std::uint64_t m_nRead = 0;
    std::vector<std::uint64_t> m_hashed;
    bool m_bCopyFinished = false;
    bool m_bReadFinished = false;
    bool m_bFailed = false;
    QString m_qsError;
};

// Reads the target's bytes from nTargetOffset back into the ring as the copy makes them.
void ReadBackCopiedBytes(int nTargetFd, std::uint64_t nTargetOffset, CProgress* pProgress)
{
    std::uint64_t nPosition = 0;
    for (std::uint64_t nIndex = 0;; ++nIndex) {
        const std::uint64_t nCopied = pProgress->WaitToRead(nIndex, nPosition);
        if (nCopied <= nPosition)
            break;
        const std::size_t nSlot = nIndex % kSlotCount;
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nCopied - nPosition));
        pProgress->slots[nSlot].resize(kChunkSize);
        QString qsError;
        if (!ReadAllAt(nTargetFd, pProgress->slots[nSlot].data(), nWant, nTargetOffset + nPosition, &qsError)) {
            pProgress->Fail(QStringLiteral("Cannot read back the copy: %1").arg(qsError));
            break;
        }
        pProgress->sizes[nSlot] = nWant;
        nPosition += nWant;
        pProgress->ChunkRead();
    }
    pProgress->ReadFinished();
}

// One digest over the chunks as the read-back brings them.
void HashReadChunks(CDigest* pDigest, std::size_t nHasher, CProgress* pProgress)
{
    for (std::uint64_t nIndex = 0; pProgress->WaitToHash(nIndex); ++nIndex) {
        const std::size_t nSlot = nIndex % kSlotCount;
        pDigest->Update(pProgress->slots[nSlot].data(), pProgress->sizes[nSlot]);
        pProgress->ChunkHashed(nHasher);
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
    CProgress progress(std::max(1, digests.size()));
    std::thread readBack;
    std::vector<std::thread> hashers;
    if (!digests.isEmpty()) {
        readBack = std::thread(ReadBackCopiedBytes, nTargetFd, nTargetOffset, &progress);
        for (int i = 0; i < digests.size(); ++i)
            hashers.emplace_back(HashReadChunks, digests.at(i), std::size_t(i), &progress);
    }

    const auto startWriteback = [&](std::uint64_t nOffset, std::uint64_t nSize) {
        if (!m_bStartWriteback ||
            ::sync_file_range(nTargetFd, off_t(nOffset), off_t(nSize), SYNC_FILE_RANGE_WRITE) == 0)
            return true;
        progress.Fail(QStringLiteral("Cannot start writing to disk: %1").arg(ErrnoText(errno)));
        return false;
    };

    bool bKernel = true;
    std::vector<char> buffer;
    std::uint64_t nCopied = 0;
    while (nCopied < nLength && !progress.Failed()) {
        // A request to stop ends a long copy between two steps.
        if (IsInterrupted()) {
            progress.Fail(QStringLiteral("Stopped: %1").arg(InterruptionReason()));
            break;
        }
        if (bKernel) {
            auto nIn = off_t(nSourceOffset + nCopied);
            auto nOut = off_t(nTargetOffset + nCopied);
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
            if (!startWriteback(nTargetOffset + nCopied, std::uint64_t(nDone)))
                break;
            nCopied += std::uint64_t(nDone);
            progress.Copied(nCopied);
            continue;
        }
        buffer.resize(kChunkSize);
        const std::size_t nWant = std::size_t(std::min<std::uint64_t>(kChunkSize, nLength - nCopied));
        QString qsError;
        if (!ReadAllAt(nSourceFd, buffer.data(), nWant, nSourceOffset + nCopied, &qsError) ||
            !WriteAllAt(nTargetFd, buffer.data(), nWant, nTargetOffset + nCopied, &qsError)) {
            progress.Fail(qsError);
            break;
        }
        if (!startWriteback(nTargetOffset + nCopied, nWant))
            break;
        nCopied += nWant;
        progress.Copied(nCopied);
    }
    progress.CopyFinished();
    if (readBack.joinable())
        readBack.join();
    for (std::thread& hasher : hashers)
        hasher.join();

    if (progress.Failed()) {
        m_qsError = progress.ErrorString();
        return false;
    }
    return true;
}
