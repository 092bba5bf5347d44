// The identity files of the security stand-in: the input is put into the identities
// folder as a PKCS#12 file and as a PEM file, and the folder is read.
#include "FuzzSupport.h"
#include "security/IdentityStore.h"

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

    for (const SigningIdentity& identity : LoadIdentities().identities) {
        if (identity.qsName.isEmpty() || identity.baSha1Hex.size() != 40 || !identity.pCert || !identity.pKey)
            FuzzCheckFailed(QStringLiteral("an identity lacks its name, digest, certificate or key"));
    }
    return 0;
}
