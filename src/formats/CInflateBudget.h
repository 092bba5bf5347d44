#pragma once

#include <QString>

#include <cstdint>

// The bytes one unpacking of outside input may inflate in all, shared by every layer of
// compression in it (the zlib entries of a xar archive and the gzip-compressed archives
// stored in it), so that the bounds of the layers cannot multiply: each layer alone may
// expand its input about a thousandfold, two of them a millionfold.
class CInflateBudget
{
public:
    // What the unpacking of one installer package may inflate in all: its zlib entries
    // and the content of its Scripts archives together. A vendor's install scripts and
    // metadata (Distribution, PackageInfo, Bom, Resources) come to a few MiB; the Payload,
    // the one large part, is stored and so bounded by the package file itself. 64 MiB
    // leaves room for the Bom of an application of a hundred thousand files, and refuses
    // a package of a kilobyte that inflates through both layers to hundreds of megabytes.
    static constexpr std::uint64_t kPackageLimit = 64 << 20;

    explicit CInflateBudget(std::uint64_t nLimit)
        : m_nLimit(nLimit)
    {}

    // Takes nBytes from what is left; false, and nothing taken, when fewer are left.
    bool Take(std::uint64_t nBytes)
    {
        if (nBytes > m_nLimit - m_nUsed)
            return false;
        m_nUsed += nBytes;
        return true;
    }

    std::uint64_t Left() const { return m_nLimit - m_nUsed; }

    // The reason to give when qsWhat needs more than is left.
    QString ExceededReason(const QString& qsWhat) const
    {
        return QStringLiteral("%1 is refused: the compressed entries and install-scripts archives of a package may "
                              "inflate to at most %2 bytes (%3 MiB) together")
            .arg(qsWhat)
            .arg(m_nLimit)
            .arg(m_nLimit >> 20);
    }

private:
    std::uint64_t m_nLimit;
    std::uint64_t m_nUsed = 0;
};
