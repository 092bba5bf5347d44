#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Signing identities made with the openssl command line at test time, shaped like real
// ones: CA certificates with basic constraints and keyCertSign, leaves with a 2048-bit
// RSA key, key usage and extended key usage as asked, issued by a CA or self-signed,
// with random serial numbers and, where asked, validity periods in the past. They are
// installed into the stand-ins' identities folder with the mode the stand-in demands
// (0600), as a PEM file (key, leaf, then the chain) or a PKCS#12 file with the chain as
// CA certificates; anchors go into its trusted/ subfolder.
class CTestIdentities
{
public:
    struct Cert
    {
        QString qsCert; // PEM
        QString qsKey;  // PEM, unencrypted
        QString qsSubject;
    };

    enum class Validity
    {
        Current, // from now for 365 days
        OneDay,  // from now for one day
        Expired, // 2020-01-01 to 2020-06-01
    };

    // The Developer ID Installer shape of a package-signing leaf.
    static const QStringList kInstallerExtensions;
    // A leaf for profiles: code signing only.
    static const QStringList kCodeSigningExtensions;

    // qsMaterial: a folder for keys, requests and CA databases; qsIdentities: the
    // identities folder the stand-ins read. False when openssl is missing.
    bool Init(const QString& qsMaterial, const QString& qsIdentities);

    // A CA certificate, self-signed when pIssuer is null.
    bool MakeCa(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer, Cert* pCa,
                Validity validity = Validity::Current);
    // A leaf with the extensions (lines of an openssl extension section), self-signed
    // when pIssuer is null; qsKeyKind "rsa" (2048 bits) or "ec" (P-256).
    bool MakeLeaf(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer,
                  const QStringList& qslExtensions, Cert* pLeaf, Validity validity = Validity::Current,
                  const QString& qsKeyKind = QStringLiteral("rsa"));

    // Installs the identity as qsFile in the identities folder: a .pem file holds the
    // key, the leaf and the chain; a .p12 file the key and leaf with the chain as CA
    // certificates.
    bool Install(const QString& qsFile, const Cert& leaf, const QVector<Cert>& chain = {});
    // Puts the certificate into the identities folder's trusted/ subfolder.
    bool Trust(const Cert& ca);
    // Removes everything from the identities folder.
    bool Clear();

    // The DER of a PEM certificate.
    QByteArray Der(const Cert& cert);
    bool Openssl(const QStringList& qslArguments, QByteArray* pbaOut = nullptr);
    QString OpensslPath() const { return m_qsOpenssl; }
    QString IdentitiesFolder() const { return m_qsIdentities; }

private:
    bool Issue(const QString& qsBase, const QString& qsSubject, const Cert* pIssuer, const QStringList& qslExtensions,
               const QString& qsKeyKind, Validity validity, Cert* pCert);

    QString m_qsOpenssl;
    QString m_qsMaterial;
    QString m_qsIdentities;
};
