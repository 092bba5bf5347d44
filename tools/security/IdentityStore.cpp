/*
 * Builds the list of code-signing identities from the certificate and key files in one folder. A
 * first pass reads the files into a list of certificates and a pool of loose private keys; a
 * second pass filters the certificates and finds a key for each, so the two may come from
 * different files. A bad file or block is reported and the rest still count. OpenSSL's error queue
 * is shared by all steps, so handled failures must empty it, or a later message would carry a
 * stale reason.
 */
#include "IdentityStore.h"

#include "SecurityFiles.h"
#include "StandInMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

namespace {

// Identity files are small; anything larger is not one.
constexpr qint64 kMaxIdentityFileBytes = 1024 * 1024;

// A certificate as read from a file, with the key the file paired it with.
struct LoadedCert
{
    X509Ptr pCert;
    // Null for a certificate from a PEM file, and for one from a PKCS#12 file without a key.
    EvpPkeyPtr pKey;
};

// The BIO reads baContent in place without copying, so the array must outlive it.
BioPtr MemoryBio(const QByteArray& baContent)
{
    return BioPtr(BIO_new_mem_buf(baContent.constData(), baContent.size()));
}

// PKCS#12 files exported by older systems are encrypted with algorithms that
// OpenSSL 3 keeps in its legacy provider; the default provider stays available.
void LoadLegacyProviderOnce()
{
    static bool bTried = false;
    if (bTried)
        return;
    // Set before the attempt, so a failed load is not repeated for each file. Without the
    // provider, files in newer encryption can still be opened.
    bTried = true;
    if (!OSSL_PROVIDER_try_load(nullptr, "legacy", 1))
        ERR_clear_error();
}

void ReadPkcs12(const QString& qsPath, const QByteArray& baContent, std::vector<LoadedCert>& certs)
{
    LoadLegacyProviderOnce();
    BioPtr pBio = MemoryBio(baContent);
    PKCS12* pP12 = d2i_PKCS12_bio(pBio.get(), nullptr);
    if (!pP12) {
        PrintStandInMessage(QStringLiteral("%1 is not a PKCS#12 file: %2").arg(qsPath, TakeOpenSslErrors()));
        return;
    }
    EVP_PKEY* pKey = nullptr;
    X509* pCert = nullptr;
    // On success the caller owns the key and the certificate. The null last argument drops further
    // certificates in the file, such as those of the issuers.
    const int nParsed = PKCS12_parse(pP12, "", &pKey, &pCert, nullptr);
    PKCS12_free(pP12);
    if (!nParsed) {
        PrintStandInMessage(
            QStringLiteral("cannot open %1 with an empty password: %2").arg(qsPath, TakeOpenSslErrors()));
        return;
    }
    if (pCert)
        certs.push_back(LoadedCert{X509Ptr(pCert), EvpPkeyPtr(pKey)});
    else
        EVP_PKEY_free(pKey);
}

// Certificates are added without a key and keys go to the pool; LoadIdentities() pairs them once
// all files are read.
void ReadPem(const QString& qsPath, const QByteArray& baContent, std::vector<LoadedCert>& certs,
             std::vector<EvpPkeyPtr>& keys)
{
    // One PEM block after the other; blocks of other kinds are skipped.
    bool bAny = false;
    BioPtr pBio = MemoryBio(baContent);
    for (;;) {
        char* pszName = nullptr;
        char* pszHeader = nullptr;
        unsigned char* pData = nullptr;
        long nLength = 0;
        if (!PEM_read_bio(pBio.get(), &pszName, &pszHeader, &pData, &nLength)) {
            // The end of the input is also reported as an error, "no start line", and is told
            // apart here. Any other error gives up the rest of the file, but blocks already read
            // stay in the lists. The error is only peeked at, so that the message can still take
            // it.
            const unsigned long nError = ERR_peek_last_error();
            const bool bEnd = ERR_GET_LIB(nError) == ERR_LIB_PEM && ERR_GET_REASON(nError) == PEM_R_NO_START_LINE;
            if (!bEnd) {
                PrintStandInMessage(QStringLiteral("cannot read %1: %2").arg(qsPath, TakeOpenSslErrors()));
                return;
            }
            ERR_clear_error();
            break;
        }
        const QByteArray baName(pszName);
        // The traditional key forms mark encryption in the block's header, while encrypted PKCS#8
        // has a block name of its own. That name also ends in "PRIVATE KEY", so the branch for
        // encrypted keys must come before the one for plain keys.
        const bool bEncrypted = QByteArray(pszHeader).contains("ENCRYPTED");
        // The d2i functions advance the pointer they are given, so they get a copy; pData must
        // keep the start of the buffer for OPENSSL_free().
        const unsigned char* pCursor = pData;
        if (baName == PEM_STRING_X509 || baName == PEM_STRING_X509_OLD) {
            if (X509* pCert = d2i_X509(nullptr, &pCursor, nLength))
                certs.push_back(LoadedCert{X509Ptr(pCert), nullptr});
            else
                PrintStandInMessage(
                    QStringLiteral("a certificate of %1 is malformed: %2").arg(qsPath, TakeOpenSslErrors()));
            // Set for a malformed block too, as it has had its own message and the closing one
            // would be wrong.
            bAny = true;
        } else if (baName == PEM_STRING_PKCS8 || (baName.endsWith("PRIVATE KEY") && bEncrypted)) {
            PrintStandInMessage(
                QStringLiteral("a private key of %1 has a pass phrase, which is not supported").arg(qsPath));
            bAny = true;
        } else if (baName.endsWith("PRIVATE KEY")) {
            // d2i_AutoPrivateKey() reads PKCS#8 and the traditional RSA and EC forms.
            if (EVP_PKEY* pKey = d2i_AutoPrivateKey(nullptr, &pCursor, nLength))
                keys.emplace_back(pKey);
            else
                PrintStandInMessage(
                    QStringLiteral("a private key of %1 is malformed: %2").arg(qsPath, TakeOpenSslErrors()));
            bAny = true;
        }
        // Skipped kinds of block must reach these calls as well, so no branch above may continue
        // the loop early.
        OPENSSL_free(pszName);
        OPENSSL_free(pszHeader);
        OPENSSL_free(pData);
    }

    if (!bAny)
        PrintStandInMessage(QStringLiteral("%1 holds no PEM certificate or private key").arg(qsPath));
}

// Demands that the extension be present: for a certificate without one,
// X509_get_extended_key_usage() returns all bits set, which would pass the test for code signing.
bool HasCodeSigningUsage(X509* pCert)
{
    // X509_get_extension_flags() also caches the decoded extensions that
    // X509_get_extended_key_usage() reads.
    if (!(X509_get_extension_flags(pCert) & EXFLAG_XKUSAGE))
        return false;
    return (X509_get_extended_key_usage(pCert) & XKU_CODE_SIGN) != 0;
}

// X509_cmp_current_time() returns 0 for a time it cannot read, which fails either comparison, so
// such a certificate counts as out of date.
bool IsWithinValidity(X509* pCert)
{
    return X509_cmp_current_time(X509_get0_notBefore(pCert)) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(pCert)) > 0;
}

// The common name, or an empty text when there is none or it holds control
// characters, which would break the one-identity-per-line listing.
QString CommonName(X509* pCert)
{
    X509_NAME* pSubject = X509_get_subject_name(pCert);
    const int nIndex = X509_NAME_get_index_by_NID(pSubject, NID_commonName, -1);
    if (nIndex < 0)
        return QString();
    ASN1_STRING* pData = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(pSubject, nIndex));
    unsigned char* pszUtf8 = nullptr;
    const int nLength = ASN1_STRING_to_UTF8(&pszUtf8, pData);
    if (nLength < 0) {
        ERR_clear_error();
        return QString();
    }
    // Converting by length keeps an embedded zero character in the text, where the loop below
    // finds it as a control character and rejects the name.
    const QString qsName = QString::fromUtf8(reinterpret_cast<const char*>(pszUtf8), nLength);
    OPENSSL_free(pszUtf8);
    for (const QChar ch : qsName) {
        if (ch.category() == QChar::Other_Control)
            return QString();
    }
    return qsName;
}

// Gives 40 upper-case digits for the 20 bytes, or an empty array on failure, which makes the
// caller skip the certificate.
QByteArray Sha1Hex(X509* pCert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!X509_digest(pCert, EVP_sha1(), digest, &nLength))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(nLength)).toHex().toUpper();
}

} // namespace

QString IdentitiesDirectory()
{
    return StandInDataDirectory(QStringLiteral("identities"));
}

// Returns the identities in the order of the file names. A missing folder gives an empty list
// without a message.
std::vector<SigningIdentity> LoadIdentities()
{
    std::vector<SigningIdentity> identities;
    const QDir dir(IdentitiesDirectory());
    if (!dir.exists())
        return identities;

    const QStringList qslPkcs12{QStringLiteral("p12"), QStringLiteral("pfx")};
    const QStringList qslPem{QStringLiteral("pem"), QStringLiteral("crt"), QStringLiteral("cer"),
                             QStringLiteral("key")};

    std::vector<LoadedCert> certs;
    std::vector<EvpPkeyPtr> keys;
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fileInfo : files) {
        const QString qsSuffix = fileInfo.suffix().toLower();
        const bool bPkcs12 = qslPkcs12.contains(qsSuffix);
        if (!bPkcs12 && !qslPem.contains(qsSuffix))
            continue;

        const QString qsPath = fileInfo.filePath();
        QByteArray baContent;
        QString qsError;
        if (!ReadPrivateFile(qsPath, kMaxIdentityFileBytes, baContent, qsError)) {
            PrintStandInMessage(qsError);
            continue;
        }
        if (bPkcs12)
            ReadPkcs12(qsPath, baContent, certs);
        else
            ReadPem(qsPath, baContent, certs, keys);
    }

    // A digest is entered only once its identity is complete. So a certificate in a.pem that finds
    // no key does not keep out the same certificate in b.p12, which brings its key along.
    QSet<QByteArray> seen;
    for (LoadedCert& loaded : certs) {
        X509* pCert = loaded.pCert.get();
        if (!HasCodeSigningUsage(pCert) || !IsWithinValidity(pCert))
            continue;

        const QByteArray baSha1 = Sha1Hex(pCert);
        if (baSha1.isEmpty() || seen.contains(baSha1))
            continue;

        // The key from the certificate's own file comes first; the pool is searched when there is
        // none or it does not match.
        EvpPkeyPtr pKey;
        if (loaded.pKey && X509_check_private_key(pCert, loaded.pKey.get()) == 1) {
            pKey = std::move(loaded.pKey);
        } else {
            for (const EvpPkeyPtr& pCandidate : keys) {
                if (X509_check_private_key(pCert, pCandidate.get()) == 1) {
                    // The pool keeps its own reference, so one key can serve several certificates.
                    // Without the extra reference both owners would free the same one.
                    EVP_PKEY_up_ref(pCandidate.get());
                    pKey.reset(pCandidate.get());
                    break;
                }
            }
        }
        // Each key that did not match may have left an error in the queue.
        ERR_clear_error();
        if (!pKey)
            continue;

        const QString qsName = CommonName(pCert);
        if (qsName.isEmpty()) {
            // Only a certificate that passed the other tests gets this message; those of other
            // usage, out of date or without a key are passed over silently.
            PrintStandInMessage(QStringLiteral("the code-signing certificate %1 has no usable common name")
                                    .arg(QString::fromLatin1(baSha1)));
            continue;
        }

        seen.insert(baSha1);
        identities.push_back(SigningIdentity{qsName, baSha1, std::move(loaded.pCert), std::move(pKey)});
    }
    return identities;
}
