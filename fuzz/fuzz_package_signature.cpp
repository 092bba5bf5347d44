// pkgutil --check-signature of a flat package: the xar reader with the signature
// elements and their certificates, every entry's checksums, the RSA and the CMS
// signature, the time-stamp token and the judging of the chain. The package's own last
// certificate is made the anchor, so that the trusted and expired paths are reached as
// well as the untrusted one. The engine's own reading of the token (for its reports)
// runs on the same input and must find the time of a token the check trusts.
#include "FuzzSupport.h"
#include "package/PackageSignature.h"
#include "platform/CTimestampToken.h"
#include "platform/CXarReader.h"
#include "signing/CPackageSignatureCheck.h"
#include "signing/IdentityStore.h"

#include <openssl/err.h>

namespace {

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
