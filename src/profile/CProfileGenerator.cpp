// The facade of the profile engine for the window: thin calls into the writer, the reader
// and the signer, and the last-used folder.

#include "profile/CProfileGenerator.h"

#include "platform/HostName.h"
#include "platform/LogCategories.h"
#include "platform/UserSettings.h"
#include "profile/CProfileReader.h"
#include "profile/CProfileSigner.h"
#include "profile/CProfileWriter.h"
#include "profile/OrvexPDFConfigGenerator.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLastOpenDirectoryKey = QStringLiteral("LastOpenDirectory");

} // namespace

// With nothing stored the home folder is used. The result is absolute and cleaned, a relative
// value being resolved against the current folder, but the folder is not checked to exist and may
// have been removed since it was stored.
QString CProfileGenerator::GetLastOpenDirectory()
{
    QString qsLastPath = ReadUserSetting(kLastOpenDirectoryKey).toString();
    qCDebug(lcProfile).noquote() << QStringLiteral("lastPath : %1").arg(qsLastPath);

    if (qsLastPath.isEmpty())
        qsLastPath = QDir::homePath();
    return QDir::cleanPath(QFileInfo(qsLastPath).absoluteFilePath());
}

void CProfileGenerator::SyncLastOpenDirectory(const QString& path)
{
    // For a file path this is its parent folder; a path ending in a separator
    // names the folder itself.
    const QString qsSelectedDir = QDir::cleanPath(QFileInfo(path).absolutePath());
    qCDebug(lcProfile).noquote() << QStringLiteral("selectedDir : %1").arg(qsSelectedDir);

    // Only the folder is stored: for "/Users/x/a.mobileconfig" that is "/Users/x", which
    // GetLastOpenDirectory() then returns.
    WriteUserSetting(kLastOpenDirectoryKey, qsSelectedDir);
}

CSignIdentities CProfileGenerator::ListSignIdentities()
{
    return CProfileSigner::ListIdentities();
}

// Makes a new listing on each call and keeps only the names of the identities it offers, in their
// order. A caller that also needs the listing itself, to pass to SignProfile(), should call
// ListSignIdentities() instead.
QStringList CProfileGenerator::GetSignIDs()
{
    QStringList qslSignIDs;
    for (const CSignIdentities::Identity& identity : ListSignIdentities().Offered())
        qslSignIDs << identity.m_qsName;
    return qslSignIDs;
}

bool CProfileGenerator::SignProfile(const QString& path, const QString& signID)
{
    return CProfileSigner::Sign(path, signID);
}

// Signs with a listing the caller already has; the overload without it passes the signer just the
// path and the name.
bool CProfileGenerator::SignProfile(const QString& path, const QString& signID, const CSignIdentities& identities)
{
    return CProfileSigner::Sign(path, signID, identities);
}

bool CProfileGenerator::CheckProfileSign(const QString& path)
{
    return CProfileSigner::Verify(path);
}

// uuid is purely an output: whatever it held is replaced by a new UUID, and the same value ends
// the returned identifier, so the two match. For the host "mac1" the result is "mac1." followed by
// the UUID. Each call gives a different identifier, so a caller that needs it again has to keep
// it.
QString CProfileGenerator::GenPayloadIdentifier(QString& uuid)
{
    uuid = OrvexPDFConfigGenerator::NewUUID();
    // Both values go into one arg() call, which fills the places in a single pass; a "%2" inside
    // the host name would not be replaced.
    return QStringLiteral("%1.%2").arg(LocalHostName(), uuid);
}

bool CProfileGenerator::CreateProfile(const EditorXmlData& data, const QString& path, bool bIsEditor)
{
    ProfileWriteRequest request;
    request.qsOutput = path;
    // The request only points at the caller's data, so it must not outlive this call.
    request.pData = &data;
    request.edition = Edition::FromIsEditor(bIsEditor);
    // The caller learns only whether the write succeeded; the rest of the result is dropped here.
    return CProfileWriter::Write(request).bOk;
}

// Reads a profile from a file, for the edition that bIsEditor selects. pqsReason may be null and
// is written only on failure, so after a success it still holds its earlier text.
// pbSignatureInvalid goes to the reader as it is.
bool CProfileGenerator::ImportProfile(const QString& path, EditorXmlData* data, bool bIsEditor, QString* pqsReason,
                                      bool* pbSignatureInvalid)
{
    const ProfileResult result =
        CProfileReader::ReadFile(path, Edition::FromIsEditor(bIsEditor), data, pbSignatureInvalid);
    if (!result.bOk && pqsReason)
        *pqsReason = result.qsReason;
    return result.bOk;
}

// This overload takes no path: it imports the installed profile of the edition, and reports a
// failure through pError instead of a text.
bool CProfileGenerator::ImportProfile(EditorXmlData* data, bool bIsEditor, ProfileError* pError)
{
    return CProfileReader::ImportInstalled(Edition::FromIsEditor(bIsEditor), data, pError);
}

// The identifier is the return value, and the reader gets the address of uuid to fill in. Unlike
// GenPayloadIdentifier(), this makes no new UUID but asks about the profile already installed.
QString CProfileGenerator::GetSysProfileIdentifier(QString& uuid, bool bIsEditor)
{
    return CProfileReader::InstalledIdentifier(Edition::FromIsEditor(bIsEditor), &uuid);
}
