#include "InstalledProfiles.h"

#include "StandInMessages.h"
#include "formats/CPropertyList.h"
#include "platform/CInputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QVariantList>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <memory>

namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;

// Device profiles are listed under this key; an MDM installs them so.
const QString kComputerLevel = QStringLiteral("_computerlevel");
// Printed after the empty listing, as some macOS versions do.
const QByteArray kNoProfilesLine = "There are no configuration profiles installed\n";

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

// A profile file as the listing needs it.
struct InstalledProfile
{
    QVariantMap profile; // the top-level dictionary
    QDateTime installed; // the file's modification time
    bool bSigned = false;
};

// Reads a profile file, signed or not; false with the reason on standard error.
// The file is opened without following a link and without blocking, so a fifo
// in the folder cannot hang the listing.
bool ReadProfile(const QString& qsPath, InstalledProfile& installed)
{
    CInputFile file;
    QByteArray baContent;
    if (!file.Open(qsPath, CInputFile::Links::Refuse) || !file.ReadAll(CPropertyList::kMaxInputSize, &baContent)) {
        Complain(qsPath, file.Reason());
        return false;
    }
    const struct stat& status = file.Status();
    installed.installed = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtime), Qt::UTC);

    // DER starts with a SEQUENCE tag, which no XML text does.
    installed.bSigned = baContent.startsWith('\x30');
    if (installed.bSigned) {
        QString qsError;
        QByteArray baUnwrapped;
        if (!UnwrapSignedProfile(baContent, &baUnwrapped, &qsError)) {
            Complain(qsPath, qsError);
            return false;
        }
        baContent = baUnwrapped;
    }

    QString qsError;
    const QVariant profile = CPropertyList::Parse(baContent, &qsError);
    if (!profile.isValid()) {
        Complain(qsPath, qsError);
        return false;
    }
    if (profile.userType() != QMetaType::QVariantMap) {
        Complain(qsPath, QStringLiteral("the property list holds no dictionary"));
        return false;
    }
    installed.profile = profile.toMap();
    return true;
}

void CopyIfPresent(const QVariantMap& source, const QString& qsFrom, QVariantMap& target, const QString& qsTo)
{
    const auto it = source.constFind(qsFrom);
    if (it != source.cend())
        target.insert(qsTo, *it);
}

// One payload as the listing shows it: its identity and descriptions, and its
// settings (every key that is not a Payload key) as PayloadContent.
QVariantMap ListedPayload(const QVariantMap& payload)
{
    QVariantMap listed;
    QVariantMap settings;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("Payload")))
            settings.insert(it.key(), it.value());
    }
    for (const char* pszKey : {"PayloadDisplayName", "PayloadDescription", "PayloadOrganization", "PayloadIdentifier",
                               "PayloadType", "PayloadUUID", "PayloadVersion"})
        CopyIfPresent(payload, QLatin1String(pszKey), listed, QLatin1String(pszKey));
    listed.insert(QStringLiteral("PayloadContent"), settings);
    return listed;
}

QVariantMap ListedProfile(const InstalledProfile& installed)
{
    const QVariantMap& profile = installed.profile;
    QVariantMap listed;
    CopyIfPresent(profile, QStringLiteral("PayloadDisplayName"), listed, QStringLiteral("ProfileDisplayName"));
    CopyIfPresent(profile, QStringLiteral("PayloadIdentifier"), listed, QStringLiteral("ProfileIdentifier"));
    CopyIfPresent(profile, QStringLiteral("PayloadUUID"), listed, QStringLiteral("ProfileUUID"));
    CopyIfPresent(profile, QStringLiteral("PayloadOrganization"), listed, QStringLiteral("ProfileOrganization"));
    CopyIfPresent(profile, QStringLiteral("PayloadDescription"), listed, QStringLiteral("ProfileDescription"));
    listed.insert(QStringLiteral("ProfileInstallDate"),
                  installed.installed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'")));
    const bool bRemovalDisallowed = profile.value(QStringLiteral("PayloadRemovalDisallowed")).toBool();
    listed.insert(QStringLiteral("ProfileRemovalDisallowed"),
                  bRemovalDisallowed ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    listed.insert(QStringLiteral("ProfileType"), QStringLiteral("Configuration"));
    listed.insert(QStringLiteral("ProfileVerificationState"),
                  installed.bSigned ? QStringLiteral("verified") : QStringLiteral("unsigned"));
    const QVariant version = profile.value(QStringLiteral("PayloadVersion"));
    listed.insert(QStringLiteral("ProfileVersion"),
                  version.userType() == QMetaType::LongLong ? version : QVariant(qlonglong(1)));

    QVariantList items;
    const QVariantList payloads = profile.value(QStringLiteral("PayloadContent")).toList();
    for (const QVariant& payload : payloads) {
        if (payload.userType() == QMetaType::QVariantMap)
            items.append(ListedPayload(payload.toMap()));
    }
    listed.insert(QStringLiteral("ProfileItems"), items);
    return listed;
}

QByteArray Serialize(const QVariantList& profiles, QString* pqsError)
{
    return CPropertyList::Serialize(QVariantMap{{kComputerLevel, profiles}}, pqsError);
}

} // namespace

QString InstalledProfilesDirectory()
{
    return StandInDataDirectory(QStringLiteral("profiles"));
}

QByteArray InstalledProfilesListing(const QString& qsDirectory, QString* pqsError)
{
    // System entries (fifos, sockets, broken links) are listed too, so that one in
    // the folder is reported, not passed over.
    const QFileInfoList files = QDir(qsDirectory)
                                    .entryInfoList({QStringLiteral("*.mobileconfig")},
                                                   QDir::Files | QDir::System | QDir::CaseSensitive, QDir::Name);

    // A listing alone with one profile is at least as large as that profile's part
    // of the whole listing, so the sum of those sizes bounds the listing's size.
    QVariantList profiles;
    qint64 nListingSize = 0;
    for (const QFileInfo& fileInfo : files) {
        InstalledProfile installed;
        if (!ReadProfile(fileInfo.filePath(), installed))
            continue;
        const QVariantMap listed = ListedProfile(installed);
        QString qsError;
        const qint64 nSize = Serialize(QVariantList{listed}, &qsError).size();
        if (nSize == 0) {
            Complain(fileInfo.filePath(), QStringLiteral("cannot be listed: %1").arg(qsError));
            continue;
        }
        if (nListingSize + nSize > CPropertyList::kMaxInputSize) {
            Complain(fileInfo.filePath(), QStringLiteral("left out: with it the listing would be larger than %1 "
                                                         "bytes, more than the customization tool reads")
                                              .arg(CPropertyList::kMaxInputSize));
            continue;
        }
        nListingSize += nSize;
        profiles.append(listed);
    }

    if (profiles.isEmpty()) {
        const QByteArray baEmpty = CPropertyList::Serialize(QVariantMap(), pqsError);
        return baEmpty.isEmpty() ? baEmpty : baEmpty + kNoProfilesLine;
    }
    return Serialize(profiles, pqsError);
}
