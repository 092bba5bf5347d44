#pragma once

#include "package/CPackageSigning.h"
#include "signing/CSignIdentities.h"

#include <QDialog>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

namespace Ui {
class dlg_sign;
}

// Offers to sign a file that has just been written (a profile, a package) with one
// of the identities the security tool lists: the identities in a combo box, two of
// one name told apart by the start of their hash, a line under them saying which
// were not offered and why, and the buttons "Sign" and "Don't Sign". "Sign" with an
// identity closes the dialog as accepted after Sign(); "Don't Sign" rejects it. With
// no identity to offer, the combo box shows "None" and "Sign" is disabled. For a
// package it also offers "Add a secure time stamp" with the authority's URL.
class dlg_sign : public QDialog
{
    Q_OBJECT

public:
    // qsTitle and qsDescription are translated by the caller; the description is one
    // sentence or two on what signing does to this kind of file.
    dlg_sign(const CSignIdentities& identities, const QString& qsTitle, const QString& qsDescription,
             QWidget* parent = nullptr);
    ~dlg_sign() override;

    // The identity "Sign" was pressed with; empty before.
    QString ChosenIdentity() const { return m_qsChosen; }

    // Shows "Add a secure time stamp" and the authority's URL, set as timestamp says.
    // The check box can be on only while the field holds an authority's URL.
    void OfferTimestamp(const PackageTimestamp& timestamp);
    // The time stamp as the dialog shows it: wanted when offered and on; the URL as typed.
    PackageTimestamp ChosenTimestamp() const;

protected:
    // Identities given by name alone, none left out.
    dlg_sign(const QStringList& qslIdentities, const QString& qsTitle, const QString& qsDescription, QWidget* parent);

    // Runs when "Sign" is pressed with an identity, before the dialog closes. Here it
    // does nothing: the caller signs with ChosenIdentity().
    virtual void Sign(const QString& qsIdentity);

private slots:
    void OnSign();
    void OnTimestampUrlEdited();

private:
    // qslLabels stand for the identities m_qslNames, in the same order.
    void SetUp(const QString& qsTitle, const QString& qsDescription, const QStringList& qslLabels,
               const QStringList& qslSkipped);

    QScopedPointer<Ui::dlg_sign> m_ui;
    QStringList m_qslNames;
    QString m_qsChosen;
};
