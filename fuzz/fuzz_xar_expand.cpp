// pkgutil --expand of a flat package: the xar reader, the extraction into a new
// folder and the unpacking of the component packages' Scripts archives. Mutations keep
// the table of contents packed and checksummed (CXarMutator), so they reach its reader.
#include "FuzzSupport.h"
#include "XarMutator.h"
#include "pkgutil/CPackageExpander.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* pData, std::size_t nSize, std::size_t nMaxSize,
                                               unsigned int nSeed)
{
    static CXarMutator mutator;
    return mutator.Mutate(pData, nSize, nMaxSize, nSeed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const CExpansionArea area;
    static const QString qsPackage = FuzzWorkDir() + QStringLiteral("/input.pkg");
    WriteInputFile(qsPackage, InputBytes(pData, nSize));

    CPackageExpander expander;
    area.Check(expander.Expand(qsPackage, area.Folder()));
    return 0;
}
