#include "keychain/IdentityStore.h"

#include "StandInMessages.h"
#include "keychain/SecurityFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

const QString kStatusNotTrusted = QStringLiteral("CSSMERR_TP_NOT_TRUSTED");
const QString kStatusExpired = QStringLiteral("CSSMERR_TP_CERT_EXPIRED");
const QString kStatusNotValidYet = QStringLiteral("CSSMERR_TP_CERT_NOT_VALID_YET");

namespace {

// Identity and certificate files are small; anything larger is not one.
constexpr qint64 kMaxIdentityFileBytes = qint64(1024) * 1024;

// How many certificates an identity's file may carry above the signer.
constexpr int kMaxChainLength = 8;

// A certificate as read from a file, with the key the file paired it with and the
// number of the file it came from.
struct LoadedCert
{
    X509Ptr pCert;
    EvpPkeyPtr pKey;
    int nFile = 0;
};

// PKCS#12 files exported by older systems are encrypted with algorithms that
// OpenSSL 3 keeps in its legacy provider. It is loaded when the first such file
// is read and unloaded when the folder has been read; the default provider
// stays available throughout.
class CLegacyProvider
{
public:
    CLegacyProvider() = default;
    ~CLegacyProvider()
    {
        if (m_pProvider)
            OSSL_PROVIDER_unload(m_pProvider);
    }
    CLegacyProvider(const CLegacyProvider&) = delete;
    CLegacyProvider& operator=(const CLegacyProvider&) = delete;

    void Load()
    {
        if (m_bTried)
            return;
        m_bTried = true;
        m_pProvider = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
        if (!m_pProvider)
            ERR_clear_error();
    }

private:
    OSSL_PROVIDER* m_pProvider = nullptr;
    bool m_bTried = false;
};

// Everything read from the identities folder.
struct FolderContent
{
    std::vector<LoadedCert> certs;
    std::vector<EvpPkeyPtr> keys;
    QStringList qslSkipped;
};

BioPtr MemoryBio(const QByteArray& baContent)
{
    return BioPtr(BIO_new_mem_buf(baContent.constData(), baContent.size()));
}

// Notes a file left out; OpenSSL's detail goes to standard error on a line of its own.
void Skip(FolderContent& content, const QString& qsFile, const QString& qsReason, const QString& qsDetail = QString())
{
    content.qslSkipped << QStringLiteral("%1: %2").arg(qsFile, qsReason);
    if (!qsDetail.isEmpty())
        PrintStandInMessage(QStringLiteral("%1: %2").arg(qsFile, qsDetail));
}

void ReadPkcs12(const QString& qsFile, const QByteArray& baContent, CLegacyProvider& legacy, FolderContent& content)
{
    legacy.Load();
    BioPtr pBio = MemoryBio(baContent);
    PKCS12* pP12 = d2i_PKCS12_bio(pBio.get(), nullptr);
    if (!pP12) {
        Skip(content, qsFile, QStringLiteral("not a PKCS#12 file"), TakeOpenSslErrors());
        return;
    }
    EVP_PKEY* pKey = nullptr;
    X509* pCert = nullptr;
    STACK_OF(X509)* pChain = nullptr;
    const int nParsed = PKCS12_parse(pP12, "", &pKey, &pCert, &pChain);
    PKCS12_free(pP12);
    if (!nParsed) {
        Skip(content, qsFile, QStringLiteral("cannot be opened with an empty password"), TakeOpenSslErrors());
        return;
    }
    if (pCert)
        content.certs.push_back(LoadedCert{X509Ptr(pCert), EvpPkeyPtr(pKey)});
    else
        EVP_PKEY_free(pKey);
    // The chain's certificates may link the identity to a trusted one.
    while (X509* pChainCert = sk_X509_shift(pChain))
        content.certs.push_back(LoadedCert{X509Ptr(pChainCert), nullptr});
    sk_X509_free(pChain);
}

void ReadPem(const QString& qsFile, const QByteArray& baContent, FolderContent& content)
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
            const unsigned long nError = ERR_peek_last_error();
            const bool bEnd = ERR_GET_LIB(nError) == ERR_LIB_PEM && ERR_GET_REASON(nError) == PEM_R_NO_START_LINE;
            if (!bEnd) {
                Skip(content, qsFile, QStringLiteral("cannot be read"), TakeOpenSslErrors());
                return;
            }
            ERR_clear_error();
            break;
        }
        const QByteArray baName(pszName);
        const bool bEncrypted = QByteArray(pszHeader).contains("ENCRYPTED");
        const unsigned char* pCursor = pData;
        if (baName == PEM_STRING_X509 || baName == PEM_STRING_X509_OLD) {
            if (X509* pCert = d2i_X509(nullptr, &pCursor, nLength))
                content.certs.push_back(LoadedCert{X509Ptr(pCert), nullptr});
            else
                Skip(content, qsFile, QStringLiteral("a certificate is malformed"), TakeOpenSslErrors());
            bAny = true;
        } else if (baName == PEM_STRING_PKCS8 || (baName.endsWith("PRIVATE KEY") && bEncrypted)) {
            Skip(content, qsFile, QStringLiteral("a private key has a pass phrase, which is not supported"));
            bAny = true;
        } else if (baName.endsWith("PRIVATE KEY")) {
            // d2i_AutoPrivateKey() reads PKCS#8 and the traditional RSA and EC forms.
            if (EVP_PKEY* pKey = d2i_AutoPrivateKey(nullptr, &pCursor, nLength))
                content.keys.emplace_back(pKey);
            else
                Skip(content, qsFile, QStringLiteral("a private key is malformed"), TakeOpenSslErrors());
            bAny = true;
        }
        OPENSSL_free(pszName);
        OPENSSL_free(pszHeader);
        OPENSSL_free(pData);
    }

    if (!bAny)
        Skip(content, qsFile, QStringLiteral("holds no PEM certificate or private key"));
}

// The certificates of one file of the trusted folder, PEM or DER.
std::vector<X509Ptr> ReadTrustedCertificates(const QByteArray& baContent)
{
    std::vector<X509Ptr> certs;
    BioPtr pBio = MemoryBio(baContent);
    while (X509* pCert = PEM_read_bio_X509(pBio.get(), nullptr, nullptr, nullptr))
        certs.emplace_back(pCert);
    ERR_clear_error();
    if (certs.empty()) {
        const auto* pCursor = reinterpret_cast<const unsigned char*>(baContent.constData());
        if (X509* pCert = d2i_X509(nullptr, &pCursor, baContent.size()))
            certs.emplace_back(pCert);
        ERR_clear_error();
    }
    return certs;
}

// The certificates of the system's store file, read once per process: a listing and a
// signature check each build a store, and reading the whole file is most of the cost.
const std::vector<X509Ptr>& SystemCertificates()
{
    static const std::vector<X509Ptr> s_certs = []() {
        std::vector<X509Ptr> certs;
        X509StorePtr pSystem(X509_STORE_new());
        X509_LOOKUP* pFile = pSystem ? X509_STORE_add_lookup(pSystem.get(), X509_LOOKUP_file()) : nullptr;
        if (pFile && X509_LOOKUP_load_file(pFile, nullptr, X509_FILETYPE_DEFAULT) == 1) {
            STACK_OF(X509_OBJECT)* pObjects = X509_STORE_get0_objects(pSystem.get());
            for (int i = 0; i < sk_X509_OBJECT_num(pObjects); ++i) {
                X509* pCert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(pObjects, i));
                if (pCert && X509_up_ref(pCert) == 1)
                    certs.emplace_back(pCert);
            }
        }
        ERR_clear_error();
        return certs;
    }();
    return s_certs;
}

} // namespace

X509StorePtr EmptyTrustStore()
{
    X509StorePtr pStore(X509_STORE_new());
    // Apple's certificates carry critical extensions of Apple's own, which macOS knows
    // and OpenSSL does not; they decide no trust here.
    if (pStore)
        X509_STORE_set_flags(pStore.get(),
                             X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME | X509_V_FLAG_IGNORE_CRITICAL);
    return pStore;
}

X509StorePtr TrustStore()
{
    const QDir identitiesDir(IdentitiesDirectory());
    X509StorePtr pStore = EmptyTrustStore();
    if (!pStore)
        return pStore;
    // The system's store: its file, read once, and its hashed folder, which is read one
    // certificate at a time as a chain needs it.
    for (const X509Ptr& pCert : SystemCertificates())
        X509_STORE_add_cert(pStore.get(), pCert.get());
    X509_LOOKUP* pFolder = X509_STORE_add_lookup(pStore.get(), X509_LOOKUP_hash_dir());
    if (!pFolder || X509_LOOKUP_add_dir(pFolder, nullptr, X509_FILETYPE_DEFAULT) != 1)
        ERR_clear_error();

    const QDir trustedDir(identitiesDir.filePath(QStringLiteral("trusted")));
    const QFileInfoList files = trustedDir.entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& fileInfo : files) {
        const QString qsSuffix = fileInfo.suffix().toLower();
        if (qsSuffix != QLatin1String("pem") && qsSuffix != QLatin1String("crt") && qsSuffix != QLatin1String("cer"))
            continue;
        const QString qsFile = QStringLiteral("trusted/") + fileInfo.fileName();
        QByteArray baContent;
        QString qsReason;
        if (!ReadTrustFile(fileInfo.filePath(), kMaxIdentityFileBytes, baContent, qsReason)) {
            PrintStandInMessage(QStringLiteral("not trusting %1: %2").arg(qsFile, qsReason));
            continue;
        }
        const std::vector<X509Ptr> certs = ReadTrustedCertificates(baContent);
        if (certs.empty())
            PrintStandInMessage(QStringLiteral("not trusting %1: it holds no certificate").arg(qsFile));
        for (const X509Ptr& pCert : certs)
            X509_STORE_add_cert(pStore.get(), pCert.get());
        ERR_clear_error();
    }
    return pStore;
}

namespace {

// Empty while the certificate is within its validity period; otherwise the
// status macOS prints.
QString ValidityStatus(X509* pCert)
{
    if (X509_cmp_current_time(X509_get0_notAfter(pCert)) <= 0)
        return kStatusExpired;
    if (X509_cmp_current_time(X509_get0_notBefore(pCert)) >= 0)
        return kStatusNotValidYet;
    return QString();
}

// Empty when the certificate chains to a trusted one and every certificate of
// the chain is within its validity period; otherwise the status macOS prints.
QString ChainStatus(X509_STORE* pStore, X509* pCert, STACK_OF(X509) * pIntermediates)
{
    X509StoreCtxPtr pContext(X509_STORE_CTX_new());
    const bool bTrusted = pStore && pContext &&
                          X509_STORE_CTX_init(pContext.get(), pStore, pCert, pIntermediates) == 1 &&
                          X509_verify_cert(pContext.get()) == 1;
    ERR_clear_error();
    if (!bTrusted)
        return kStatusNotTrusted;

    STACK_OF(X509)* pChain = X509_STORE_CTX_get0_chain(pContext.get());
    QString qsStatus;
    for (int nIndex = 0; nIndex < sk_X509_num(pChain); ++nIndex) {
        const QString qsLinkStatus = ValidityStatus(sk_X509_value(pChain, nIndex));
        if (qsLinkStatus == kStatusExpired)
            return qsLinkStatus;
        if (!qsLinkStatus.isEmpty())
            qsStatus = qsLinkStatus;
    }
    return qsStatus;
}

bool HasCodeSigningUsage(X509* pCert)
{
    // X509_get_extension_flags() also caches the decoded extensions that
    // X509_get_extended_key_usage() reads.
    if (!(X509_get_extension_flags(pCert) & EXFLAG_XKUSAGE))
        return false;
    return (X509_get_extended_key_usage(pCert) & XKU_CODE_SIGN) != 0;
}

// A certificate for signing in general: its key usage, when it has one, allows
// digital signatures, and its extended key usage, when it has one, is not code
// signing alone (those identities are for code and profiles).
bool HasBasicSigningUsage(X509* pCert)
{
    const uint32_t nFlags = X509_get_extension_flags(pCert);
    if ((nFlags & EXFLAG_KUSAGE) && !(X509_get_key_usage(pCert) & KU_DIGITAL_SIGNATURE))
        return false;
    if (!(nFlags & EXFLAG_XKUSAGE))
        return true;
    auto* pUsages = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(pCert, NID_ext_key_usage, nullptr, nullptr));
    if (!pUsages) {
        ERR_clear_error();
        return false;
    }
    const bool bCodeSigningOnly =
        sk_ASN1_OBJECT_num(pUsages) == 1 && OBJ_obj2nid(sk_ASN1_OBJECT_value(pUsages, 0)) == NID_code_sign;
    sk_ASN1_OBJECT_pop_free(pUsages, ASN1_OBJECT_free);
    return !bCodeSigningOnly;
}

bool HasUsage(X509* pCert, IdentityPolicy policy)
{
    return policy == IdentityPolicy::CodeSigning ? HasCodeSigningUsage(pCert) : HasBasicSigningUsage(pCert);
}

// The certificates of the signer's own file that lead up from it, each the issuer of
// the one before, up to a self-signed one or the first without an issuer in the file.
std::vector<X509Ptr> FileChain(const LoadedCert& signer, const std::vector<LoadedCert>& certs)
{
    std::vector<X509Ptr> chain;
    X509* pCurrent = signer.pCert.get();
    while (int(chain.size()) < kMaxChainLength && X509_check_issued(pCurrent, pCurrent) != X509_V_OK) {
        X509* pIssuer = nullptr;
        for (const LoadedCert& candidate : certs) {
            X509* pCandidate = candidate.pCert.get();
            const bool bUsed = pCandidate == signer.pCert.get() ||
                               std::any_of(chain.begin(), chain.end(),
                                           [pCandidate](const X509Ptr& pLink) { return pLink.get() == pCandidate; });
            if (candidate.nFile == signer.nFile && !bUsed && X509_check_issued(pCandidate, pCurrent) == X509_V_OK) {
                pIssuer = pCandidate;
                break;
            }
        }
        if (!pIssuer)
            break;
        X509_up_ref(pIssuer);
        chain.emplace_back(pIssuer);
        pCurrent = pIssuer;
    }
    ERR_clear_error();
    return chain;
}

// The key that belongs to the certificate: the one its file paired it with, or
// any key of the folder.
EvpPkeyPtr MatchingKey(LoadedCert& loaded, const std::vector<EvpPkeyPtr>& keys)
{
    EvpPkeyPtr pKey;
    if (loaded.pKey && X509_check_private_key(loaded.pCert.get(), loaded.pKey.get()) == 1) {
        pKey = std::move(loaded.pKey);
    } else {
        for (const EvpPkeyPtr& pCandidate : keys) {
            if (X509_check_private_key(loaded.pCert.get(), pCandidate.get()) == 1) {
                EVP_PKEY_up_ref(pCandidate.get());
                pKey.reset(pCandidate.get());
                break;
            }
        }
    }
    ERR_clear_error();
    return pKey;
}

} // namespace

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
    const QString qsName = QString::fromUtf8(reinterpret_cast<const char*>(pszUtf8), nLength);
    OPENSSL_free(pszUtf8);
    for (const QChar ch : qsName) {
        if (ch.category() == QChar::Other_Control)
            return QString();
    }
    return qsName;
}

QByteArray Sha1Hex(X509* pCert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!X509_digest(pCert, EVP_sha1(), digest, &nLength))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(nLength)).toHex().toUpper();
}

QString IdentitiesDirectory()
{
    return StandInDataDirectory(QStringLiteral("identities"));
}

IdentityFolder LoadIdentities(IdentityPolicy policy)
{
    IdentityFolder folder;
    const QDir dir(IdentitiesDirectory());
    if (!dir.exists())
        return folder;

    const QStringList qslPkcs12{QStringLiteral("p12"), QStringLiteral("pfx")};
    const QStringList qslPem{QStringLiteral("pem"), QStringLiteral("crt"), QStringLiteral("cer"),
                             QStringLiteral("key")};

    // System entries (fifos, sockets, devices, broken links) are listed too, so
    // that one in place of an identity file is reported, not passed over.
    FolderContent content;
    CLegacyProvider legacy;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::System, QDir::Name);
    int nFile = 0;
    for (const QFileInfo& fileInfo : files) {
        const QString qsSuffix = fileInfo.suffix().toLower();
        const bool bPkcs12 = qslPkcs12.contains(qsSuffix);
        if (!bPkcs12 && !qslPem.contains(qsSuffix))
            continue;
        const std::size_t nFirstCert = content.certs.size();
        ++nFile;

        QByteArray baContent;
        QString qsReason;
        if (!ReadPrivateFile(fileInfo.filePath(), kMaxIdentityFileBytes, baContent, qsReason)) {
            Skip(content, fileInfo.fileName(), qsReason);
            continue;
        }
        if (bPkcs12)
            ReadPkcs12(fileInfo.fileName(), baContent, legacy, content);
        else
            ReadPem(fileInfo.fileName(), baContent, content);
        for (std::size_t nCert = nFirstCert; nCert < content.certs.size(); ++nCert)
            content.certs[nCert].nFile = nFile;
    }
    folder.qslSkipped = content.qslSkipped;

    const X509StorePtr pStore = TrustStore();
    X509StackPtr pIntermediates(sk_X509_new_null());
    for (const LoadedCert& loaded : content.certs)
        sk_X509_push(pIntermediates.get(), loaded.pCert.get());

    QSet<QByteArray> seen;
    for (LoadedCert& loaded : content.certs) {
        X509* pCert = loaded.pCert.get();
        if (!HasUsage(pCert, policy))
            continue;
        const QByteArray baSha1 = Sha1Hex(pCert);
        if (baSha1.isEmpty() || seen.contains(baSha1))
            continue;
        EvpPkeyPtr pKey = MatchingKey(loaded, content.keys);
        if (!pKey)
            continue;

        const QString qsName = CommonName(pCert);
        if (qsName.isEmpty()) {
            folder.qslSkipped
                << QStringLiteral("certificate %1: no usable common name").arg(QString::fromLatin1(baSha1));
            continue;
        }

        seen.insert(baSha1);
        // Package signatures are RSA signatures.
        if (policy == IdentityPolicy::Basic && EVP_PKEY_get_base_id(pKey.get()) != EVP_PKEY_RSA) {
            folder.qslSkipped
                << QStringLiteral("\"%1\": its key is not an RSA key, which package signatures need").arg(qsName);
            continue;
        }
        const QString qsStatus = ChainStatus(pStore.get(), pCert, pIntermediates.get());
        const bool bInDate = ValidityStatus(pCert).isEmpty();
        // The identity holds a reference of its own: the folder's certificates are
        // freed when it has been read.
        X509_up_ref(pCert);
        folder.identities.push_back(SigningIdentity{qsName, baSha1, qsStatus, bInDate, X509Ptr(pCert), std::move(pKey),
                                                    FileChain(loaded, content.certs)});
    }
    return folder;
}
