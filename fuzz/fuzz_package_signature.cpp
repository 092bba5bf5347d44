// pkgutil --check-signature of a flat package: the xar reader with the signature
// elements and their certificates, every entry's checksums, the RSA and the CMS
// signature, the time-stamp token and the judging of the chain. The package's own last
// certificate is made the anchor, so that the trusted and expired paths are reached as
// well as the untrusted one. Mutations keep the table of contents packed and
// checksummed (CXarMutator); half of those are signed again, as productsign signs, with
// a key of this process, so that they verify. The engine's own reading of the token (for
// its reports) runs on the same input and must find the time of a token the check trusts.
#include "FuzzSupport.h"
#include "XarMutator.h"
#include "formats/CXarReader.h"
#include "keychain/CPackageSignatureCheck.h"
#include "keychain/CSignedPackageWriter.h"
#include "keychain/IdentityStore.h"
#include "package/PackageSignature.h"
#include "signing/CTimestampToken.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/rsa.h>

namespace {

// An RSA identity with a self-signed certificate, made once per process.
const SigningIdentity& ResigningIdentity()
{
    static const SigningIdentity s_identity = []() {
        EvpPkeyPtr pKey(EVP_RSA_gen(2048));
        X509Ptr pCert(X509_new());
        if (!pKey || !pCert)
            FuzzCheckFailed(QStringLiteral("cannot make the re-signing key"));
        X509_set_version(pCert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(pCert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(pCert.get()), -24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(pCert.get()), 3650L * 24 * 3600);
        X509_NAME* pName = X509_get_subject_name(pCert.get());
        X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Orvex Fuzz Re-signer"), -1, -1, 0);
        X509_set_issuer_name(pCert.get(), pName);
        X509_set_pubkey(pCert.get(), pKey.get());
        if (X509_sign(pCert.get(), pKey.get(), EVP_sha256()) <= 0)
            FuzzCheckFailed(QStringLiteral("cannot make the re-signing certificate"));
        ERR_clear_error();
        return SigningIdentity{QStringLiteral("Orvex Fuzz Re-signer"),
                               Sha1Hex(pCert.get()),
                               QString(),
                               true,
                               std::move(pCert),
                               std::move(pKey),
                               {}};
    }();
    return s_identity;
}

// The package signed as productsign signs it; as it is when it cannot be (its table of
// contents is refused by the reader, so the check stops there anyway).
QByteArray SignedAgain(const QByteArray& baPackage, std::minstd_rand& random)
{
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
        return baPackage;
    static const QString qsIn = FuzzWorkDir() + QStringLiteral("/resign-in.pkg");
    static const QString qsOut = FuzzWorkDir() + QStringLiteral("/resign-out.pkg");
    WriteInputFile(qsIn, baPackage);
    CSignedPackageWriter writer;
    if (!writer.Sign(ResigningIdentity(), qsIn, qsOut))
        return baPackage;
    QFile signedFile(qsOut);
    return signedFile.open(QIODevice::ReadOnly) ? signedFile.readAll() : baPackage;
}

X509StorePtr AnchoredStore(const QString& qsPackage)
{
    X509StorePtr pStore = EmptyTrustStore();
    if (!pStore)
        FuzzCheckFailed(QStringLiteral("cannot make a certificate store"));
    CXarReader reader;
    if (!reader.Open(qsPackage) || reader.Signatures().isEmpty() || reader.Signatures().first().certificates.isEmpty())
        return pStore;
    const QByteArray baAnchor = reader.Signatures().first().certificates.last();
    const auto* pCursor = reinterpret_cast<const unsigned char*>(baAnchor.constData());
    X509Ptr pAnchor(d2i_X509(nullptr, &pCursor, baAnchor.size()));
    if (pAnchor)
        X509_STORE_add_cert(pStore.get(), pAnchor.get());
    ERR_clear_error();
    return pStore;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* pData, std::size_t nSize, std::size_t nMaxSize,
                                               unsigned int nSeed)
{
    static CXarMutator mutator(SignedAgain);
    return mutator.Mutate(pData, nSize, nMaxSize, nSeed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const QString qsPackage = FuzzWorkDir() + QStringLiteral("/input.pkg");
    WriteInputFile(qsPackage, InputBytes(pData, nSize));

    const X509StorePtr pStore = AnchoredStore(qsPackage);
    CPackageSignatureCheck check;
    check.Check(qsPackage, pStore.get());
    const CPackageSignatureCheck::Status status = check.GetStatus();
    const bool bVerifies = status == CPackageSignatureCheck::Status::Trusted ||
                           status == CPackageSignatureCheck::Status::Untrusted ||
                           status == CPackageSignatureCheck::Status::Expired;
    if (bVerifies == check.Chain().empty())
        FuzzCheckFailed(QStringLiteral("a chain is listed for exactly the signatures that verify"));
    for (const X509Ptr& pCert : check.Chain()) {
        if (!pCert)
            FuzzCheckFailed(QStringLiteral("the chain holds no certificate"));
    }

    PackageSignature signature;
    signature.ReadToken(qsPackage);
    if (check.Timestamp().isValid() && signature.qsTokenTime != CTimestampToken::TimeText(check.Timestamp()))
        FuzzCheckFailed(QStringLiteral("the engine reads the time of the token the check trusts"));
    return 0;
}
