// productsign stand-in: the subset of the macOS command that the tool uses.
//   productsign --sign NAME IN OUT   writes OUT, the flat package IN signed by the
//                                    identity NAME (its common name or SHA-1)
//   productsign --version            prints the version of the tool
// Identities are those find-identity -p basic lists, from
// $XDG_DATA_HOME/orvex-customization-tool/identities/. A failure exits with the status of
// its kind (platform/ToolStatus.h): the input or the output is refused, or the work failed.
#include "StandInMessages.h"
#include "platform/ToolStatus.h"
#include "signing/CSignedPackageWriter.h"
#include "signing/IdentityStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    PrintStandInMessage(QStringLiteral("usage: productsign --sign NAME IN OUT | productsign --version"));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The application object decodes the arguments the way the tool's process runner
    // encoded them.
    QCoreApplication app(argc, argv);
    SetUpStandInMessages("productsign");
    QStringList qslArguments = QCoreApplication::arguments();
    qslArguments.removeFirst();
    if (qslArguments == QStringList{QStringLiteral("--version")})
        return PrintStandInVersion();
    if (qslArguments.size() != 4 || qslArguments.at(0) != QLatin1String("--sign") || qslArguments.at(1).isEmpty())
        return Usage();
    const QString qsName = qslArguments.at(1);
    const QString qsIn = qslArguments.at(2);
    const QString qsOut = qslArguments.at(3);

    // Like Apple's tool, an identity may be named by its common name or its SHA-1.
    const IdentityFolder folder = LoadIdentities(IdentityPolicy::Basic);
    const SigningIdentity* pIdentity = nullptr;
    int nMatches = 0;
    for (const SigningIdentity& identity : folder.identities) {
        const bool bNamed = identity.qsName == qsName ||
                            QString::fromLatin1(identity.baSha1Hex).compare(qsName, Qt::CaseInsensitive) == 0;
        if (bNamed && identity.bInDate) {
            pIdentity = &identity;
            ++nMatches;
        }
    }
    if (nMatches == 0) {
        PrintStandInMessage(QStringLiteral("error: Could not find an identity named \"%1\" that can sign packages "
                                           "(in date, with an RSA key, in %2)")
                                .arg(qsName, IdentitiesDirectory()));
        return 1;
    }
    if (nMatches > 1) {
        PrintStandInMessage(
            QStringLiteral("error: %1 identities are named \"%2\"; name one by its SHA-1").arg(nMatches).arg(qsName));
        return 1;
    }

    std::printf("productsign: signing product with identity \"%s\" from %s\n", qUtf8Printable(pIdentity->qsName),
                qUtf8Printable(IdentitiesDirectory()));
    for (const X509Ptr& pLink : pIdentity->chain)
        std::printf("productsign: adding certificate \"%s\"\n", qUtf8Printable(CommonName(pLink.get())));
    CSignedPackageWriter signer;
    if (!signer.Sign(*pIdentity, qsIn, qsOut)) {
        PrintStandInMessage(QStringLiteral("error: Cannot sign %1: %2").arg(qsIn, signer.ErrorString()));
        return ToolExitStatus(signer.FailureKind());
    }
    std::printf("productsign: Wrote signed product archive to %s\n", qUtf8Printable(qsOut));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
