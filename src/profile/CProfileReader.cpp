#include "profile/CProfileReader.h"

#include "platform/CLoggedReason.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"

#include <QFile>

namespace {

ProfileResult Result(bool bOk, ProfileResult::Failure failure, const QString& qsReason)
{
    return ProfileResult{bOk, bOk ? ProfileResult::Failure::None : failure, bOk ? QString() : qsReason, false};
}

} // namespace

ProfileResult CProfileReader::ReadFile(const QString& qsPath, bool bIsEditor, EditorXmlData* pData)
{
    const CLoggedReason reason;
    const bool bOk = CProfileGenerator::ImportProfile(qsPath, pData, bIsEditor);
    return Result(bOk, ProfileResult::Failure::BadInput, reason.Reason(QStringLiteral("it cannot be read")));
}

ProfileResult CProfileReader::ReadFileOfEitherEdition(const QString& qsPath, EditorXmlData* pData, bool* pbIsEditor)
{
    const ProfileResult editor = ReadFile(qsPath, true, pData);
    if (editor.bOk) {
        *pbIsEditor = true;
        return editor;
    }
    const ProfileResult reader = ReadFile(qsPath, false, pData);
    if (reader.bOk) {
        *pbIsEditor = false;
        return reader;
    }
    // Both reasons are the same unless the profile was read and only its payload did
    // not match, which each attempt names with its own bundle identifier.
    if (reader.qsReason != editor.qsReason)
        return Result(false, ProfileResult::Failure::BadInput,
                      QStringLiteral("its payload is for neither Orvex PDF Editor nor Orvex PDF Reader"));
    return editor;
}

ProfileResult CProfileReader::ReadInstalled(bool bIsEditor, EditorXmlData* pData)
{
    if (!CheckToolPath(Tool::Profiles))
        return Result(false, ProfileResult::Failure::WorkFailed,
                      QStringLiteral("the program %1 is missing or cannot be run").arg(ToolName(Tool::Profiles)));
    const CLoggedReason reason;
    const bool bOk = CProfileGenerator::ImportProfile(pData, bIsEditor);
    return Result(bOk, ProfileResult::Failure::BadInput,
                  reason.Reason(QStringLiteral("no installed profile is for the edition")));
}

bool CProfileReader::IsSignedData(const QString& qsPath)
{
    // DER signed data is a SEQUENCE: the byte 0x30, then its length (0x80 when indefinite,
    // 0x81 to 0x84 for a long form); a property list starts with text.
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray baStart = file.read(2);
    return baStart.size() == 2 && baStart.at(0) == '\x30' && (quint8(baStart.at(1)) & 0x80) != 0;
}
