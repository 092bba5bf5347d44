#include "common/dlg_sign_profile.h"
#include "ui_dlg_sign_profile.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "profile/CProfileGenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryFile>

namespace {

QByteArray ReadWholeFile(const QString& qsPath, bool& bOk)
{
    QFile file(qsPath);
    bOk = file.open(QIODevice::ReadOnly);
    if (!bOk)
        return QByteArray();
    const QByteArray baContent = file.readAll();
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
    if (!bBackupRead)
        return false;
    bool bProfileRead = false;
    if (ReadWholeFile(qsPath, bProfileRead) == baBackup && bProfileRead)
        return true;

    return WriteFileAtomically(qsPath, baBackup) == WriteResult::Written;
}

} // namespace

dlg_sign_profile::dlg_sign_profile(const QString& path, const QStringList& identities, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::dlg_sign_profile)
    , m_qsPath(path)
    , m_qslNames(identities)
{
    SetUp(identities, QStringList());
}

dlg_sign_profile::dlg_sign_profile(const QString& path, const CSignIdentities& identities, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::dlg_sign_profile)
    , m_qsPath(path)
{
    QStringList qslLabels;
    for (const CSignIdentities::Identity& identity : identities.Offered()) {
        m_qslNames << identity.m_qsName;
        qslLabels << identities.Label(identity);
    }
    SetUp(qslLabels, identities.Skipped());
}

void dlg_sign_profile::SetUp(const QStringList& qslLabels, const QStringList& qslSkipped)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QPushButton* pSign = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    pSign->setText(tr("Sign"));
    pSign->setObjectName(QStringLiteral("btnSign"));
    QPushButton* pDontSign = m_ui->buttonBox->button(QDialogButtonBox::Cancel);
    pDontSign->setText(tr("Don't Sign"));
    pDontSign->setObjectName(QStringLiteral("btnDontSign"));

    if (qslLabels.isEmpty()) {
        m_ui->cb_identity->addItem(tr("None"));
        pSign->setEnabled(false);
    } else {
        m_ui->cb_identity->addItems(qslLabels);
        m_ui->cb_identity->setCurrentIndex(0);
    }

    // Identities left out would otherwise simply be missing from the list.
    if (qslSkipped.isEmpty()) {
        m_ui->label_skipped->hide();
    } else {
        const QString qsReasons = qslSkipped.join(QStringLiteral("; "));
        m_ui->label_skipped->setText(
            qslSkipped.size() == 1 ? tr("1 identity is not offered: %1.").arg(qsReasons)
                                   : tr("%1 identities are not offered: %2.").arg(qslSkipped.size()).arg(qsReasons));
        // The line may wrap; the dialog grows to show all of it.
        const int nNeeded = heightForWidth(width());
        if (nNeeded > height())
            resize(width(), nNeeded);
    }

    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &dlg_sign_profile::OnSign);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

dlg_sign_profile::~dlg_sign_profile() = default;

bool dlg_sign_profile::IsSignedSuccess() const
{
    return m_bSignedSuccess;
}

void dlg_sign_profile::OnSign()
{
    // "None" stands for an empty identity list; an identity that happens to be
    // named "None" can still be chosen. The entry's text may carry a hash; the
    // name is the identity's own.
    const QString qsIdentity = m_qslNames.value(m_ui->cb_identity->currentIndex());
    if (qsIdentity.isEmpty())
        return;

    QTemporaryFile backup;
    if (!BackUpProfile(m_qsPath, backup)) {
        m_bSignedSuccess = false;
        accept();
        return;
    }

    m_bSignedSuccess = CProfileGenerator::SignProfile(m_qsPath, qsIdentity);
    if (!m_bSignedSuccess && !RestoreProfile(m_qsPath, backup.fileName())) {
        // Losing the administrator's profile is worse than a leftover file.
        backup.setAutoRemove(false);
        qCWarning(lcProfile).noquote() << "Cannot restore the unsigned profile" << m_qsPath << "; its copy is kept in"
                                       << backup.fileName();
    }
    accept();
}
