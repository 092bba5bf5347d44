// pkgutil stand-in: the subset of the macOS command that the tool uses.
//   pkgutil --expand PKG DIR    reads the flat package PKG into the new folder DIR
//   pkgutil --flatten DIR PKG   writes the folder DIR as the flat package PKG
//   pkgutil --check-signature PKG   prints what the signature of PKG says
//   pkgutil --version           prints the version of the tool
// A failure prints its reason first, one line on standard error, and exits with the
// status of its kind (platform/ToolStatus.h): the input is refused, or the work failed.
#include "StandInMessages.h"
#include "pkgutil/CPackageExpander.h"
#include "pkgutil/CPackageFlattener.h"
#include "pkgutil/CheckSignature.h"
#include "platform/ToolStatus.h"

#include <QFile>
#include <QStringList>

int main(int argc, char* argv[])
{
    SetUpStandInMessages("pkgutil");
    QStringList qslArguments;
    for (int i = 1; i < argc; ++i)
        qslArguments << QFile::decodeName(argv[i]);
    if (qslArguments == QStringList{QStringLiteral("--version")})
        return PrintStandInVersion();

    if (qslArguments.size() == 3 && qslArguments.at(0) == QLatin1String("--expand")) {
        CPackageExpander expander;
        if (expander.Expand(qslArguments.at(1), qslArguments.at(2)))
            return 0;
        PrintStandInMessage(QStringLiteral("Cannot expand %1").arg(qslArguments.at(1)));
        return ToolExitStatus(expander.FailureKind());
    }
    if (qslArguments.size() == 3 && qslArguments.at(0) == QLatin1String("--flatten")) {
        CPackageFlattener flattener;
        if (flattener.Flatten(qslArguments.at(1), qslArguments.at(2)))
            return 0;
        PrintStandInMessage(QStringLiteral("Cannot flatten %1").arg(qslArguments.at(1)));
        return ToolExitStatus(flattener.FailureKind());
    }
    if (qslArguments.size() == 2 && qslArguments.at(0) == QLatin1String("--check-signature"))
        return CheckSignature(qslArguments.at(1));
    PrintStandInMessage(
        QStringLiteral("usage: pkgutil --expand PKG DIR | pkgutil --flatten DIR PKG | pkgutil --check-signature PKG | "
                       "pkgutil --version"));
    return 1;
}
