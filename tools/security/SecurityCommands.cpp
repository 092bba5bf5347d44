#include "SecurityCommands.h"

#include "StandInMessages.h"
#include "keychain/IdentityStore.h"
#include "platform/CInputFile.h"
#include "platform/FileOperations.h"
#include "signing/CSignIdentities.h"

#include <QSet>

#include <openssl/cms.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace {

// Profiles are small; the limit keeps a wrong or hostile input from
// exhausting memory.
constexpr qint64 kMaxMessageBytes = qint64(64) * 1024 * 1024;

int Fail(const QString& qsReason)
{
    PrintStandInMessage(qsReason);
    return 1;
}

BioPtr MemoryBio(const QByteArray& baContent)
{
    return BioPtr(BIO_new_mem_buf(baContent.constData(), baContent.size()));
}

QByteArray TakeMemoryBio(BIO* pBio)
{
    char* pData = nullptr;
    const long nLength = BIO_get_mem_data(pBio, &pData);
    return QByteArray(pData, static_cast<int>(nLength));
}

// Reads a file named on the command line; it may be a link, but never a fifo or
// a device, which could block the read.
bool ReadMessageFile(const QString& qsPath, QByteArray& baContent, QString& qsError)
{
    return ReadInputFile(qsPath, CInputFile::Links::Follow, kMaxMessageBytes, &baContent, &qsError);
}

// Lists identities as macOS does: "  1) <SHA-1> "<name>"", the status after the
// name when there is one; returns how many were listed.
int PrintIdentities(const std::vector<const SigningIdentity*>& identities)
{
    int nIndex = 0;
    for (const SigningIdentity* pIdentity : identities) {
        const QString qsStatus =
            pIdentity->qsStatus.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(pIdentity->qsStatus);
        std::printf("  %d) %s \"%s\"%s\n", ++nIndex, pIdentity->baSha1Hex.constData(),
                    qUtf8Printable(pIdentity->qsName), qUtf8Printable(qsStatus));
    }
    return nIndex;
}

// The certificate's subject key identifier in upper-case hex; empty when it has none.
QByteArray SubjectKeyIdHex(X509* pCert)
{
    const ASN1_OCTET_STRING* pKeyId = X509_get0_subject_key_id(pCert);
    if (!pKeyId)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(pKeyId)), ASN1_STRING_length(pKeyId))
        .toHex()
        .toUpper();
}

// SHA-256 of the certificate, upper-case hex.
QByteArray Sha256Hex(X509* pCert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!X509_digest(pCert, EVP_sha256(), digest, &nLength))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), int(nLength)).toHex().toUpper();
}

} // namespace

int FindIdentities(bool bValidOnly, IdentityPolicy policy)
{
    const IdentityFolder folder = LoadIdentities(policy);
    QStringList qslSkipped = folder.qslSkipped;
    std::vector<const SigningIdentity*> all;
    std::vector<const SigningIdentity*> valid;
    for (const SigningIdentity& identity : folder.identities) {
        all.push_back(&identity);
        // Like macOS, -v keeps expired identities, with their status, but not untrusted ones.
        if (identity.qsStatus != kStatusNotTrusted)
            valid.push_back(&identity);
        else if (bValidOnly)
            qslSkipped << QStringLiteral("\"%1\": certificate not trusted").arg(identity.qsName);
    }
    for (const QString& qsSkipped : qAsConst(qslSkipped))
        std::fprintf(stderr, "%s%s\n", qUtf8Printable(kSkippedIdentityNote), qUtf8Printable(qsSkipped));
    if (bValidOnly && valid.size() < all.size())
        PrintStandInMessage(QStringLiteral("an identity is trusted when its certificate chains to one of %1/trusted/ "
                                           "or of the system's certificate store")
                                .arg(IdentitiesDirectory()));

    if (bValidOnly) {
        std::printf("     %d valid identities found\n", PrintIdentities(valid));
    } else {
        std::printf("\nPolicy: %s\n  Matching identities\n",
                    policy == IdentityPolicy::CodeSigning ? "Code Signing" : "X.509 Basic");
        std::printf("     %d identities found\n\n", PrintIdentities(all));
        std::printf("  Valid identities only\n");
        std::printf("     %d valid identities found\n", PrintIdentities(valid));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int FindCertificates(const QString& qsName)
{
    QSet<QByteArray> printed;
    for (const IdentityPolicy policy : {IdentityPolicy::CodeSigning, IdentityPolicy::Basic}) {
        const IdentityFolder folder = LoadIdentities(policy);
        for (const SigningIdentity& identity : folder.identities) {
            if (!identity.qsName.contains(qsName) || printed.contains(identity.baSha1Hex))
                continue;
            printed.insert(identity.baSha1Hex);
            BioPtr pPem(BIO_new(BIO_s_mem()));
            if (!PEM_write_bio_X509(pPem.get(), identity.pCert.get()))
                return Fail(QStringLiteral("cannot encode the certificate of \"%1\": %2")
                                .arg(identity.qsName, TakeOpenSslErrors()));
            std::printf("SHA-256 hash: %s\nSHA-1 hash: %s\n%s", Sha256Hex(identity.pCert.get()).constData(),
                        identity.baSha1Hex.constData(), TakeMemoryBio(pPem.get()).constData());
        }
    }
    // Like macOS, finding nothing is a failure.
    if (printed.isEmpty())
        return Fail(QStringLiteral("The specified item could not be found in the keychain."));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int SignMessage(const SignerChoice& signer, const QString& qsIn, const QString& qsOut)
{
    // The whole input is read before the output is touched, so IN and OUT may
    // name the same file.
    QByteArray baContent;
    QString qsError;
    if (!ReadMessageFile(qsIn, baContent, qsError))
        return Fail(qsError);

    const IdentityFolder folder = LoadIdentities(IdentityPolicy::CodeSigning);
    const SigningIdentity* pIdentity = nullptr;
    int nMatches = 0;
    const bool bByName = signer.by == SignerChoice::By::Name;
    for (const SigningIdentity& identity : folder.identities) {
        const bool bChosen =
            bByName
                ? identity.qsName == signer.qsValue
                : SubjectKeyIdHex(identity.pCert.get()).compare(signer.qsValue.toLatin1(), Qt::CaseInsensitive) == 0;
        if (identity.bInDate && bChosen) {
            pIdentity = &identity;
            ++nMatches;
        }
    }
    const QString qsChoice = bByName ? QStringLiteral("named \"%1\"").arg(signer.qsValue)
                                     : QStringLiteral("with the subject key identifier %1").arg(signer.qsValue);
    if (nMatches == 0)
        return Fail(QStringLiteral("no valid code-signing identity %1 was found").arg(qsChoice));
    if (nMatches > 1)
        return Fail(
            QStringLiteral("%1 valid code-signing identities are %2; remove all but one").arg(nMatches).arg(qsChoice));

    // CMS_BINARY keeps the content byte for byte; without it OpenSSL would
    // turn line ends into CR LF as for a text message. The identity's chain goes
    // with the signer certificate, so a receiver can link it to its anchor.
    X509StackPtr pChain(sk_X509_new_null());
    for (const X509Ptr& pLink : pIdentity->chain)
        sk_X509_push(pChain.get(), pLink.get());
    BioPtr pIn = MemoryBio(baContent);
    CmsPtr pCms(CMS_sign(pIdentity->pCert.get(), pIdentity->pKey.get(), pChain.get(), pIn.get(), CMS_BINARY));
    if (!pCms)
        return Fail(QStringLiteral("cannot sign %1: %2").arg(qsIn, TakeOpenSslErrors()));

    BioPtr pOut(BIO_new(BIO_s_mem()));
    if (!i2d_CMS_bio(pOut.get(), pCms.get()))
        return Fail(QStringLiteral("cannot encode the signed message: %1").arg(TakeOpenSslErrors()));

    if (WriteFileAtomically(qsOut, TakeMemoryBio(pOut.get()), &qsError) != WriteResult::Written)
        return Fail(qsError);
    return 0;
}

int DecodeMessage(const QString& qsIn, const QString& qsOut)
{
    QByteArray baMessage;
    QString qsError;
    if (!ReadMessageFile(qsIn, baMessage, qsError))
        return Fail(qsError);

    BioPtr pIn = MemoryBio(baMessage);
    CmsPtr pCms(d2i_CMS_bio(pIn.get(), nullptr));
    if (!pCms)
        return Fail(QStringLiteral("%1 is not a CMS message: %2").arg(qsIn, TakeOpenSslErrors()));
    if (OBJ_obj2nid(CMS_get0_type(pCms.get())) != NID_pkcs7_signed)
        return Fail(QStringLiteral("%1 is a CMS message but not signed data").arg(qsIn));

    // No trust store: the signature is checked against the signer
    // certificate the message carries, not the certificate's chain.
    BioPtr pContent(BIO_new(BIO_s_mem()));
    if (CMS_verify(pCms.get(), nullptr, nullptr, nullptr, pContent.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return Fail(QStringLiteral("the signature of %1 does not verify: %2").arg(qsIn, TakeOpenSslErrors()));

    const QByteArray baContent = TakeMemoryBio(pContent.get());
    if (!qsOut.isEmpty()) {
        if (WriteFileAtomically(qsOut, baContent, &qsError) != WriteResult::Written)
            return Fail(qsError);
        return 0;
    }
    if (std::fwrite(baContent.constData(), 1, baContent.size(), stdout) != static_cast<size_t>(baContent.size()) ||
        std::fflush(stdout) != 0)
        return Fail(QStringLiteral("cannot write the content to standard output"));
    return 0;
}
