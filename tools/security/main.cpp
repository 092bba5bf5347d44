// security: the part of the macOS security command that the tool uses, on
// OpenSSL, for systems without it.
//
//   security find-identity [-v] -p codesigning|basic
//   security find-certificate -a [-c NAME] -Z -p
//   security cms -S -N NAME|-Z SUBJECT-KEY-ID -i IN -o OUT
//   security cms -D -i IN [-o OUT]
//   security --version
//
// Identities are read from $XDG_DATA_HOME/orvex-customization-tool/identities/.

#include "SecurityCommands.h"
#include "StandInMessages.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Malformed command lines exit with 2, while the subcommands exit with 1 when the work itself
// fails, so a caller can tell the two apart.
constexpr int kUsageError = 2;

// Returns the exit status so that a parser can report and leave in one statement, "return
// Usage(...)". The text goes to standard error because standard output carries results, such as
// the content that cms -D decodes.
int Usage(const QString& qsReason)
{
    PrintStandInMessage(qsReason);
    std::fputs("usage: security find-identity [-v] -p codesigning|basic\n"
               "       security find-certificate -a [-c NAME] -Z -p\n"
               "       security cms -S -N NAME|-Z SUBJECT-KEY-ID -i IN -o OUT\n"
               "       security cms -D -i IN [-o OUT]\n"
               "       security --version\n",
               stderr);
    return kUsageError;
}

// Options may come in any order, and a repeated -p overrides the earlier one. For "-v -p basic",
// index 0 sets the flag, index 1 takes "basic" from index 2, and the loop ends. A trailing -p
// without a value fails the bounds test and is reported as unsupported.
int RunFindIdentity(const QStringList& arguments)
{
    bool bValidOnly = false;
    QString qsPolicy;
    for (int nIndex = 0; nIndex < arguments.size(); ++nIndex) {
        const QString& qsArgument = arguments.at(nIndex);
        if (qsArgument == QLatin1String("-v"))
            bValidOnly = true;
        else if (qsArgument == QLatin1String("-p") && nIndex + 1 < arguments.size())
            qsPolicy = arguments.at(++nIndex);
        else
            return Usage(QStringLiteral("find-identity: unsupported argument \"%1\"").arg(qsArgument));
    }
    // A missing -p leaves the policy empty, which matches neither name and ends in the usage error
    // below.
    if (qsPolicy == QLatin1String("codesigning"))
        return FindIdentities(bValidOnly, IdentityPolicy::CodeSigning);
    if (qsPolicy == QLatin1String("basic"))
        return FindIdentities(bValidOnly, IdentityPolicy::Basic);
    return Usage(QStringLiteral("find-identity supports only -p codesigning and -p basic"));
}

// The three flags are only checked, not passed on, because FindCertificates prints both hashes and
// the PEM text for each match.
int RunFindCertificate(const QStringList& arguments)
{
    bool bAll = false;
    bool bHashes = false;
    bool bPem = false;
    QString qsName;
    for (int nIndex = 0; nIndex < arguments.size(); ++nIndex) {
        const QString& qsArgument = arguments.at(nIndex);
        if (qsArgument == QLatin1String("-a"))
            bAll = true;
        else if (qsArgument == QLatin1String("-Z"))
            bHashes = true;
        else if (qsArgument == QLatin1String("-p"))
            bPem = true;
        else if (qsArgument == QLatin1String("-c") && nIndex + 1 < arguments.size())
            qsName = arguments.at(++nIndex);
        else
            return Usage(QStringLiteral("find-certificate: unsupported argument \"%1\"").arg(qsArgument));
    }
    if (!bAll || !bHashes || !bPem)
        return Usage(QStringLiteral("find-certificate supports only -a -Z -p, with or without -c NAME"));
    // Without -c the name is empty, and since every string contains the empty string, no
    // certificate is filtered out.
    return FindCertificates(qsName);
}

// Collects all options first and checks their combination afterwards, so -S or -D may also follow
// the options that depend on it.
int RunCms(const QStringList& arguments)
{
    bool bSign = false;
    bool bDecode = false;
    QString qsName;
    QString qsKeyId;
    QString qsIn;
    QString qsOut;
    for (int nIndex = 0; nIndex < arguments.size(); ++nIndex) {
        const QString& qsArgument = arguments.at(nIndex);
        // A value is taken as it stands, even with a leading dash: "-N -x" selects the signer
        // named "-x".
        const bool bHasValue = nIndex + 1 < arguments.size();
        if (qsArgument == QLatin1String("-S"))
            bSign = true;
        else if (qsArgument == QLatin1String("-D"))
            bDecode = true;
        else if (qsArgument == QLatin1String("-N") && bHasValue)
            qsName = arguments.at(++nIndex);
        else if (qsArgument == QLatin1String("-Z") && bHasValue)
            qsKeyId = arguments.at(++nIndex);
        else if (qsArgument == QLatin1String("-i") && bHasValue)
            qsIn = arguments.at(++nIndex);
        else if (qsArgument == QLatin1String("-o") && bHasValue)
            qsOut = arguments.at(++nIndex);
        else
            return Usage(QStringLiteral("cms: unsupported argument \"%1\"").arg(qsArgument));
    }
    // Equal flags mean that neither or both were given; one test refuses both cases.
    if (bSign == bDecode)
        return Usage(QStringLiteral("cms needs exactly one of -S and -D"));
    if (qsIn.isEmpty())
        return Usage(QStringLiteral("cms needs -i IN"));
    if (bDecode) {
        if (!qsName.isEmpty() || !qsKeyId.isEmpty())
            return Usage(QStringLiteral("cms -D takes no -N or -Z"));
        // An empty qsOut is valid here and sends the content to standard output; signing below
        // insists on a file.
        return DecodeMessage(qsIn, qsOut);
    }
    // The same equality trick as above: both empty means no signer was chosen, both filled means
    // two were.
    if (qsName.isEmpty() == qsKeyId.isEmpty() || qsOut.isEmpty())
        return Usage(QStringLiteral("cms -S needs one of -N NAME and -Z SUBJECT-KEY-ID, and -o OUT"));
    // Exactly one of the two is filled at this point, so an empty name implies a key identifier.
    return SignMessage(qsName.isEmpty() ? SignerChoice{SignerChoice::By::SubjectKeyId, qsKeyId}
                                        : SignerChoice{SignerChoice::By::Name, qsName},
                       qsIn, qsOut);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object decodes the arguments the way the tool's
    // process runner encoded them.
    QCoreApplication app(argc, argv);
    SetUpStandInMessages("security");
    QStringList arguments = QCoreApplication::arguments();
    // The first entry is the program name, not an argument.
    arguments.removeFirst();
    // The whole list is compared, so "--version" followed by anything else is treated as an
    // unsupported command.
    if (arguments == QStringList{QStringLiteral("--version")})
        return PrintStandInVersion();
    if (arguments.isEmpty())
        return Usage(QStringLiteral("no command given"));

    // Taking the command off the list leaves the parsers with options only, starting at index 0.
    const QString qsCommand = arguments.takeFirst();
    if (qsCommand == QLatin1String("find-identity"))
        return RunFindIdentity(arguments);
    if (qsCommand == QLatin1String("find-certificate"))
        return RunFindCertificate(arguments);
    if (qsCommand == QLatin1String("cms"))
        return RunCms(arguments);
    return Usage(QStringLiteral("unsupported command \"%1\"").arg(qsCommand));
}
