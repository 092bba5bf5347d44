// Stand-in for the macOS profiles command, the one form the tool runs:
//
//   profiles show -output stdout-xml -type configuration
//
// prints, as an XML property list in the form of the macOS listing, the configuration
// profiles "installed": the .mobileconfig files in
// $XDG_DATA_HOME/orvex-customization-tool/profiles/. profiles --version prints the version
// of the tool. Exits 0 on success; on a usage error or a failure to write it prints the reason to
// standard error and exits non-zero.

#include "InstalledProfiles.h"

#include "StandInMessages.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int Usage(const QString& qsReason)
{
    PrintStandInMessage(qsReason);
    PrintStandInMessage(
        QStringLiteral("usage: profiles show -output stdout-xml -type configuration | profiles --version"));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    SetUpStandInMessages("profiles");
    QStringList qslArguments;
    for (int i = 1; i < argc; ++i)
        qslArguments << QFile::decodeName(argv[i]);
    if (qslArguments == QStringList{QStringLiteral("--version")})
        return PrintStandInVersion();

    if (qslArguments.value(0) != QLatin1String("show"))
        return Usage(QStringLiteral("only the verb show is supported"));
    if (qslArguments.size() != 5)
        return Usage(QStringLiteral("show needs the options -output and -type"));
    // The two options may come in either order.
    QString qsOutput;
    QString qsType;
    for (int i = 1; i + 1 < qslArguments.size(); i += 2) {
        const QString& qsOption = qslArguments.at(i);
        if (qsOption == QLatin1String("-output") && qsOutput.isNull())
            qsOutput = qslArguments.at(i + 1);
        else if (qsOption == QLatin1String("-type") && qsType.isNull())
            qsType = qslArguments.at(i + 1);
        else
            return Usage(QStringLiteral("unexpected option %1").arg(qsOption));
    }
    if (qsOutput != QLatin1String("stdout-xml"))
        return Usage(QStringLiteral("only -output stdout-xml is supported"));
    if (qsType != QLatin1String("configuration"))
        return Usage(QStringLiteral("only -type configuration is supported"));

    QString qsError;
    const QByteArray baListing = InstalledProfilesListing(InstalledProfilesDirectory(), &qsError);
    if (baListing.isEmpty()) {
        PrintStandInMessage(QStringLiteral("cannot write the listing: %1").arg(qsError));
        return 1;
    }
    if (std::fwrite(baListing.constData(), 1, size_t(baListing.size()), stdout) != size_t(baListing.size()) ||
        std::fflush(stdout) != 0) {
        PrintStandInMessage(QStringLiteral("cannot write to standard output"));
        return 1;
    }
    return 0;
}
