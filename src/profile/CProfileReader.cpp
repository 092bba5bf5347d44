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

ProfileResult CProfileReader::ReadFile(const QString& qsPath, Edition edition, EditorXmlData* pData)
{
    QString qsReason;
    const bool bOk = CProfileGenerator::ImportProfile(qsPath, pData, edition.IsEditor(), &qsReason);
    return Result(bOk, ProfileResult::Failure::BadInput, qsReason);
}

ProfileResult CProfileReader::ReadFileOfEitherEdition(const QString& qsPath, EditorXmlData* pData, Edition* pEdition)
{
    const ProfileResult editor = ReadFile(qsPath, Edition::Editor, pData);
    if (editor.bOk) {
        *pEdition = Edition::Editor;
        return editor;
    }
    const ProfileResult reader = ReadFile(qsPath, Edition::Reader, pData);
    if (reader.bOk) {
        *pEdition = Edition::Reader;
        return reader;
    }
    // Both reasons are the same unless the profile was read and only its payload did
    // not match, which each attempt names with its own bundle identifier.
    if (reader.qsReason != editor.qsReason)
        return Result(false, ProfileResult::Failure::BadInput,
                      QStringLiteral("its payload is for neither %1 nor %2")
                          .arg(Edition(Edition::Editor).DisplayName(), Edition(Edition::Reader).DisplayName()));
    return editor;
}

ProfileResult CProfileReader::ReadInstalled(Edition edition, EditorXmlData* pData)
{
    if (!CheckToolPath(Tool::Profiles))
        return Result(false, ProfileResult::Failure::WorkFailed, MissingToolReason(Tool::Profiles));
    const CLoggedReason reason;
    const bool bOk = CProfileGenerator::ImportProfile(pData, edition.IsEditor());
    return Result(bOk, ProfileResult::Failure::BadInput,
                  reason.Reason(QStringLiteral("no installed profile is for the edition")));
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
