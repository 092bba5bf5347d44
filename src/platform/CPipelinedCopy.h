#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

class CDigest;

// Copies a byte range from one file to another and hashes it on the way. Reading,
// hashing and writing run at the same time on a small ring of buffers, so the copy
// takes about as long as the slowest of the three and its memory does not grow
// with the length.
class CPipelinedCopy
{
public:
    // Copies nLength bytes from nSourceFd at nSourceOffset to nTargetFd at nTargetOffset,
    // feeding every byte to each of the digests. A source that ends early is a failure;
    // the reason is in ErrorString(), not logged, as the caller adds what was copied.
    bool Copy(int nSourceFd, std::uint64_t nSourceOffset, int nTargetFd, std::uint64_t nTargetOffset,
              std::uint64_t nLength, const QVector<CDigest*>& digests);
    QString ErrorString() const { return m_qsError; }

private:
    QString m_qsError;
};
