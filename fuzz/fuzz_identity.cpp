// The identity files of the security and productsign stand-ins: the input is put into
// the identities folder as a PKCS#12 file and as a PEM file, and the folder is read.
#include "FuzzSupport.h"
#include "keychain/IdentityStore.h"

#include <QDir>
#include <QFile>

namespace {

QString IdentitiesFolder()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(FuzzWorkDir()));
    const QString qsFolder = IdentitiesDirectory();
    if (!QDir().mkpath(qsFolder))
        FuzzCheckFailed(QStringLiteral("cannot make the identities folder %1").arg(qsFolder));
    return qsFolder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const QString qsFolder = IdentitiesFolder();
    const QByteArray baInput = InputBytes(pData, nSize);
    WriteInputFile(qsFolder + QStringLiteral("/identity.p12"), baInput);
    WriteInputFile(qsFolder + QStringLiteral("/identity.pem"), baInput);

    // Both listings: code signing for profiles, basic for packages (which also links
    // each identity to the chain its file carries).
    for (const IdentityPolicy policy : {IdentityPolicy::CodeSigning, IdentityPolicy::Basic}) {
        for (const SigningIdentity& identity : LoadIdentities(policy).identities) {
            if (identity.qsName.isEmpty() || identity.baSha1Hex.size() != 40 || !identity.pCert || !identity.pKey)
                FuzzCheckFailed(QStringLiteral("an identity lacks its name, digest, certificate or key"));
            for (const X509Ptr& pLink : identity.chain) {
                if (!pLink || pLink.get() == identity.pCert.get())
                    FuzzCheckFailed(QStringLiteral("an identity's chain holds no certificate or its signer"));
            }
        }
    }
    return 0;
}
