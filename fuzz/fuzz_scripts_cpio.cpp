// The Scripts archive (gzip-compressed cpio) of a component package, unpacked by
// pkgutil --expand: the input becomes the Scripts entry of a minimal component
// package, so the expansion's clean-up after a refused archive is checked too.
#include "FuzzSupport.h"
#include "pkgutil/CPackageExpander.h"
#include "support/PackageFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const CExpansionArea area;
    static const QString qsPackage = FuzzWorkDir() + QStringLiteral("/input.pkg");
    using PackageFixture::TreeItem;
    const PackageFixture::Tree component{
        {QStringLiteral("PackageInfo"), TreeItem::Kind::File, 0644, QByteArrayLiteral("<pkg-info/>\n")},
        {QStringLiteral("Scripts"), TreeItem::Kind::File, 0644, InputBytes(pData, nSize)},
    };
    WriteInputFile(qsPackage, PackageFixture::XarArchive(component));

    CPackageExpander expander;
    area.Check(expander.Expand(qsPackage, area.Folder()));
    return 0;
}
