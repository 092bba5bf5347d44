// The pass-through writer of a flat package (the command line's package build): the
// xar reader, then the archive written anew from the input with every entry copied and
// its checksums verified. What it writes must read back as the same entries, each of
// which verifies, with the SHA-256 it computed while writing.
#include "FuzzSupport.h"

#include "formats/CInflateBudget.h"
#include "formats/CXarPassThroughWriter.h"
#include "formats/CXarReader.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

QString Describe(const XarEntry& entry)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(entry.qsPath)
        .arg(int(entry.type))
        .arg(entry.nMode & 0777, 0, 8)
        .arg(entry.type == XarEntry::Type::File ? entry.nSize : 0)
        .arg(entry.qsLinkTarget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const QString qsPackage = FuzzWorkDir() + QStringLiteral("/input.pkg");
    static const QString qsOutput = FuzzWorkDir() + QStringLiteral("/output.pkg");
    WriteInputFile(qsPackage, InputBytes(pData, nSize));

    CXarReader input;
    CInflateBudget budget(CInflateBudget::kPackageLimit);
    if (!input.Open(qsPackage) || !input.TakeInflatedSizes(budget))
        return 0;
    WriteInputFile(qsOutput, QByteArray());
    QFile output(qsOutput);
    if (!output.open(QIODevice::ReadWrite))
        FuzzCheckFailed(QStringLiteral("cannot open %1").arg(qsOutput));
    CXarPassThroughWriter writer;
    if (!writer.Write(input, {}, output.handle()))
        return 0;
    output.close();

    QFile written(qsOutput);
    if (!written.open(QIODevice::ReadOnly) ||
        QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex() != writer.Sha256())
        FuzzCheckFailed(QStringLiteral("the SHA-256 of the written archive is not the one computed while writing"));
    CXarReader again;
    if (!again.Open(qsOutput))
        FuzzCheckFailed(QStringLiteral("the written archive cannot be read: %1").arg(again.ErrorString()));
    if (again.Entries().size() != input.Entries().size())
        FuzzCheckFailed(
            QStringLiteral("%1 entries were written of %2").arg(again.Entries().size()).arg(input.Entries().size()));
    for (int i = 0; i < input.Entries().size(); ++i) {
        const XarEntry& entry = again.Entries().at(i);
        if (Describe(entry) != Describe(input.Entries().at(i)))
            FuzzCheckFailed(
                QStringLiteral("the entry %1 was written as %2").arg(Describe(input.Entries().at(i)), Describe(entry)));
        if (entry.type == XarEntry::Type::File && !again.VerifyEntry(entry))
            FuzzCheckFailed(
                QStringLiteral("the written entry %1 does not verify: %2").arg(entry.qsPath, again.ErrorString()));
    }
    return 0;
}
