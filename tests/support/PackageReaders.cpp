#include "support/PackageReaders.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QStandardPaths>

namespace PackageReaders {

namespace {

QString Program(const QString& qsName)
{
    return qsName == QLatin1String("pkgutil") ? StandInPath(qsName) : QStandardPaths::findExecutable(qsName);
}

} // namespace

QStringList Names()
{
    return {QStringLiteral("pkgutil"), QStringLiteral("bsdtar"), QStringLiteral("7zz"), QStringLiteral("python3")};
}

QString Missing()
{
    QStringList qslMissing;
    for (const QString& qsName : Names())
        if (Program(qsName).isEmpty())
            qslMissing << qsName;
    return qslMissing.join(QStringLiteral(", "));
}

bool Expand(const QString& qsName, const QString& qsPackage, const QString& qsFolder, PackageFixture::Tree* pTree,
            QString* pqsError)
{
    QStringList qslArguments;
    if (qsName == QLatin1String("pkgutil"))
        qslArguments = QStringList{QStringLiteral("--expand"), qsPackage, qsFolder};
    else if (qsName == QLatin1String("python3"))
        qslArguments =
            QStringList{QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsPackage, QStringLiteral("--extract"), qsFolder};
    else if (!QDir().mkdir(qsFolder))
        return false;
    else if (qsName == QLatin1String("bsdtar"))
        qslArguments = QStringList{QStringLiteral("-xpf"), qsPackage, QStringLiteral("-C"), qsFolder};
    else
        // 7-Zip shows the table of contents as a file of its own; it is no entry.
        qslArguments = QStringList{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-x![TOC].xml"),
                                   QStringLiteral("-o") + qsFolder, qsPackage};
    const CommandResult result = RunCaptured(Program(qsName), qslArguments);
    bool bOk = result.bSuccess;
    if (bOk)
        *pTree = PackageFixture::ReadTree(qsFolder, &bOk);
    if (!bOk)
        *pqsError = QStringLiteral("%1 cannot expand %2: %3%4")
                        .arg(qsName, qsPackage, QString::fromUtf8(result.baStdOut), QString::fromUtf8(result.baStdErr));
    return bOk;
}

} // namespace PackageReaders
