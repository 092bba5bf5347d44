#pragma once

#include "profile/CSignIdentities.h"

#include <QDialog>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

namespace Ui {
class dlg_sign_profile;
}

// Offers to sign a written profile with one of the code-signing identities.
// exec() is accepted after a signing attempt and rejected when the
// administrator declines; IsSignedSuccess() tells whether the attempt worked.
// Given the whole listing, the dialog tells identities of one name apart by the
// start of their hash, and says under the identities how many were not offered
// and why.
class dlg_sign_profile : public QDialog
{
    Q_OBJECT

public:
    dlg_sign_profile(const QString& path, const QStringList& identities, QWidget* parent = nullptr);
    dlg_sign_profile(const QString& path, const CSignIdentities& identities, QWidget* parent = nullptr);
    ~dlg_sign_profile() override;

    bool IsSignedSuccess() const;

private slots:
    void OnSign();

private:
    // qslLabels stand for the identities named qslNames, in the same order.
    void SetUp(const QStringList& qslLabels, const QStringList& qslSkipped);

    QScopedPointer<Ui::dlg_sign_profile> m_ui;
    QString m_qsPath;
    QStringList m_qslNames;
    bool m_bSignedSuccess = false;
};
