#pragma once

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
class dlg_sign_profile : public QDialog
{
    Q_OBJECT

public:
    dlg_sign_profile(const QString& path, const QStringList& identities, QWidget* parent = nullptr);
    ~dlg_sign_profile() override;

    bool IsSignedSuccess() const;

private slots:
    void OnSign();

private:
    QScopedPointer<Ui::dlg_sign_profile> m_ui;
    QString m_qsPath;
    QStringList m_qslIdentities;
    bool m_bSignedSuccess = false;
};
