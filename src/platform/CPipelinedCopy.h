#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

#include <sys/types.h>

class CDigest;

// Copies a byte range from one file to another and hashes it. The kernel moves the
// bytes (copy_file_range), so they never pass through user space and a file system that
// clones ranges can share them; where the kernel refuses, a plain read and write loop
// takes over from where it stopped. While the copy goes on, one more thread reads the
// copied bytes back from the target and one thread for each digest hashes them, so the
// digests cover what the target holds and the copy takes about as long as the slowest of
// these threads. Memory stays at a few buffers of 1 MiB whatever the length.
class CPipelinedCopy
{
public:
    // The kernel's copy, with the arguments and result of copy_file_range(2).
    using KernelCopy = std::function<ssize_t(int nSourceFd, off_t* pnSourceOffset, int nTargetFd, off_t* pnTargetOffset,
                                             std::size_t nLength)>;

    CPipelinedCopy();
    // Tests pass a kernel copy that refuses, to reach the read and write loop.
    explicit CPipelinedCopy(KernelCopy kernelCopy);

    // Copies nLength bytes from nSourceFd at nSourceOffset to nTargetFd at nTargetOffset,
    // feeding every byte to each of the digests; with digests nTargetFd must be open for
    // reading too. A source that ends early is a failure; the reason is in ErrorString(),
    // not logged, as the caller adds what was copied.
    bool Copy(int nSourceFd, std::uint64_t nSourceOffset, int nTargetFd, std::uint64_t nTargetOffset,
              std::uint64_t nLength, const QVector<CDigest*>& digests);
    QString ErrorString() const { return m_qsError; }
    // For a target that is flushed to disk once complete: each copied step is handed to
    // the disk at once (sync_file_range), so the disk writes while the copy and the
    // hashing go on, and the flush at the end waits only for the last steps.
    void SetStartWriteback(bool bStart) { m_bStartWriteback = bStart; }

private:
    KernelCopy m_kernelCopy;
    bool m_bStartWriteback = false;
    QString m_qsError;
};
