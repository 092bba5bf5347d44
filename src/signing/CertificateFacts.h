#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the signer checks need of one X.509 certificate.
struct CertificateFacts
{
    QString qsCommonName;
    // The organizational units of its subject; a developer's team identifier is one.
    QStringList qslOrganizationalUnits;
    // Fingerprints of the DER bytes, upper-case hexadecimal without separators.
    QString qsSha256;
    QString qsSha1;

    // False when baDer is not exactly one DER certificate.
    static bool Read(const QByteArray& baDer, CertificateFacts* pFacts);
};
