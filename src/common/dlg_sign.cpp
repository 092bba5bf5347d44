#include "common/dlg_sign.h"
#include "ui_dlg_sign.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The widest the dialog grows for a long identity name.
constexpr int kMaxWidth = 900;

} // namespace

dlg_sign::dlg_sign(const CSignIdentities& identities, const QString& qsTitle, const QString& qsDescription,
                   QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::dlg_sign)
{
    QStringList qslLabels;
    for (const CSignIdentities::Identity& identity : identities.Offered()) {
        m_qslNames << identity.m_qsName;
        qslLabels << identities.Label(identity);
    }
    SetUp(qsTitle, qsDescription, qslLabels, identities.Skipped());
}

dlg_sign::dlg_sign(const QStringList& qslIdentities, const QString& qsTitle, const QString& qsDescription,
                   QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::dlg_sign)
    , m_qslNames(qslIdentities)
{
    SetUp(qsTitle, qsDescription, qslIdentities, QStringList());
}

dlg_sign::~dlg_sign() = default;

void dlg_sign::SetUp(const QString& qsTitle, const QString& qsDescription, const QStringList& qslLabels,
                     const QStringList& qslSkipped)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(qsTitle);
    m_ui->label_desc->setText(QStringLiteral("<p style=\"font-family: 'SF Pro Text'; font-size: 13px; font-weight: "
                                             "400; color: #131313; line-height: 16px;\">%1</p>")
                                  .arg(qsDescription.toHtmlEscaped()));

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
    }
    // Identity names are long ("Developer ID Installer: <organisation> (<team>)"): the
    // dialog widens to show the longest in full, up to a bound. The texts may wrap; it
    // grows to show all of them.
    const int nWidth = qBound(width(), sizeHint().width(), kMaxWidth);
    const int nNeeded = heightForWidth(nWidth);
    resize(nWidth, qMax(height(), nNeeded));

    // The time stamp is for packages; the caller offers it.
    m_ui->widget_timestamp->hide();
    connect(m_ui->lineEdit_timestampUrl, &QLineEdit::textChanged, this, &dlg_sign::OnTimestampUrlEdited);

    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &dlg_sign::OnSign);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void dlg_sign::OfferTimestamp(const PackageTimestamp& timestamp)
{
    m_ui->widget_timestamp->show();
    m_ui->lineEdit_timestampUrl->setText(timestamp.qsUrl);
    OnTimestampUrlEdited();
    m_ui->cb_timestamp->setChecked(timestamp.bWanted && m_ui->cb_timestamp->isEnabled());
    resize(width(), qMax(height(), heightForWidth(width())));
}

PackageTimestamp dlg_sign::ChosenTimestamp() const
{
    return PackageTimestamp{!m_ui->widget_timestamp->isHidden() && m_ui->cb_timestamp->isChecked(),
                            m_ui->lineEdit_timestampUrl->text().trimmed()};
}

void dlg_sign::OnTimestampUrlEdited()
{
    const bool bUrl = PackageTimestamp::IsAuthorityUrl(m_ui->lineEdit_timestampUrl->text().trimmed());
    m_ui->cb_timestamp->setEnabled(bUrl);
    if (!bUrl)
        m_ui->cb_timestamp->setChecked(false);
}

void dlg_sign::Sign(const QString&) {}

void dlg_sign::OnSign()
{
    // "None" stands for an empty identity list; an identity that happens to be
    // named "None" can still be chosen. The entry's text may carry a hash; the
    // name is the identity's own.
    const QString qsIdentity = m_qslNames.value(m_ui->cb_identity->currentIndex());
    if (qsIdentity.isEmpty())
        return;
    m_qsChosen = qsIdentity;
    Sign(qsIdentity);
    accept();
}
