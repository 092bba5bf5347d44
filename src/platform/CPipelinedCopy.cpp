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

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kSlotCount = 4;

QString ErrnoText(int nErrno)
{
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// The ring shared by the reader (the calling thread), the hasher and the writer.
// Chunk i lives in slot i % kSlotCount; a slot is refilled once both consumers are done with it.
struct Ring
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<char>> slots = std::vector<std::vector<char>>(kSlotCount, std::vector<char>(kChunkSize));
    std::vector<std::size_t> sizes = std::vector<std::size_t>(kSlotCount, 0);
    std::uint64_t nRead = 0;
    std::uint64_t nHashed = 0;
    std::uint64_t nWritten = 0;
    bool bReadDone = false;
    bool bAbort = false;
    QString qsError;

    void Fail(const QString& qsReason)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!bAbort)
            qsError = qsReason;
        bAbort = true;
        changed.notify_all();
    }

    // Waits for chunk nIndex; false when there is none (end or abort).
    bool WaitForChunk(std::uint64_t nIndex)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return bAbort || nRead > nIndex || bReadDone; });
        return !bAbort && nRead > nIndex;
    }

    void Done(std::uint64_t* pnCounter)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++*pnCounter;
        changed.notify_all();
    }
};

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

} // namespace

bool CPipelinedCopy::Copy(int nSourceFd, std::uint64_t nSourceOffset, int nTargetFd, std::uint64_t nTargetOffset,
                          std::uint64_t nLength, const QVector<CDigest*>& digests)
{
    Ring ring;

    std::thread hasher([&] {
        for (std::uint64_t nIndex = 0; ring.WaitForChunk(nIndex); ++nIndex) {
            const std::size_t nSlot = nIndex % kSlotCount;
            for (CDigest* pDigest : digests)
                pDigest->Update(ring.slots[nSlot].data(), ring.sizes[nSlot]);
            ring.Done(&ring.nHashed);
        }
    });
    std::thread writer([&] {
        std::uint64_t nOffset = nTargetOffset;
        for (std::uint64_t nIndex = 0; ring.WaitForChunk(nIndex); ++nIndex) {
            const std::size_t nSlot = nIndex % kSlotCount;
            QString qsError;
            if (!WriteAll(nTargetFd, ring.slots[nSlot].data(), ring.sizes[nSlot], nOffset, &qsError)) {
                ring.Fail(qsError);
                return;
            }
            nOffset += ring.sizes[nSlot];
            ring.Done(&ring.nWritten);
        }
    });

    std::uint64_t nRemaining = nLength;
    std::uint64_t nOffset = nSourceOffset;
    for (std::uint64_t nIndex = 0; nRemaining > 0; ++nIndex) {
        const std::size_t nSlot = nIndex % kSlotCount;
        {
            // The slot is free once both consumers have finished the chunk kSlotCount before.
            std::unique_lock<std::mutex> lock(ring.mutex);
            ring.changed.wait(lock, [&] {
                return ring.bAbort || (ring.nHashed + kSlotCount > nIndex && ring.nWritten + kSlotCount > nIndex);
            });
            if (ring.bAbort)
                break;
        }
        const std::size_t nWant = nRemaining < kChunkSize ? std::size_t(nRemaining) : kChunkSize;
        std::size_t nHave = 0;
        while (nHave < nWant) {
            const ssize_t nDone =
                ::pread(nSourceFd, ring.slots[nSlot].data() + nHave, nWant - nHave, off_t(nOffset + nHave));
            if (nDone < 0 && errno == EINTR)
                continue;
            if (nDone < 0) {
                ring.Fail(QStringLiteral("Cannot read: %1").arg(ErrnoText(errno)));
                break;
            }
            if (nDone == 0) {
                ring.Fail(QStringLiteral("The data ends %1 bytes early").arg(nRemaining - nHave));
                break;
            }
            nHave += std::size_t(nDone);
        }
        if (nHave < nWant)
            break;
        ring.sizes[nSlot] = nHave;
        nOffset += nHave;
        nRemaining -= nHave;
        ring.Done(&ring.nRead);
    }
    {
        std::lock_guard<std::mutex> lock(ring.mutex);
        ring.bReadDone = true;
        ring.changed.notify_all();
    }
    hasher.join();
    writer.join();

    if (ring.bAbort) {
        m_qsError = ring.qsError;
        return false;
    }
    return true;
}
