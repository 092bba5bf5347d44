// The property-list codec: whatever parses is written, and reads back as the same
// values; writing those again gives the same bytes.
#include "FuzzSupport.h"
#include "formats/CPropertyList.h"
#include "profile/ProfileTestHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const QVariant value = CPropertyList::Parse(InputBytes(pData, nSize));
    if (!value.isValid())
        return 0;

    QString qsError;
    const QByteArray baWritten = CPropertyList::Serialize(value, &qsError);
    if (baWritten.isEmpty())
        FuzzCheckFailed(QStringLiteral("a parsed value cannot be written: %1").arg(qsError));
    const QVariant reread = CPropertyList::Parse(baWritten, &qsError);
    if (!SameValue(value, reread))
        FuzzCheckFailed(QStringLiteral("the written property list reads back otherwise: %1").arg(qsError));
    if (CPropertyList::Serialize(reread) != baWritten)
        FuzzCheckFailed(QStringLiteral("a second write gives other bytes"));
    return 0;
}
