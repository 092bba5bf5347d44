#include "profile/CProfileReader.h"

#include "formats/CPropertyList.h"
#include "platform/CInputFile.h"
#include "platform/LogCategories.h"
#include "platform/ToolLocations.h"
#include "profile/CProfileSigner.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/ProfileLog.h"

#include <QFile>
#include <QVariantList>

namespace {

ProfileResult Result(bool bOk, ProfileResult::Failure failure, const QString& qsReason)
{
    return ProfileResult{bOk, bOk ? ProfileResult::Failure::None : failure, bOk ? QString() : qsReason, false};
}

// Imports the profile file at qsPath into pData; false with the reason in *pqsReason, and
// *pbSignatureInvalid set when the file is signed and its signature does not verify.
bool ImportFile(const QString& qsPath, Edition edition, EditorXmlData* pData, QString* pqsReason,
                bool* pbSignatureInvalid)
{
    *pbSignatureInvalid = false;
    const auto Fail = [pqsReason](const QString& qsReason) {
        *pqsReason = qsReason;
        return false;
    };
    if (!pData || qsPath.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Invalid filepath or EditorXmlData.";
        return Fail(QStringLiteral("no file was given"));
    }

    // Read by the file's size, within the bound of the property-list reader; a
    // fifo or a device in place of the file is refused instead of blocking.
    CInputFile file;
    if (!file.Open(qsPath, CInputFile::Links::Follow)) {
        qCWarning(lcProfile).noquote() << "Failed to open file:" << file.ErrorString();
        return Fail(QStringLiteral("it cannot be opened: %1").arg(file.ErrorString()));
    }
    QByteArray baContent;
    if (!file.ReadAll(CPropertyList::kMaxInputSize, &baContent)) {
        qCWarning(lcProfile).noquote() << "Failed to read file:" << file.ErrorString();
        return Fail(QStringLiteral("it cannot be read: %1").arg(file.ErrorString()));
    }
    if (baContent.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to parse profile :" << EmptyFileReason();
        return Fail(EmptyFileReason());
    }

    // The bytes go to the reader as they are, so the encoding the file declares
    // (UTF-16, ISO-8859-1, ...) is the one it is read in.
    QString qsError;
    if (CProfileReader::IsSignedDataBytes(baContent) && !CProfileSigner::Decode(qsPath, &baContent, &qsError)) {
        qCWarning(lcProfile).noquote() << "Failed to parse profile :" << qsError;
        *pbSignatureInvalid = true;
        return Fail(qsError);
    }
    const QVariant parsed = CPropertyList::Parse(baContent, &qsError);
    if (parsed.isValid() && parsed.userType() != QMetaType::QVariantMap)
        qsError = QStringLiteral("the property list holds no dictionary");
    if (!qsError.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to parse profile :" << qsError;
        return Fail(qsError);
    }
    const QVariantMap profile = parsed.toMap();

    qCDebug(lcProfile).noquote().nospace()
        << "profile : " << ProfileForLog(profile, QStringLiteral("PayloadIdentifier"), QStringLiteral("PayloadContent"))
        << " ";
    return OrvexPDFConfigGenerator::ImportProfile(pData, profile, edition.IsEditor(), pqsReason);
}

// The profiles the profiles tool lists as installed; empty, logged, with the reason in
// *pError when given, when it fails or lists none.
QList<QVariantMap> InstalledProfiles(ProfileError* pError = nullptr)
{
    const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::loadSystemProfiles(pError);
    if (profiles.isEmpty())
        qCWarning(lcProfile).noquote() << "Failed to load system profiles.";
    return profiles;
}

} // namespace

ProfileResult CProfileReader::ReadFile(const QString& qsPath, Edition edition, EditorXmlData* pData,
                                       bool* pbSignatureInvalid)
{
    QString qsReason;
    bool bSignatureInvalid = false;
    const bool bOk = ImportFile(qsPath, edition, pData, &qsReason, &bSignatureInvalid);
    if (pbSignatureInvalid)
        *pbSignatureInvalid = bSignatureInvalid;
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
    ProfileError error;
    if (ImportInstalled(edition, pData, &error))
        return Result(true, ProfileResult::Failure::None, QString());
    const bool bNothingFound =
        error.m_nCode == ProfileError::NoProfileInfo || error.m_nCode == ProfileError::NoMatchingProfile;
    return Result(false, bNothingFound ? ProfileResult::Failure::BadInput : ProfileResult::Failure::WorkFailed,
                  error.m_nCode == ProfileError::PropertyListUnreadable
                      ? QStringLiteral("the listing of the program %1 is not a property list (%2)")
                            .arg(ToolName(Tool::Profiles), error.m_qsDescription)
                      : error.m_qsDescription);
}

bool CProfileReader::ImportInstalled(Edition edition, EditorXmlData* pData, ProfileError* pError)
{
    ProfileError error;
    if (!pData) {
        qCWarning(lcProfile).noquote() << "Invalid EditorXmlData.";
        error.m_qsDescription = QStringLiteral("there is no settings model to read into");
    } else {
        const QList<QVariantMap> profiles = InstalledProfiles(&error);
        if (!profiles.isEmpty() && OrvexPDFConfigGenerator::ImportProfiles(pData, profiles, edition.IsEditor()))
            return true;
        if (!profiles.isEmpty())
            error = ProfileError{kProfileErrorDomain, ProfileError::NoMatchingProfile,
                                 QStringLiteral("no installed profile is for the edition")};
    }
    if (pError)
        *pError = error;
    return false;
}

QString CProfileReader::InstalledIdentifier(Edition edition, QString* pqsUuid)
{
    const QList<QVariantMap> profiles = InstalledProfiles();
    if (profiles.isEmpty())
        return QString();

    for (const QVariantMap& profile : profiles) {
        const QVariantList items = profile.value(QStringLiteral("ProfileItems")).toList();
        for (const QVariant& item : items) {
            if (!OrvexPDFConfigGenerator::IsEditionPayload(item.toMap(), edition.IsEditor()))
                continue;
            // A profile without a UUID cannot be installed again under it.
            *pqsUuid = OrvexPDFConfigGenerator::UsableUUID(profile.value(QStringLiteral("ProfileUUID")).toString());
            const QString qsIdentifier = profile.value(QStringLiteral("ProfileIdentifier")).toString();
            if (!qsIdentifier.isEmpty())
                return qsIdentifier;
        }
    }

    qCWarning(lcProfile).noquote() << "No matching profile identifier found for bundle ID:"
                                   << edition.BundleIdentifier();
    return QString();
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
