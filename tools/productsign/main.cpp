// productsign stand-in: the subset of the macOS command that the tool uses.
//   productsign --sign NAME [--timestamp=URL | --timestamp=none] IN OUT
//       writes OUT, the flat package IN signed by the identity NAME (its common name or
//       SHA-1); with --timestamp=URL the CMS signature gets a time stamp of the RFC 3161
//       authority at URL (http://), whose certificate must chain to a trusted one.
//   productsign --version            prints the version of the tool
// Identities are those find-identity -p basic lists, from
// $XDG_DATA_HOME/orvex-customization-tool/identities/. Options may come in any order
// before IN and OUT. A failure exits with the status of its kind (platform/ToolStatus.h):
// the input or the output is refused, or the work failed.
#include "StandInMessages.h"
#include "keychain/CSignedPackageWriter.h"
#include "keychain/CTimestampClient.h"
#include "keychain/HttpPost.h"
#include "keychain/IdentityStore.h"
#include "platform/ToolStatus.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    PrintStandInMessage(QStringLiteral(
        "usage: productsign --sign NAME [--timestamp=URL | --timestamp=none] IN OUT | productsign --version"));
    return 1;
}

struct Arguments
{
    QString qsName;
    QString qsTimestamp; // the authority's URL; empty for no time stamp
    QStringList qslFiles;
};

// False, with the reason printed, for arguments that are not productsign's.
bool Parse(const QStringList& qslArguments, Arguments* pArguments)
{
    bool bSign = false;
    bool bTimestamp = false;
    for (int i = 0; i < qslArguments.size(); ++i) {
        const QString& qsArgument = qslArguments.at(i);
        if (qsArgument == QLatin1String("--sign") && !bSign && i + 1 < qslArguments.size()) {
            bSign = true;
            pArguments->qsName = qslArguments.at(++i);
        } else if (qsArgument == QLatin1String("--timestamp") && !bTimestamp) {
            // Apple's tool then asks Apple's authority, whose root is not trusted here.
            PrintStandInMessage(QStringLiteral("error: --timestamp without a URL asks for the time-stamp authority "
                                               "of macOS, which this productsign does not know; give "
                                               "--timestamp=URL"));
            return false;
        } else if (qsArgument.startsWith(QLatin1String("--timestamp=")) && !bTimestamp) {
            bTimestamp = true;
            const QString qsValue = qsArgument.mid(12);
            pArguments->qsTimestamp = qsValue == QLatin1String("none") ? QString() : qsValue;
            QString qsReason;
            if (!pArguments->qsTimestamp.isEmpty() && !IsHttpPostUrl(pArguments->qsTimestamp, &qsReason)) {
                PrintStandInMessage(QStringLiteral("error: --timestamp: %1").arg(qsReason));
                return false;
            }
        } else if (qsArgument.startsWith(QLatin1String("--"))) {
            Usage();
            return false;
        } else {
            pArguments->qslFiles << qsArgument;
        }
    }
    if (!bSign || pArguments->qsName.isEmpty() || pArguments->qslFiles.size() != 2) {
        Usage();
        return false;
    }
    return true;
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
    Arguments arguments;
    if (!Parse(qslArguments, &arguments))
        return 1;
    const QString qsName = arguments.qsName;
    const QString qsIn = arguments.qslFiles.at(0);
    const QString qsOut = arguments.qslFiles.at(1);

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

    // The authority's certificate must chain to an anchor, as the identity's does.
    const X509StorePtr pStore = arguments.qsTimestamp.isEmpty() ? X509StorePtr() : TrustStore();
    if (!arguments.qsTimestamp.isEmpty() && !pStore) {
        PrintStandInMessage(QStringLiteral("error: cannot make a certificate store: %1").arg(TakeOpenSslErrors()));
        return 1;
    }
    CTimestampClient authority(arguments.qsTimestamp, pStore.get());
    CSignedPackageWriter::Stamper stamp;
    if (!arguments.qsTimestamp.isEmpty()) {
        std::printf("productsign: using timestamp authority for signature\n");
        stamp = [&authority](const QByteArray& baSignature, QByteArray* pbaToken, QString* pqsError) {
            if (authority.Stamp(baSignature, pbaToken))
                return true;
            *pqsError = authority.ErrorString();
            return false;
        };
    }

    std::printf("productsign: signing product with identity \"%s\" from %s\n", qUtf8Printable(pIdentity->qsName),
                qUtf8Printable(IdentitiesDirectory()));
    for (const X509Ptr& pLink : pIdentity->chain)
        std::printf("productsign: adding certificate \"%s\"\n", qUtf8Printable(CommonName(pLink.get())));
    CSignedPackageWriter signer;
    if (!signer.Sign(*pIdentity, qsIn, qsOut, stamp)) {
        PrintStandInMessage(QStringLiteral("error: Cannot sign %1: %2").arg(qsIn, signer.ErrorString()));
        return ToolExitStatus(signer.FailureKind());
    }
    std::printf("productsign: Wrote signed product archive to %s\n", qUtf8Printable(qsOut));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
