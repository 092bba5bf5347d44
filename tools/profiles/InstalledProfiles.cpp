#include "InstalledProfiles.h"

#include "StandInMessages.h"
#include "platform/CPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;

void Complain(const QString& qsFile, const QString& qsReason)
{
    PrintStandInMessage(QStringLiteral("%1: %2").arg(qsFile, qsReason));
}

QString OpenSslError()
{
    const unsigned long nError = ERR_get_error();
    ERR_clear_error();
    if (nError == 0)
        return QStringLiteral("unknown error");
    char szBuffer[256];
    ERR_error_string_n(nError, szBuffer, sizeof(szBuffer));
    return QString::fromLatin1(szBuffer);
}

// The content of DER CMS signed data whose signature verifies with the signer
// certificate it carries (the certificate chain is not judged, as the profile was
// accepted when it was installed).
bool UnwrapSignedProfile(const QByteArray& baDer, QByteArray* pbaContent, QString* pqsError)
{
    BioPtr input(BIO_new_mem_buf(baDer.constData(), baDer.size()), BIO_free);
    CmsPtr cms(input ? d2i_CMS_bio(input.get(), nullptr) : nullptr, CMS_ContentInfo_free);
    if (!cms) {
        *pqsError = QStringLiteral("neither a property list nor CMS data: %1").arg(OpenSslError());
        return false;
    }
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        *pqsError = QStringLiteral("CMS data that is not signed data");
        return false;
    }
    BioPtr output(BIO_new(BIO_s_mem()), BIO_free);
    if (!output ||
        CMS_verify(cms.get(), nullptr, nullptr, nullptr, output.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
        *pqsError = QStringLiteral("the signature does not verify: %1").arg(OpenSslError());
        return false;
    }
    char* pData = nullptr;
    const long nSize = BIO_get_mem_data(output.get(), &pData);
    *pbaContent = QByteArray(pData, int(nSize));
    return true;
}

// The top-level dictionary of a profile file, signed or not; empty on failure.
QVariantMap ReadProfile(const QString& qsPath)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Complain(qsPath, file.errorString());
        return QVariantMap();
    }
    QByteArray baContent = file.read(qint64(CPropertyList::kMaxInputSize) + 1);

    // DER starts with a SEQUENCE tag, which no XML text does.
    if (baContent.startsWith('\x30')) {
        QString qsError;
        QByteArray baUnwrapped;
        if (!UnwrapSignedProfile(baContent, &baUnwrapped, &qsError)) {
            Complain(qsPath, qsError);
            return QVariantMap();
        }
        baContent = baUnwrapped;
    }

    QString qsError;
    const QVariant profile = CPropertyList::Parse(baContent, &qsError);
    if (!profile.isValid()) {
        Complain(qsPath, qsError);
        return QVariantMap();
    }
    if (profile.userType() != QMetaType::QVariantMap) {
        Complain(qsPath, QStringLiteral("the property list holds no dictionary"));
        return QVariantMap();
    }
    return profile.toMap();
}

void CopyIfPresent(const QVariantMap& source, const QString& qsFrom, QVariantMap& target, const QString& qsTo)
{
    const auto it = source.constFind(qsFrom);
    if (it != source.cend())
        target.insert(qsTo, *it);
}

// One payload as the listing shows it: its identity, and its settings (every key
// that is not a Payload key) as PayloadContent.
QVariantMap ListedPayload(const QVariantMap& payload)
{
    QVariantMap listed;
    QVariantMap settings;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("Payload")))
            settings.insert(it.key(), it.value());
    }
    for (const char* pszKey : {"PayloadIdentifier", "PayloadType", "PayloadUUID"})
        CopyIfPresent(payload, QLatin1String(pszKey), listed, QLatin1String(pszKey));
    listed.insert(QStringLiteral("PayloadContent"), settings);
    return listed;
}

QVariantMap ListedProfile(const QVariantMap& profile)
{
    QVariantMap listed;
    CopyIfPresent(profile, QStringLiteral("PayloadDisplayName"), listed, QStringLiteral("ProfileDisplayName"));
    CopyIfPresent(profile, QStringLiteral("PayloadIdentifier"), listed, QStringLiteral("ProfileIdentifier"));
    CopyIfPresent(profile, QStringLiteral("PayloadUUID"), listed, QStringLiteral("ProfileUUID"));
    CopyIfPresent(profile, QStringLiteral("PayloadOrganization"), listed, QStringLiteral("ProfileOrganization"));
    CopyIfPresent(profile, QStringLiteral("PayloadDescription"), listed, QStringLiteral("ProfileDescription"));

    QVariantList items;
    const QVariantList payloads = profile.value(QStringLiteral("PayloadContent")).toList();
    for (const QVariant& payload : payloads) {
        if (payload.userType() == QMetaType::QVariantMap)
            items.append(ListedPayload(payload.toMap()));
    }
    listed.insert(QStringLiteral("ProfileItems"), items);
    return listed;
}

QString UserName()
{
    if (const passwd* pEntry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pEntry->pw_name);
    return QString::number(::geteuid());
}

} // namespace

QString InstalledProfilesDirectory()
{
    return StandInDataDirectory(QStringLiteral("profiles"));
}

QVariantMap ListInstalledProfiles(const QString& qsDirectory)
{
    const QFileInfoList files =
        QDir(qsDirectory)
            .entryInfoList({QStringLiteral("*.mobileconfig")}, QDir::Files | QDir::CaseSensitive, QDir::Name);

    QVariantList profiles;
    for (const QFileInfo& fileInfo : files) {
        const QVariantMap profile = ReadProfile(fileInfo.filePath());
        if (!profile.isEmpty())
            profiles.append(ListedProfile(profile));
    }
    if (profiles.isEmpty())
        return QVariantMap();
    return QVariantMap{{UserName(), profiles}};
}
