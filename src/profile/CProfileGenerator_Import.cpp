#include "profile/CProfileGenerator.h"

#include "platform/CInputFile.h"
#include "platform/CPropertyList.h"
#include "platform/LogCategories.h"
#include "profile/CProfileReader.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "profile/ProfileLog.h"
#include "profile/SecurityCommand.h"

#include <QVariantList>

namespace {

// The profile inside a signed file, decoded by the security tool, which also
// checks the signature; false with the reason in words when it does not verify (the
// tool's own message, such as a library's error codes, goes to the log).
bool DecodeSignedProfile(const QString& qsPath, QByteArray* pbaProfile, QString* pqsReason)
{
    const CommandResult result =
        RunSecurity({QStringLiteral("cms"), QStringLiteral("-D"), QStringLiteral("-i"), qsPath});
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote() << "The signature of the profile does not verify:" << FailureText(result);
        *pqsReason = QStringLiteral("it is signed, and its signature does not verify: the profile may have been "
                                    "changed since it was signed");
        return false;
    }
    *pbaProfile = result.baStdOut;
    return true;
}

} // namespace

bool CProfileGenerator::ImportProfile(const QString& path, EditorXmlData* data, bool bIsEditor, QString* pqsReason,
                                      bool* pbSignatureInvalid)
{
    if (pbSignatureInvalid)
        *pbSignatureInvalid = false;
    const auto Fail = [pqsReason](const QString& qsReason) {
        if (pqsReason)
            *pqsReason = qsReason;
        return false;
    };
    if (!data || path.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Invalid filepath or EditorXmlData.";
        return Fail(QStringLiteral("no file was given"));
    }

    // Read by the file's size, within the bound of the property-list reader; a
    // fifo or a device in place of the file is refused instead of blocking.
    CInputFile file;
    if (!file.Open(path, CInputFile::Links::Follow)) {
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
    if (CProfileReader::IsSignedDataBytes(baContent) && !DecodeSignedProfile(path, &baContent, &qsError)) {
        qCWarning(lcProfile).noquote() << "Failed to parse profile :" << qsError;
        if (pbSignatureInvalid)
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
    return OrvexPDFConfigGenerator::ImportProfile(data, profile, bIsEditor, pqsReason);
}

bool CProfileGenerator::ImportProfile(EditorXmlData* data, bool bIsEditor, ProfileError* pError)
{
    ProfileError error;
    if (!data) {
        qCWarning(lcProfile).noquote() << "Invalid EditorXmlData.";
        error.m_qsDescription = QStringLiteral("there is no settings model to read into");
    } else {
        const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::loadSystemProfiles(&error);
        if (profiles.isEmpty())
            qCWarning(lcProfile).noquote() << "Failed to load system profiles.";
        else if (OrvexPDFConfigGenerator::ImportProfiles(data, profiles, bIsEditor))
            return true;
        else
            error = ProfileError{kProfileErrorDomain, ProfileError::NoMatchingProfile,
                                 QStringLiteral("no installed profile is for the edition")};
    }
    if (pError)
        *pError = error;
    return false;
}

QString CProfileGenerator::GetSysProfileIdentifier(QString& uuid, bool bIsEditor)
{
    const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::loadSystemProfiles();
    if (profiles.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to load system profiles.";
        return QString();
    }

    const QString qsBundleId = OrvexPDFConfigGenerator::TargetBundleIdentifier(bIsEditor);
    for (const QVariantMap& profile : profiles) {
        const QVariantList items = profile.value(QStringLiteral("ProfileItems")).toList();
        for (const QVariant& item : items) {
            if (!OrvexPDFConfigGenerator::IsEditionPayload(item.toMap(), bIsEditor))
                continue;
            // A profile without a UUID cannot be installed again under it.
            uuid = OrvexPDFConfigGenerator::UsableUUID(profile.value(QStringLiteral("ProfileUUID")).toString());
            const QString qsIdentifier = profile.value(QStringLiteral("ProfileIdentifier")).toString();
            if (!qsIdentifier.isEmpty())
                return qsIdentifier;
        }
    }

    qCWarning(lcProfile).noquote() << "No matching profile identifier found for bundle ID:" << qsBundleId;
    return QString();
}
