#include "profile/CProfileReader.h"

#include "platform/ToolLocations.h"
#include "profile/CProfileGenerator.h"

#include <QFile>

namespace {

ProfileResult Result(bool bOk, ProfileResult::Failure failure, const QString& qsReason)
{
    return ProfileResult{bOk, bOk ? ProfileResult::Failure::None : failure, bOk ? QString() : qsReason, false};
}

} // namespace

ProfileResult CProfileReader::ReadFile(const QString& qsPath, bool bIsEditor, EditorXmlData* pData,
                                       bool* pbSignatureInvalid)
{
    QString qsReason;
    const bool bOk = CProfileGenerator::ImportProfile(qsPath, pData, bIsEditor, &qsReason, pbSignatureInvalid);
    return Result(bOk, ProfileResult::Failure::BadInput, qsReason);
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
        return Result(false, ProfileResult::Failure::WorkFailed, MissingToolReason(Tool::Profiles));
    ProfileError error;
    if (CProfileGenerator::ImportProfile(pData, bIsEditor, &error))
        return Result(true, ProfileResult::Failure::None, QString());
    const bool bNothingFound =
        error.m_nCode == ProfileError::NoProfileInfo || error.m_nCode == ProfileError::NoMatchingProfile;
    return Result(false, bNothingFound ? ProfileResult::Failure::BadInput : ProfileResult::Failure::WorkFailed,
                  error.m_nCode == ProfileError::PropertyListUnreadable
                      ? QStringLiteral("the listing of the program %1 is not a property list (%2)")
                            .arg(ToolName(Tool::Profiles), error.m_qsDescription)
                      : error.m_qsDescription);
}

bool CProfileReader::IsSignedData(const QString& qsPath)
{
    // The start of the file is enough: a SEQUENCE header and the content type's identifier.
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsSignedDataBytes(file.read(32));
}

bool CProfileReader::IsSignedDataBytes(const QByteArray& baContent)
{
    // A SEQUENCE (of definite or indefinite length) whose first element is the object
    // identifier signedData, 1.2.840.113549.1.7.2. A property list, in any encoding, never is.
    static const QByteArray baSignedData("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 11);
    if (baContent.size() < 2 || quint8(baContent.at(0)) != 0x30)
        return false;
    const int nLengthByte = quint8(baContent.at(1));
    const int nLengthBytes = nLengthByte > 0x80 ? nLengthByte - 0x80 : 0;
    if (nLengthBytes > 4)
        return false;
    return baContent.mid(2 + nLengthBytes, baSignedData.size()) == baSignedData;
}
