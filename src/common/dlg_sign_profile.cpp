/*
 * Signs a profile in place, with a copy to fall back on. The base dialog calls Sign() with the
 * chosen identity and then closes as accepted, so the outcome has to be read from
 * IsSignedSuccess() afterwards. Sign() copies the profile, lets CProfileGenerator sign it, and on
 * failure compares the profile with the copy and puts the old content back if they differ.
 */
#include "common/dlg_sign_profile.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "profile/CProfileGenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <utility>

namespace {

// An empty result can mean an empty file or a failure; bOk tells them apart.
QByteArray ReadWholeFile(const QString& qsPath, bool& bOk)
{
    QFile file(qsPath);
    bOk = file.open(QIODevice::ReadOnly);
    if (!bOk)
        return QByteArray();
    const QByteArray baContent = file.readAll();
    // readAll() returns what it got even when reading breaks off, so the error state is checked or
    // a partial file would pass as whole.
    bOk = file.error() == QFileDevice::NoError;
    return baContent;
}

// Copies the profile into backup, a new file in the private temporary folder
// (never a predictable name in the shared one).
bool BackUpProfile(const QString& qsPath, QTemporaryFile& backup)
{
    QString qsError;
    const QString qsPrivateDir = PrivateTempDir(&qsError);
    if (qsPrivateDir.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Cannot back up the profile before signing:" << qsError;
        return false;
    }
    bool bRead = false;
    const QByteArray baProfile = ReadWholeFile(qsPath, bRead);
    backup.setFileTemplate(qsPrivateDir + QStringLiteral("/backup-XXXXXX-") + QFileInfo(qsPath).fileName());
    // The flush matters because RestoreProfile reads the copy by name through a second file
    // object, which would miss bytes still held in this one's buffer.
    if (!bRead || !backup.open() || backup.write(baProfile) != baProfile.size() || !backup.flush()) {
        qCWarning(lcProfile).noquote() << "Cannot back up the profile before signing:" << qsPath;
        return false;
    }
    return true;
}

// Puts the backup back when the profile no longer equals it; the profile is
// replaced in one step, so it is never left half-written.
bool RestoreProfile(const QString& qsPath, const QString& qsBackupPath)
{
    bool bBackupRead = false;
    const QByteArray baBackup = ReadWholeFile(qsBackupPath, bBackupRead);
    // Going on would replace the profile with the empty content of a failed read.
    if (!bBackupRead)
        return false;
    bool bProfileRead = false;
    // The comparison runs first and sets bProfileRead. The flag is needed because an unreadable
    // profile gives empty content, which would equal the copy of an empty profile.
    if (ReadWholeFile(qsPath, bProfileRead) == baBackup && bProfileRead)
        return true;

    return WriteFileAtomically(qsPath, baBackup) == WriteResult::Written;
}

} // namespace

// Title() and Description() run before this class's members exist, which works because both are
// static.
dlg_sign_profile::dlg_sign_profile(QString path, const QStringList& identities, QWidget* parent)
    : dlg_sign(identities, Title(), Description(), parent)
    , m_qsPath(std::move(path))
{}

dlg_sign_profile::dlg_sign_profile(QString path, const CSignIdentities& identities, QWidget* parent)
    : dlg_sign(identities, Title(), Description(), parent)
    , m_qsPath(std::move(path))
{}

QString dlg_sign_profile::Title()
{
    return tr("Signing Profile");
}

QString dlg_sign_profile::Description()
{
    return tr(
        "Signing a profile prevents modifications and verifies the original author. Once signed, a profile can no "
        "longer be modified.");
}

bool dlg_sign_profile::IsSignedSuccess() const
{
    return m_bSignedSuccess;
}

void dlg_sign_profile::Sign(const QString& qsIdentity)
{
    QTemporaryFile backup;
    // Without a copy no signing is attempted.
    if (!BackUpProfile(m_qsPath, backup)) {
        m_bSignedSuccess = false;
        return;
    }

    m_bSignedSuccess = CProfileGenerator::SignProfile(m_qsPath, qsIdentity);
    if (!m_bSignedSuccess && !RestoreProfile(m_qsPath, backup.fileName())) {
        // Losing the administrator's profile is worse than a leftover file.
        backup.setAutoRemove(false);
        qCWarning(lcProfile).noquote() << "Cannot restore the unsigned profile" << m_qsPath << "; its copy is kept in"
                                       << backup.fileName();
    }
}
