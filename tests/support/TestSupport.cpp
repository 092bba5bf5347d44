#include "support/TestSupport.h"

#include "platform/ToolLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

Q_LOGGING_CATEGORY(lcTestSupport, "orvex.tests.support")

QStringList Malformed(const QString& qsPath, const QString& qsReason, bool* pbOk)
{
    qCWarning(lcTestSupport).noquote() << "Recorded arguments in" << qsPath << "are unusable:" << qsReason;
    if (pbOk)
        *pbOk = false;
    return QStringList();
}

} // namespace

QByteArray ReadAll(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& qsPath, const QByteArray& baContent)
{
    QFile file(qsPath);
    // QFile buffers, so without the flush a full disk would show only when the destructor closes
    // the file, too late to report.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(baContent) == baContent.size() &&
           file.flush();
}

QString TestHelperPath(const QString& qsName)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(qsName);
}

QStringList ReadRecordedArgs(const QString& qsPath, bool* pbOk)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly))
        return Malformed(qsPath, file.errorString(), pbOk);
    const QByteArray baRecord = file.readAll();

    QStringList qslArguments;
    int nPos = 0;
    while (nPos < baRecord.size()) {
        const int nNewline = baRecord.indexOf('\n', nPos);
        if (nNewline < 0)
            return Malformed(qsPath, QStringLiteral("length without newline at byte %1").arg(nPos), pbOk);
        const QByteArray baLength = baRecord.mid(nPos, nNewline - nPos);
        bool bNumber = false;
        const int nLength = baLength.toInt(&bNumber);
        // toInt also takes a sign, but record_args writes plain digits, so "+3" counts as damage.
        if (!bNumber || nLength < 0 || baLength.startsWith('+') || baLength.startsWith('-'))
            return Malformed(qsPath, QStringLiteral("bad length at byte %1").arg(nPos), pbOk);
        const int nStart = nNewline + 1;
        // The >= keeps room for the closing newline: in "1\na\n" nStart is 2 and 1 < 4 - 2, so the
        // next nPos is 4. Subtracting instead of adding keeps a huge length from overflowing.
        if (nLength >= baRecord.size() - nStart || baRecord.at(nStart + nLength) != '\n')
            return Malformed(qsPath, QStringLiteral("argument at byte %1 is cut short").arg(nStart), pbOk);
        qslArguments << QString::fromUtf8(baRecord.mid(nStart, nLength));
        nPos = nStart + nLength + 1;
    }

    if (pbOk)
        *pbOk = true;
    return qslArguments;
}

CommandResult RunBounded(const QString& qsProgram, const QStringList& qslArguments, CommandOptions options)
{
    options.nTimeoutMs = kCommandTimeoutMs;
    return RunCommand(qsProgram, qslArguments, options);
}

CommandResult RunCaptured(const QString& qsProgram, const QStringList& qslArguments)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    return RunBounded(qsProgram, qslArguments, options);
}

CommandResult RunCapturedWithin(const QString& qsProgram, const QStringList& qslArguments, int nMilliseconds,
                                const QProcessEnvironment& environment)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    options.environment = environment;
    options.nTimeoutMs = nMilliseconds;
    return RunCommand(qsProgram, qslArguments, options);
}

namespace {

// Mounts the file system, seeds it, runs the command and lists what is left beside the
// folder ("<folder>.entries", "<folder>.seed"); 125 when the file system cannot be made.
const char kSmallDiskScript[] = R"(dir=$1; size=$2; mode=$3; seed=$4; shift 4
mount -t tmpfs -o "size=${size}k,mode=0755" tmpfs "$dir" || exit 125
if [ -n "$seed" ]; then cp "$seed" "$dir/" || exit 125; fi
if [ "$mode" = ro ]; then mount -o remount,bind,ro "$dir" || exit 125; fi
"$@"
status=$?
ls -A "$dir" > "$dir.entries"
if [ -n "$seed" ]; then cat "$dir/${seed##*/}" > "$dir.seed"; fi
exit $status
)";

} // namespace

SmallDiskRun RunOnSmallDisk(const QString& qsFolder, int nKibibytes, bool bReadOnly, const QString& qsSeed,
                            const QStringList& qslCommand, const QProcessEnvironment& environment)
{
    SmallDiskRun run;
    const QString qsUnshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (qsUnshare.isEmpty()) {
        run.qsWhyNot = QStringLiteral("unshare (util-linux) is not installed");
        return run;
    }
    const CommandResult probe =
        RunCapturedWithin(qsUnshare, {QStringLiteral("-rm"), QStringLiteral("/bin/true")}, 20000);
    if (!probe.bSuccess) {
        run.qsWhyNot =
            QStringLiteral("no user namespace may be made here: %1").arg(QString::fromLocal8Bit(probe.baStdErr));
        return run;
    }
    QStringList qslArguments{QStringLiteral("-rm"),
                             QStringLiteral("/bin/sh"),
                             QStringLiteral("-c"),
                             QString::fromLatin1(kSmallDiskScript),
                             QStringLiteral("sh"),
                             qsFolder,
                             QString::number(nKibibytes),
                             bReadOnly ? QStringLiteral("ro") : QStringLiteral("rw"),
                             qsSeed};
    run.result = RunCapturedWithin(qsUnshare, qslArguments + qslCommand, 120000, environment);
    if (run.result.nExitCode == 125) {
        run.qsWhyNot = QStringLiteral("no tmpfs could be mounted: %1").arg(QString::fromLocal8Bit(run.result.baStdErr));
        return run;
    }
    run.bSetUp = true;
    run.qslEntries = QString::fromLocal8Bit(ReadAll(qsFolder + QStringLiteral(".entries")))
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.baSeed = ReadAll(qsFolder + QStringLiteral(".seed"));
    return run;
}

QString StandInPath(const QString& qsName)
{
    return StandInDirectory() + QLatin1Char('/') + qsName;
}

bool WaitUntil(const std::function<bool()>& bDone, int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!bDone()) {
        if (timer.hasExpired(nMilliseconds))
            return false;
        QTest::qWait(10);
    }
    return true;
}

QStringList ProcessesOfGroup(qint64 nGroup)
{
    QStringList qslFound;
    const QStringList qslPids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& qsPid : qslPids) {
        // "pid (command) state ppid pgrp ...": the command may hold spaces and parentheses.
        const QByteArray baStat = ReadAll(QStringLiteral("/proc/%1/stat").arg(qsPid));
        const int nEnd = baStat.lastIndexOf(')');
        const QList<QByteArray> fields = baStat.mid(nEnd + 2).split(' ');
        if (nEnd > 0 && fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == nGroup)
            qslFound << QString::fromLocal8Bit(baStat.left(nEnd + 1));
    }
    return qslFound;
}
