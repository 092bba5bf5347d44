// installer stand-in: the subset of the macOS command that the tool uses.
//   installer -pkginfo -pkg PKG   prints the package's titles, one a line
//   installer --version           prints the version of the tool
// A package it cannot read is refused with the status of platform/ToolStatus.h.
#include "StandInMessages.h"
#include "formats/CPackageTitles.h"
#include "platform/ToolStatus.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    SetUpStandInMessages("installer");
    QStringList qslArguments;
    for (int i = 1; i < argc; ++i)
        qslArguments << QFile::decodeName(argv[i]);
    if (qslArguments == QStringList{QStringLiteral("--version")})
        return PrintStandInVersion();

    // The options may come in either order, as macOS accepts them.
    QString qsPackage;
    bool bPackageInfo = false;
    bool bUsage = false;
    for (int i = 0; i < qslArguments.size() && !bUsage; ++i) {
        if (qslArguments.at(i) == QLatin1String("-pkginfo") && !bPackageInfo)
            bPackageInfo = true;
        else if (qslArguments.at(i) == QLatin1String("-pkg") && qsPackage.isEmpty() && i + 1 < qslArguments.size())
            qsPackage = qslArguments.at(++i);
        else
            bUsage = true;
    }
    if (bUsage || !bPackageInfo || qsPackage.isEmpty()) {
        PrintStandInMessage(QStringLiteral("usage: installer -pkginfo -pkg PKG | installer --version"));
        return 1;
    }

    CPackageTitles titles;
    QStringList qslTitles;
    if (!titles.Read(qsPackage, &qslTitles)) {
        PrintStandInMessage(QStringLiteral("Cannot read the package information of %1").arg(qsPackage));
        return ToolExitStatus(titles.FailureKind());
    }
    for (const QString& qsTitle : qslTitles)
        std::printf("%s\n", qsTitle.toLocal8Bit().constData());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
