#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>

// A mutator for flat packages (xar archives) that keeps them whole where a raw mutation
// would break them: the table of contents is zlib-compressed and its checksum lies in the
// heap, so nearly every raw change stops at the checksum. This one mutates the table's
// XML (byte mutations with the dictionary, or edits aimed at what the readers refuse:
// names with "..", absolute names, duplicates, entry types, hard links, modes, sizes and
// offsets, nesting) and packs it again with a valid zlib stream, valid sizes in the
// header and the checksum the header asks for. Now and then it mutates the heap, or the
// whole file as bytes, so the checks of the header, the stream and the checksums are
// reached as well. An input that is not a xar archive is mutated as bytes.
class CXarMutator
{
public:
    // Finishes a package whose table of contents was packed again (a signature target
    // signs it anew); returns the bytes to use, or the package as it is.
    using Finish = std::function<QByteArray(const QByteArray& baPackage, std::minstd_rand& random)>;

    explicit CXarMutator(Finish finish = Finish());

    // LLVMFuzzerCustomMutator: mutates the nSize bytes at pData in place, within nMaxSize.
    std::size_t Mutate(std::uint8_t* pData, std::size_t nSize, std::size_t nMaxSize, unsigned int nSeed);

private:
    Finish m_finish;
};

// The parts of a xar archive: the header (with its extension), the inflated table of
// contents and the heap. False when the bytes are not one.
struct XarParts
{
    QByteArray baHeader;
    QByteArray baToc;
    QByteArray baHeap;
};
bool SplitXar(const QByteArray& baPackage, XarParts* pParts);
// The archive of the parts: the table compressed, the sizes in the header and the
// checksum in the heap (where the table says, in the header's algorithm) made to fit.
QByteArray JoinXar(const XarParts& parts);
