#pragma once

#include "common/dlg_sign.h"

#include <QString>
#include <QStringList>

// Offers to sign a written profile with one of the code-signing identities.
// exec() is accepted after a signing attempt and rejected when the
// administrator declines; IsSignedSuccess() tells whether the attempt worked.
// A failed attempt leaves the profile as it was written.
class dlg_sign_profile : public dlg_sign
{
    Q_OBJECT

public:
    dlg_sign_profile(QString path, const QStringList& identities, QWidget* parent = nullptr);
    dlg_sign_profile(QString path, const CSignIdentities& identities, QWidget* parent = nullptr);

    bool IsSignedSuccess() const;

protected:
    void Sign(const QString& qsIdentity) override;

private:
    static QString Title();
    static QString Description();

    QString m_qsPath;
    bool m_bSignedSuccess = false;
};
