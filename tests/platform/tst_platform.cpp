/*
 * Checks helpers that run child programs, find tools and resource folders, make a private
 * temporary folder, name the host, and read, copy, replace and remove files. The tests work on the
 * real system: entries are made in a temporary folder, the helper is called, then both its answer
 * and what is left on disk are compared. Child programs are mostly one recording helper, steered
 * by environment variables, which writes down what it received. Environment, umask, standard
 * descriptors and the request to stop belong to the whole process, so a test that changes one puts
 * it back before the next test runs. Small guards and file helpers come first, then the test
 * class, whose table functions supply the rows for the tests of the same name.
 */
#include "platform/CConfinedDir.h"
#include "platform/CDigest.h"
#include "platform/CInputFile.h"
#include "platform/COutputFile.h"
#include "platform/CPipelinedCopy.h"
#include "platform/CScopedFd.h"
#include "platform/CommandRunner.h"
#include "platform/FileOperations.h"
#include "platform/HostName.h"
#include "platform/Interruption.h"
#include "platform/PrivateTempDir.h"
#include "platform/ResourceFolders.h"
#include "platform/ToolLocations.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Points a standard file descriptor at a file for one scope.
class ScopedRedirect
{
public:
    // The duplicate is taken in the initializer list, before the body points nFd elsewhere; it is
    // the way back to the old destination.
    ScopedRedirect(int nFd, const QString& qsFile)
        : m_nFd(nFd)
        , m_nSaved(::dup(nFd))
    {
        // Text still buffered in stdio belongs to the old destination, so it goes out before the
        // descriptor changes.
        std::fflush(nullptr);
        const int nFile = ::open(QFile::encodeName(qsFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The && order matters: without a saved duplicate or an open file, dup2 is not reached and
        // nFd keeps its old destination.
        m_bOk = m_nSaved >= 0 && nFile >= 0 && ::dup2(nFile, nFd) >= 0;
        // After dup2 the standard descriptor refers to the same open file, so this extra
        // descriptor is no longer needed.
        if (nFile >= 0)
            ::close(nFile);
    }
    ~ScopedRedirect()
    {
        // What was printed inside the scope must reach the file before the descriptor points back.
        std::fflush(nullptr);
        // A negative value means that the duplicate failed; then nothing was redirected and there
        // is nothing to restore.
        if (m_nSaved >= 0) {
            ::dup2(m_nSaved, m_nFd);
            ::close(m_nSaved);
        }
    }
    // Check this before relying on the file: when it is false, output still goes to the old
    // destination.
    bool IsOk() const { return m_bOk; }
    // A copy would restore the descriptor and close the saved one a second time.
    ScopedRedirect(const ScopedRedirect&) = delete;
    ScopedRedirect& operator=(const ScopedRedirect&) = delete;

private:
    int m_nFd;
    // Owned by this object and closed in the destructor; -1 if dup failed.
    int m_nSaved;
    bool m_bOk = false;
};

class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const QString& qsDir)
        : m_qsOld(QDir::currentPath())
    {
        m_bOk = QDir::setCurrent(qsDir);
    }
    ~ScopedCurrentDir() { QDir::setCurrent(m_qsOld); }
    bool IsOk() const { return m_bOk; }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QString m_qsOld;
    bool m_bOk = false;
};

// The recording helper. As the tests use it, it prints "out:" and "err:" lines with its argument
// on the two streams, and the ORVEX_RECORD_ variables tell it where to write its arguments and
// working directory, which code to exit with, and whether to crash.
QString RecordArgs()
{
    return TestHelperPath(QStringLiteral("record_args"));
}

// Options for a run whose arguments are read back afterwards with ReadRecordedArgs from the same
// file.
CommandOptions RecordingOptions(const QString& qsRecordFile)
{
    CommandOptions options;
    // A filled environment replaces the inherited one instead of adding to it, so the system's
    // variables are copied first and the record file is added to them.
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert(QStringLiteral("ORVEX_RECORD_FILE"), qsRecordFile);
    return options;
}

struct ToolEntry
{
    Tool tool;
    const char* pszVariable;
    const char* pszStandIn;
};

// Both initTestCase and the toolPaths tests walk this table, so a new entry gets its variable
// cleared and a test row of its own. Tool::Shell is not in it, because its path is compared with a
// fixed one.
const ToolEntry g_aTools[] = {
    {Tool::Pkgutil, "ORVEX_TOOL_PKGUTIL", "pkgutil"},
    {Tool::Installer, "ORVEX_TOOL_INSTALLER", "installer"},
    {Tool::Profiles, "ORVEX_TOOL_PROFILES", "profiles"},
    {Tool::Security, "ORVEX_TOOL_SECURITY", "security"},
    {Tool::Productsign, "ORVEX_TOOL_PRODUCTSIGN", "productsign"},
};

// The folder name that PrivateTempDir is expected to use. The real user id is part of it, so two
// users of one temporary folder get different names.
QString PrivateDirName()
{
    return QStringLiteral("orvex-customization-") + QString::number(::getuid());
}

// Type and permission bits of the entry itself; a link is reported as a link, not as its target.
// The result is 0 if lstat fails. An existing entry has type bits set, so 0 also works as "nothing
// there" when modes before and after a call are compared.
mode_t LstatMode(const QString& qsPath)
{
    struct stat st;
    if (::lstat(QFile::encodeName(qsPath).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// Bytes that differ from block to block, so a copy from a wrong offset shows.
QByteArray PatternBytes(int nSize)
{
    QByteArray baData(nSize, '\0');
    // The product wraps at 32 bits and the cast keeps the low eight bits after the shift. Index 0
    // gives 0; index 1 gives 2654435761 >> 13 = 324027, whose low byte is 187; index 2 wraps to
    // 1013904226 and gives 119. The same size always gives the same bytes, so tests can compare
    // against them.
    for (int i = 0; i < nSize; ++i)
        baData[i] = char((quint32(i) * 2654435761u) >> 13);
    return baData;
}

// Stands in for copy_file_range: the real one for nRealCalls calls, then nErrno (0: no
// progress, the answer of some file systems that cannot copy). Counts its calls.
CPipelinedCopy::KernelCopy RefusingKernelCopy(int nRealCalls, int nErrno, int* pnCalls)
{
    // Captured by value, but pnCalls is a pointer: the caller's counter has to live as long as the
    // copy object that holds this function.
    return [=](int nSourceFd, off_t* pnSourceOffset, int nTargetFd, off_t* pnTargetOffset, std::size_t nLength) {
        // The counter goes up for refused calls too. With nRealCalls 1, the first call copies, the
        // second is refused, and the counter stands at 2.
        if ((*pnCalls)++ < nRealCalls)
            return ::copy_file_range(nSourceFd, pnSourceOffset, nTargetFd, pnTargetOffset, nLength, 0);
        // Set last, right before the return, because the caller reads errno to learn why the call
        // gave -1.
        errno = nErrno;
        return nErrno == 0 ? ssize_t(0) : ssize_t(-1);
    };
}

// The mode 0600 matters only when nFlags holds O_CREAT. A failed open is not reported here; the
// caller checks IsValid() before using the descriptor.
CScopedFd OpenFile(const QString& qsPath, int nFlags)
{
    return CScopedFd(::open(QFile::encodeName(qsPath).constData(), nFlags | O_CLOEXEC, 0600));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase once before the
// others. A slot ending in _data is not a test: it fills the table for the test of the same name,
// which then runs once per row and takes its values with QFETCH by column name.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void removeTreeNeverFollowsLinks();
    void confinedEdits_data();
    void confinedEdits();
    void writeFileAtomicallyKeepsOldFileOnFailure();
    void replaceFileFlushesFolderAfterRename();
    void outputFileReplacesRegularFile();
    void outputTargetRefused_data();
    void outputTargetRefused();
    void pipelinedCopy_data();
    void pipelinedCopy();
    void pipelinedCopyFailures_data();
    void pipelinedCopyFailures();
    void inputFile_data();
    void inputFile();

    void argumentsArriveUnchanged_data();
    void argumentsArriveUnchanged();
    void exitStatus_data();
    void exitStatus();
    void startFailures_data();
    void startFailures();
    void captureKeepsStreamsApart();
    void requestToStopEndsTheRun();
    void passThroughForwardsStreams();
    void explicitEnvironmentReplacesInherited();
    void emptyEnvironmentIsInherited();
    void workingDirectory_data();
    void workingDirectory();
    void timeLimitKillsProgram();

    void toolPaths_data();
    void toolPaths();
    void childSearchPath_data();
    void childSearchPath();

    void privateTempDirIsThisRunsOwn();
    void privateTempDirCreated();
    void privateTempDirRefused_data();
    void privateTempDirRefused();

    void localHostName_data();
    void localHostName();
    void localHostNameOfThisMachine();

    void resourceFolders_data();
    void resourceFolders();
};

// Runs first; if it fails, Qt Test does not run the test functions, so a helper that was not built
// shows up as one clear failure.
void TestPlatform::initTestCase()
{
    QVERIFY2(QFileInfo(RecordArgs()).isExecutable(), qPrintable(RecordArgs()));
    // A path override left in the caller's shell would make the default paths in toolPaths look
    // wrong.
    for (const ToolEntry& entry : g_aTools)
        qunsetenv(entry.pszVariable);
    // Many tests hand the system environment on to the helper, so a leftover exit code or crash
    // request would change their results.
    for (const char* pszName :
         {"ORVEX_RECORD_FILE", "ORVEX_RECORD_CWD_FILE", "ORVEX_RECORD_EXIT", "ORVEX_RECORD_CRASH"})
        qunsetenv(pszName);
}

// Each row holds characters that a command line put together as text, or a shell, would split,
// drop or expand. The list given is also the list expected back.
void TestPlatform::argumentsArriveUnchanged_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("none") << QStringList();
    QTest::newRow("spaces") << QStringList{"two words", " leading", "trailing ", "   "};
    QTest::newRow("double quotes") << QStringList{"say \"hi\"", "\"", "\"\""};
    QTest::newRow("single quotes") << QStringList{"it's", "'", "'quoted'"};
    QTest::newRow("newlines") << QStringList{"line1\nline2", "\n", "cr\r\nlf", "tab\there"};
    QTest::newRow("leading dash") << QStringList{"-rf", "--expand", "-", "--"};
    // One empty argument is not the same as no arguments: the helper must record a list of length
    // 1 here and of length 0 in the row "none".
    QTest::newRow("empty alone") << QStringList{""};
    QTest::newRow("empty between") << QStringList{"a", "", "b", ""};
    QTest::newRow("backslashes") << QStringList{"C:\\dir\\", "\\\\", "\\\"", "a\\ b"};
    QTest::newRow("shell metacharacters")
        << QStringList{"$HOME", ";rm -rf /", "`id`", "$(id)", "a|b", "a && b", ">out", "<in", "*", "~", "#x", "%PATH%"};
    // Arguments reach a program as bytes, so these rows are encoded on the way out and decoded
    // when read back. The emoji takes two UTF-16 units in a QString and must survive as a pair.
    QTest::newRow("non-ASCII") << QStringList{QStringLiteral("Grüße"), QStringLiteral("日本語"),
                                              QStringLiteral("emoji 😀")};
}

// Sends the row's arguments through a real child process and compares the list that the child
// wrote down, so quoting is judged by what arrives and not by how the command was built.
void TestPlatform::argumentsArriveUnchanged()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsRecord = tempDir.filePath(QStringLiteral("args"));

    const CommandResult result = RunBounded(RecordArgs(), arguments, RecordingOptions(qsRecord));
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));

    // In the row "none" the expected list is empty, so bOk has to show that a record was really
    // read and not merely that nothing came back.
    bool bOk = false;
    const QStringList qslRecorded = ReadRecordedArgs(qsRecord, &bOk);
    QVERIFY(bOk);
    QCOMPARE(qslRecorded, arguments);
}

// An empty exitVariable leaves ORVEX_RECORD_EXIT unset. A crashed program has no exit code of its
// own; -1 stands in its place.
void TestPlatform::exitStatus_data()
{
    QTest::addColumn<QByteArray>("exitVariable");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("exit 0") << QByteArray("0") << false << true << 0;
    QTest::newRow("exit 3") << QByteArray("3") << false << false << 3;
    QTest::newRow("crash") << QByteArray() << true << false << -1;
}

// In all three rows the program starts. Success goes with exit code 0 only, and an error text is
// present exactly when the run did not succeed.
void TestPlatform::exitStatus()
{
    QFETCH(QByteArray, exitVariable);
    QFETCH(bool, crash);
    QFETCH(bool, success);
    QFETCH(int, exitCode);

    CommandOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    if (!exitVariable.isEmpty())
        options.environment.insert(QStringLiteral("ORVEX_RECORD_EXIT"), QString::fromLatin1(exitVariable));
    if (crash) {
        options.environment.insert(QStringLiteral("ORVEX_RECORD_CRASH"), QStringLiteral("1"));
        // This is a check as well as a filter: Qt Test fails the test if the announced warning
        // does not come. The path is escaped because a character such as a dot has a meaning of
        // its own in a pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(RecordArgs()) + " crashed"));
    }
    options.output = CommandOptions::Output::Capture;

    const CommandResult result = RunBounded(RecordArgs(), {QStringLiteral("status")}, options);
    QVERIFY(result.bStarted);
    QCOMPARE(result.bSuccess, success);
    QCOMPARE(result.nExitCode, exitCode);
    QCOMPARE(result.qsError.isEmpty(), success);
    // Holds for the crash row too: what the program wrote before it ended is kept in the result.
    QCOMPARE(result.baStdOut, QByteArray("out:status\n"));
}

void TestPlatform::startFailures_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing program") << "missing";
    QTest::newRow("not executable") << "plain file";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing working directory") << "missing cwd";
}

// Puts a different obstacle in the way for each row; for "missing" the path is simply left empty
// on disk. In each case the run must report that nothing started, and name the program.
void TestPlatform::startFailures()
{
    QFETCH(QString, kind);
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());

    QString qsProgram = tempDir.filePath(QStringLiteral("no such program"));
    CommandOptions options;
    if (kind == "plain file") {
        QFile file(qsProgram);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script itself is valid, so the missing execute permission is the only thing that can
        // stop it. Root is stopped as well, since a file without any execute bit cannot be run.
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    } else if (kind == "folder") {
        QVERIFY(QDir(tempDir.path()).mkdir(QStringLiteral("no such program")));
    } else if (kind == "missing cwd") {
        // The program exists and can run; only the folder it should start in is missing. The
        // message still has to name the program.
        qsProgram = RecordArgs();
        options.qsWorkingDirectory = tempDir.filePath(QStringLiteral("gone"));
    }

    // Registered before the run, since the warning is expected during the call.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(qsProgram) + " could not be started"));
    const CommandResult result = RunBounded(qsProgram, {QStringLiteral("x")}, options);
    QVERIFY(!result.bStarted);
    QVERIFY(!result.bSuccess);
    QVERIFY2(result.qsError.contains(qsProgram), qPrintable(result.qsError));
}

// A request to stop (the window closing during a build) reaches a program that runs on
// another thread: it ends with what it started, and the run fails with the reason; after
// the request no program starts and no output is replaced.
void TestPlatform::requestToStopEndsTheRun()
{
    QTemporaryDir dir;
    const QString qsPid = dir.filePath(QStringLiteral("pid"));
    CommandOptions capture;
    capture.output = CommandOptions::Output::Capture;
    // Declared before pThread, like the folder, the path and the options, and so destroyed after
    // it. The thread uses them by reference, and the deleter waits for the thread before they go
    // away.
    CommandResult result;
    // However the test ends, the run on the other thread ends first.
    const auto stop = [](QThread* pThread) {
        // A failed check returns early while the shell still sleeps. The request ends it, the wait
        // keeps a running QThread from being deleted, and the clearing lets later tests start
        // programs again. After a normal end the thread is finished already and the wait returns
        // at once.
        RequestInterruption();
        pThread->wait(30000);
        ClearInterruption();
        delete pThread;
    };
    std::unique_ptr<QThread, decltype(stop)> pThread(
        QThread::create([&]() {
            // The first argument after the script becomes $0, so the path of the pid file needs no
            // quoting inside the script. The shell writes its own process id there, starts sleep
            // in the background and waits, which keeps two processes alive.
            result =
                RunCommand(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; sleep 60 & wait"), qsPid}, capture);
        }),
        stop);
    pThread->start();
    // The shell's redirection creates the file before echo fills it, so the test waits for content
    // and not just for the file.
    QVERIFY(WaitUntil([&]() { return !ReadAll(qsPid).isEmpty(); }));
    // The shell leads its own process group, so its process id, without the trailing newline, is
    // also the id of the group.
    const qint64 nGroup = ReadAll(qsPid).trimmed().toLongLong();
    // The shell and its child, in a process group of their own.
    QCOMPARE(ProcessesOfGroup(nGroup).size(), 2);

    // From here to ClearInterruption the request stays in force. The second program, the two file
    // writers and the copy are all tried in that span; their results are kept and looked at after
    // the request is cleared.
    RequestInterruption();
    const bool bEnded = pThread->wait(30000);
    const QString qsRecord = dir.filePath(QStringLiteral("record"));
    const CommandResult after = RunCommand(RecordArgs(), {QStringLiteral("x")}, RecordingOptions(qsRecord));
    // The test's own WriteAll still works during the request, which provides the files that the
    // writers are then expected to leave alone.
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("new")), "new") &&
            WriteAll(dir.filePath(QStringLiteral("old")), "old"));
    const WriteResult replaced = ReplaceFile(dir.filePath(QStringLiteral("new")), dir.filePath(QStringLiteral("old")));
    const WriteResult written = WriteFileAtomically(dir.filePath(QStringLiteral("old")), "written");
    // A copy in the process (a package passed through) stops too.
    const CScopedFd source(::open(QFile::encodeName(dir.filePath(QStringLiteral("new"))).constData(), O_RDONLY));
    const CScopedFd target(
        ::open(QFile::encodeName(dir.filePath(QStringLiteral("copy"))).constData(), O_RDWR | O_CREAT, 0600));
    CPipelinedCopy copy;
    // Three bytes, the whole of "new": even a copy this small must notice the request.
    const bool bCopied = copy.Copy(source.Get(), 0, target.Get(), 0, 3, {});
    ClearInterruption();

    QVERIFY(bEnded);
    QVERIFY(!result.bSuccess);
    QCOMPARE(result.qsError, QStringLiteral("/bin/sh was stopped: interrupted"));
    // Killed processes may stay listed for a moment until they are reaped, hence up to 5 seconds.
    // The result of the wait is not checked because the next comparison does that and prints the
    // processes that are left.
    WaitUntil([nGroup]() { return ProcessesOfGroup(nGroup).isEmpty(); }, 5000);
    QCOMPARE(ProcessesOfGroup(nGroup), QStringList());
    QVERIFY(!after.bStarted);
    // The helper writes this file when it runs, so its absence shows independently of the result
    // that no program ran.
    QVERIFY(!QFileInfo::exists(qsRecord));
    QVERIFY(replaced != WriteResult::Written);
    QVERIFY(written != WriteResult::Written);
    QVERIFY(!bCopied);
    QCOMPARE(copy.ErrorString(), QStringLiteral("Stopped: interrupted"));
    // One look covers both writers, as each of them was aimed at this file.
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("old"))), QByteArray("old"));
    // Once it is forgotten, work goes on as before.
    QCOMPARE(ReplaceFile(dir.filePath(QStringLiteral("new")), dir.filePath(QStringLiteral("old"))),
             WriteResult::Written);
}

// The helper writes a different line to each stream, so streams that were merged or swapped would
// show in the exact comparison.
void TestPlatform::captureKeepsStreamsApart()
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result = RunBounded(RecordArgs(), {QStringLiteral("hello")}, options);
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));
    QCOMPARE(result.baStdOut, QByteArray("out:hello\n"));
    QCOMPARE(result.baStdErr, QByteArray("err:hello\n"));
}

// With default options the child's output goes to the streams of the calling process and the
// result holds none of it. The descriptors themselves are redirected, because a child process
// inherits descriptors and knows nothing of the parent's stdio buffers.
void TestPlatform::passThroughForwardsStreams()
{
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsOut = tempDir.filePath(QStringLiteral("stdout"));
    const QString qsErr = tempDir.filePath(QStringLiteral("stderr"));

    // Lives outside the block so that it is checked after both streams are restored; a failure
    // message then appears in the normal log.
    CommandResult result;
    {
        ScopedRedirect redirectOut(STDOUT_FILENO, qsOut);
        ScopedRedirect redirectErr(STDERR_FILENO, qsErr);
        QVERIFY(redirectOut.IsOk() && redirectErr.IsOk());
        result = RunBounded(RecordArgs(), {QStringLiteral("forwarded")});
    }
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));
    QVERIFY(result.baStdOut.isEmpty());
    QVERIFY(result.baStdErr.isEmpty());

    // The test's own log may share these files, so look for the child's lines only.
    const QByteArray baOut = ReadAll(qsOut);
    const QByteArray baErr = ReadAll(qsErr);
    QVERIFY2(baOut.contains("out:forwarded\n") && !baOut.contains("err:forwarded"), baOut.constData());
    QVERIFY2(baErr.contains("err:forwarded\n") && !baErr.contains("out:forwarded"), baErr.constData());
}

// One inserted variable is enough to make the environment an explicit one. The record file shows
// that this variable arrived, and the successful exit shows that the parent's exit variable did
// not.
void TestPlatform::explicitEnvironmentReplacesInherited()
{
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsRecord = tempDir.filePath(QStringLiteral("args"));
    // In the tool's own environment only: a child that inherited it would exit with 7.
    const ScopedEnv exitEnv("ORVEX_RECORD_EXIT", "7");

    CommandOptions options;
    options.environment.insert(QStringLiteral("ORVEX_RECORD_FILE"), qsRecord);
    const CommandResult result = RunBounded(RecordArgs(), {QStringLiteral("explicit")}, options);
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));
    QCOMPARE(ReadRecordedArgs(qsRecord), QStringList{QStringLiteral("explicit")});
}

// An environment left empty in the options means "take the parent's", not "no variables". Both
// parent variables must have an effect: the arguments are recorded and the exit code is 4.
void TestPlatform::emptyEnvironmentIsInherited()
{
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsRecord = tempDir.filePath(QStringLiteral("args"));
    const ScopedEnv recordEnv("ORVEX_RECORD_FILE", QFile::encodeName(qsRecord));
    const ScopedEnv exitEnv("ORVEX_RECORD_EXIT", "4");

    const CommandResult result = RunBounded(RecordArgs(), {QStringLiteral("inherited")});
    // Only the start is required here, since exit code 4 makes bSuccess false.
    QVERIFY(result.bStarted);
    QCOMPARE(result.nExitCode, 4);
    QCOMPARE(ReadRecordedArgs(qsRecord), QStringList{QStringLiteral("inherited")});
}

void TestPlatform::workingDirectory_data()
{
    QTest::addColumn<bool>("setWorkingDirectory");

    QTest::newRow("given") << true;
    QTest::newRow("inherited") << false;
}

// Lets the child report its own working directory. The folder name has a space in it, so a path
// split on the way would be noticed.
void TestPlatform::workingDirectory()
{
    QFETCH(bool, setWorkingDirectory);
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsWork = tempDir.filePath(QStringLiteral("work dir"));
    QVERIFY(QDir().mkpath(qsWork));
    const QString qsCwdFile = tempDir.filePath(QStringLiteral("cwd"));

    CommandOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert(QStringLiteral("ORVEX_RECORD_CWD_FILE"), qsCwdFile);
    // Otherwise the field stays empty and the child is expected in the test's own current folder.
    if (setWorkingDirectory)
        options.qsWorkingDirectory = qsWork;

    const CommandResult result = RunBounded(RecordArgs(), {}, options);
    QVERIFY2(result.bSuccess, qPrintable(result.qsError));
    const QString qsExpected = setWorkingDirectory ? qsWork : QDir::currentPath();
    // Links are resolved on both sides, as two spellings may mean the same folder. A missing or
    // empty record gives an empty path, which cannot match a folder that exists.
    QCOMPARE(QFileInfo(QFile::decodeName(ReadAll(qsCwdFile))).canonicalFilePath(),
             QFileInfo(qsExpected).canonicalFilePath());
}

// A program that outlives its time limit is killed, and the run fails with the reason.
void TestPlatform::timeLimitKillsProgram()
{
    // A real program that would run for 30 seconds, far beyond the limit of 200 ms, so it cannot
    // finish by itself in time.
    const QString qsSleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!qsSleep.isEmpty());
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    options.nTimeoutMs = 200;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(" did not finish within 200 ms$"));
    const CommandResult result = RunCommand(qsSleep, {QStringLiteral("30")}, options);
    // A run that is out of time counts as started but not as successful, which sets it apart from
    // a program that could not be started.
    QVERIFY(result.bStarted);
    QVERIFY(!result.bSuccess);
    QCOMPARE(result.qsError, qsSleep + QStringLiteral(" did not finish within 200 ms"));
}

// The column carries an index into g_aTools, as a column needs a type that Qt's meta-type system
// knows. The number of rows follows the size of the table.
void TestPlatform::toolPaths_data()
{
    QTest::addColumn<int>("index");
    for (size_t nIndex = 0; nIndex < sizeof g_aTools / sizeof g_aTools[0]; ++nIndex)
        QTest::newRow(g_aTools[nIndex].pszStandIn) << int(nIndex);
}

void TestPlatform::toolPaths()
{
    QFETCH(int, index);
    const ToolEntry& entry = g_aTools[index];
    const QString qsStandIns =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../libexec/orvex-customization-tool");
    const QString qsDefault = qsStandIns + '/' + entry.pszStandIn;

    const QString qsPath = ToolPath(entry.tool);
    QCOMPARE(qsPath, qsDefault);
    QVERIFY(qsPath.endsWith(QStringLiteral("/libexec/orvex-customization-tool/") + entry.pszStandIn));
    QVERIFY(QDir::isAbsolutePath(qsPath));
    // Cleaning a path that is already clean changes nothing, so this fails if a ".." or a double
    // slash is left in the result.
    QCOMPARE(QDir::cleanPath(qsPath), qsPath);
    QCOMPARE(StandInDirectory(), qsStandIns);

    {
        // The block ends the empty override before the real one is set below.
        const ScopedEnv emptyOverride(entry.pszVariable, QByteArray());
        QCOMPARE(ToolPath(entry.tool), qsDefault);
    }

    // Nothing creates this file. The override is expected back exactly as written, spaces
    // included.
    const QString qsStub = QStringLiteral("/opt/stub dir/fake ") + entry.pszStandIn;
    const ScopedEnv overrideEnv(entry.pszVariable, QFile::encodeName(qsStub));
    QCOMPARE(ToolPath(entry.tool), qsStub);
    // The override is for this tool alone.
    for (const ToolEntry& other : g_aTools) {
        if (other.tool != entry.tool)
            QCOMPARE(ToolPath(other.tool), qsStandIns + '/' + other.pszStandIn);
    }
    QCOMPARE(ToolPath(Tool::Shell), QStringLiteral("/bin/sh"));
}

// An empty PATH and an unset one are different states of the environment but must give the same
// fallback, /usr/bin:/bin.
void TestPlatform::childSearchPath_data()
{
    QTest::addColumn<bool>("setPath");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expectedTail");

    QTest::newRow("PATH set") << true << QByteArray("/opt/a b:/usr/bin") << QStringLiteral("/opt/a b:/usr/bin");
    QTest::newRow("PATH empty") << true << QByteArray() << QStringLiteral("/usr/bin:/bin");
    QTest::newRow("PATH unset") << false << QByteArray() << QStringLiteral("/usr/bin:/bin");
}

void TestPlatform::childSearchPath()
{
    QFETCH(bool, setPath);
    QFETCH(QByteArray, path);
    QFETCH(QString, expectedTail);

    // Held for the whole test so that PATH is put back at its end, whichever branch below changes
    // it.
    ScopedEnv pathEnv("PATH");
    if (setPath)
        qputenv("PATH", path);
    else
        pathEnv.Unset();

    QVERIFY(QFileInfo(StandInDirectory()).isDir());
    QCOMPARE(ChildSearchPath(), StandInDirectory() + ':' + expectedTail);
}

// Under ctest every run of a test has a temporary folder of its own.
void TestPlatform::privateTempDirIsThisRunsOwn()
{
    // The suite's launcher sets this variable; without it the temporary folder is the user's
    // ordinary one and the checks below would not apply.
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ISOLATED"))
        QSKIP("run by hand, outside the suite's launcher");
    QVERIFY2(QFileInfo(QDir::tempPath()).fileName().startsWith(QLatin1String("orvex-test.")),
             qPrintable(QDir::tempPath()));
    // The slash is part of the comparison, so a sibling such as orvex-test.ab does not pass for a
    // folder inside orvex-test.a.
    QVERIFY(PrivateTempDir().startsWith(QDir::tempPath() + QLatin1Char('/')));
}

// Points TMPDIR at an empty folder, lets PrivateTempDir create its folder there and checks name,
// type and mode. The second call then finds the folder in place and must accept it.
void TestPlatform::privateTempDirCreated()
{
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    // Paths are compared as text below, so links in the temporary path are resolved first.
    const QString qsRoot = QFileInfo(tempDir.path()).canonicalFilePath();
    const ScopedEnv tmpdirEnv("TMPDIR", QFile::encodeName(qsRoot));
    // QDir::tempPath() reads TMPDIR on each call, so the real temporary folder stays untouched.
    QCOMPARE(QDir::tempPath(), qsRoot);

    // A known umask makes the mode check meaningful: a plain mkdir with 0777 would give 0755 here,
    // so 0700 has to be asked for. The old umask is restored before the first check that could
    // return early.
    const mode_t oldUmask = ::umask(022);
    QString qsError;
    const QString qsFirst = PrivateTempDir(&qsError);
    ::umask(oldUmask);
    QVERIFY2(!qsFirst.isEmpty(), qPrintable(qsError));
    QVERIFY(qsError.isEmpty());
    QCOMPARE(qsFirst, qsRoot + '/' + PrivateDirName());

    const mode_t mode = LstatMode(qsFirst);
    QVERIFY(S_ISDIR(mode));
    // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be 0700 and
    // nothing more.
    QCOMPARE(int(mode & 07777), 0700);

    // Once made, the same folder is accepted again.
    QCOMPARE(PrivateTempDir(), qsFirst);
}

// The reason is looked for in the warning and in the error text alike. The kinds that begin with a
// digit are octal modes for a planted folder.
void TestPlatform::privateTempDirRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("link to a private folder") << "link"
                                              << "a symbolic link";
    QTest::newRow("dangling link") << "dangling link"
                                   << "a symbolic link";
    QTest::newRow("regular file") << "file"
                                  << "is not a folder";
    QTest::newRow("mode 0777") << "0777"
                               << "is open to other users (mode 0777)";
    // Only the group has rights here, others have none, and that is enough for a refusal.
    QTest::newRow("mode 0750") << "0750"
                               << "is open to other users (mode 0750)";
    // Differs from 0700 in a single bit, so a check that looked at read and write permission alone
    // would miss it.
    QTest::newRow("mode 0701") << "0701"
                               << "is open to other users (mode 0701)";
    QTest::newRow("missing temporary folder") << "missing parent"
                                              << "no usable system temporary folder";
}

// Puts an unsuitable entry where PrivateTempDir wants its folder, then expects an empty path, a
// reason that names the place, and an untouched disk.
void TestPlatform::privateTempDirRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir tempDir;
    QVERIFY(tempDir.isValid());
    const QString qsRoot = QFileInfo(tempDir.path()).canonicalFilePath();
    const QString qsTmpdir = kind == "missing parent" ? qsRoot + QStringLiteral("/gone") : qsRoot;
    const ScopedEnv tmpdirEnv("TMPDIR", QFile::encodeName(qsTmpdir));
    // The exact path that PrivateTempDir would use, so it meets the planted entry rather than
    // making a folder beside it.
    const QString qsPlanted = qsTmpdir + '/' + PrivateDirName();
    const QByteArray baPlanted = QFile::encodeName(qsPlanted);
    const QString qsTarget = qsRoot + QStringLiteral("/target");

    if (kind == "link") {
        // The target is a private folder with mode 0700. If the link were followed, that folder
        // would pass, so the refusal has to come from the link itself.
        QVERIFY(::mkdir(QFile::encodeName(qsTarget).constData(), 0700) == 0);
        QVERIFY(QFile::link(qsTarget, qsPlanted));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(qsTarget, qsPlanted));
    } else if (kind == "file") {
        QFile file(qsPlanted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    } else if (kind.startsWith('0')) {
        // Read in base 8: the text "0750" becomes the mode 0750, which is 488 in decimal.
        const mode_t planted = mode_t(kind.toUInt(nullptr, 8));
        QVERIFY(::mkdir(baPlanted.constData(), 0700) == 0);
        // The mode given to mkdir is cut by the umask: 0777 would become 0755 under 022. chmod
        // sets it in full.
        QVERIFY(::chmod(baPlanted.constData(), planted) == 0);
    }
    // This is 0 for the missing parent, and the same comparison afterwards then shows that still
    // nothing is there.
    const mode_t plantedMode = LstatMode(qsPlanted);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
    QString qsError;
    QVERIFY(PrivateTempDir(&qsError).isEmpty());
    // With no temporary folder at all, the message must name that folder; in the other cases it
    // names the entry that is in the way.
    const QString qsNamed = kind == "missing parent" ? qsTmpdir : qsPlanted;
    QVERIFY2(qsError.contains(reason) && qsError.contains(qsNamed), qPrintable(qsError));

    // Whatever was there is left as it was (no chmod); nothing is made in its place or behind a link.
    QCOMPARE(int(LstatMode(qsPlanted)), int(plantedMode));
    if (kind == "link")
        QCOMPARE(QDir(qsTarget).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // For the dangling link both paths lead to the target, so a folder made through the link would
    // be seen here. For the missing parent, nothing may appear below it.
    if (kind == "dangling link" || kind == "missing parent")
        QVERIFY(!QFileInfo::exists(qsTarget) && !QFileInfo::exists(qsTmpdir + '/' + PrivateDirName()));
}

// The name is what stands before the first dot. If that part is empty, as in the last two rows,
// the answer is "localhost".
void TestPlatform::localHostName_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("qualified") << "mac-01.corp.example.com"
                               << "mac-01";
    QTest::newRow("plain") << "mac-01"
                           << "mac-01";
    QTest::newRow("trailing dot") << "mac-01."
                                  << "mac-01";
    QTest::newRow("empty") << ""
                           << "localhost";
    QTest::newRow("only a domain") << ".corp.example.com"
                                   << "localhost";
}

void TestPlatform::localHostName()
{
    QFETCH(QString, fullName);
    QFETCH(QString, expected);
    QCOMPARE(LocalHostNameFrom(fullName), expected);
}

// The machine's own name, asked of the system without Qt, cut at its first dot.
void TestPlatform::localHostNameOfThisMachine()
{
    // Filled with zeros, and the last byte is kept from gethostname: a name that is cut to fit
    // need not be terminated by the call, but the text here still is.
    char szName[256] = {};
    QVERIFY(::gethostname(szName, sizeof szName - 1) == 0);
    // Takes the part before the first dot: "mac-01.corp" gives "mac-01", and a name without a dot
    // stays whole.
    QString qsExpected = QString::fromLocal8Bit(szName).section(QLatin1Char('.'), 0, 0);
    if (qsExpected.isEmpty())
        qsExpected = QStringLiteral("localhost");
    QCOMPARE(LocalHostName(), qsExpected);
}

// Paths are relative to a temporary root. Seen from the folder of the executable there are two
// places to look: ../Resources and ../share/orvex-customization-tool. The last three columns give
// that folder and the two paths expected for it.
void TestPlatform::resourceFolders_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("qsExecutableFolder");
    QTest::addColumn<QString>("qsHelp");
    QTest::addColumn<QString>("qsTranslations");

    const QString qsBundle = QStringLiteral("Orvex Customization Tool.app/Contents");
    const QString qsShare = QStringLiteral("share/orvex-customization-tool");
    QTest::newRow("application bundle") << QStringList{qsBundle + "/MacOS", qsBundle + "/Resources/zrk/en-US",
                                                       qsBundle + "/Resources/translations"}
                                        << QStringList() << qsBundle + "/MacOS" << qsBundle + "/Resources/zrk/en-US/"
                                        << qsBundle + "/Resources/translations";
    QTest::newRow("build tree") << QStringList{"bin", "Resources/zrk/en-US", "Resources/translations"} << QStringList()
                                << "bin"
                                << "Resources/zrk/en-US/"
                                << "Resources/translations";
    QTest::newRow("installed under a prefix")
        << QStringList{"usr/bin", "usr/" + qsShare + "/zrk/en-US", "usr/" + qsShare + "/translations"} << QStringList()
        << "usr/bin"
        << "usr/" + qsShare + "/zrk/en-US/"
        << "usr/" + qsShare + "/translations";
    // Both places are complete here, so this row settles the order: Resources is preferred to
    // share.
    QTest::newRow("both layouts: the bundle's wins")
        << QStringList{"bin", "Resources/zrk/en-US", "Resources/translations", qsShare + "/zrk/en-US",
                       qsShare + "/translations"}
        << QStringList() << "bin"
        << "Resources/zrk/en-US/"
        << "Resources/translations";
    // Help and translations are searched separately: one is found under Resources, the other under
    // share.
    QTest::newRow("each folder where it is")
        << QStringList{"bin", "Resources/zrk/en-US", qsShare + "/translations"} << QStringList() << "bin"
        << "Resources/zrk/en-US/" << qsShare + "/translations";
    // Entries with the right names exist under share, but they are files. Nothing usable is left,
    // and the expected paths are those under Resources, although this row does not create them.
    QTest::newRow("files of the names are no folders")
        << QStringList{"bin", qsShare + "/zrk"} << QStringList{qsShare + "/zrk/en-US", qsShare + "/translations"}
        << "bin"
        << "Resources/zrk/en-US/"
        << "Resources/translations";
}

// Builds the row's folders and files under a temporary root and compares the two paths found from
// the executable's folder.
void TestPlatform::resourceFolders()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, qsExecutableFolder);
    QFETCH(QString, qsHelp);
    QFETCH(QString, qsTranslations);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& qsFolder : folders)
        QVERIFY(QDir(root.path()).mkpath(qsFolder));
    // Opening for writing is enough to create an empty file. The folders are made first because
    // the files lie inside them.
    for (const QString& qsFile : files)
        QVERIFY(QFile(root.filePath(qsFile)).open(QIODevice::WriteOnly));

    const QString qsFolder = root.filePath(qsExecutableFolder);
    const QString qsHelpPath = HelpFolderPath(qsFolder);
    // The help path ends in a slash by contract, so a caller can append a file name directly.
    QVERIFY2(qsHelpPath.endsWith(QLatin1Char('/')), qPrintable(qsHelpPath));
    // Cleaning removes ".." steps but also the trailing slash, which is added again to match the
    // expected text.
    QCOMPARE(QDir::cleanPath(qsHelpPath) + QLatin1Char('/'), root.filePath(qsHelp));
    QCOMPARE(QDir::cleanPath(TranslationsFolderPath(qsFolder)), root.filePath(qsTranslations));
}

// A tree with read-only folders and links out of it is removed; what the links
// point at stays.
void TestPlatform::removeTreeNeverFollowsLinks()
{
    QTemporaryDir dir;
    const QString qsOutside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(qsOutside));
    QFile keep(qsOutside + QStringLiteral("/keep"));
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("keep") == 4);
    keep.close();

    const QString qsTree = dir.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(qsTree + QStringLiteral("/locked/inner")));
    QVERIFY(QFile::link(qsOutside, qsTree + QStringLiteral("/locked/to-outside")));
    QVERIFY(QFile::link(qsOutside + QStringLiteral("/keep"), qsTree + QStringLiteral("/locked/inner/to-keep")));
    // Entries of a folder without write permission cannot be unlinked by an ordinary user, so
    // RemoveTree has to get past 0555 on both levels. For root these modes hold nothing back.
    QVERIFY(::chmod(QFile::encodeName(qsTree + QStringLiteral("/locked/inner")).constData(), 0555) == 0);
    QVERIFY(::chmod(QFile::encodeName(qsTree + QStringLiteral("/locked")).constData(), 0555) == 0);

    // The locked part holds a link to a folder and a link to a file. Following the first would
    // empty the outside folder.
    QVERIFY(RemoveTree(qsTree));
    QVERIFY(!QFileInfo::exists(qsTree));
    QVERIFY(QFileInfo(qsOutside + QStringLiteral("/keep")).isFile());

    // A link in place of the tree goes, its target stays.
    QVERIFY(QFile::link(qsOutside, qsTree));
    QVERIFY(RemoveTree(qsTree));
    QVERIFY(!QFileInfo(qsTree).isSymLink());
    QVERIFY(QFileInfo(qsOutside + QStringLiteral("/keep")).isFile());
    // A tree that is not there counts as removed, so a second call succeeds.
    QVERIFY(RemoveTree(qsTree)); // nothing there

    // A link that points nowhere, in place of the tree or inside it, goes too.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), qsTree));
    QVERIFY(RemoveTree(qsTree));
    // exists() follows links and would be false for a dangling link that is still there;
    // isSymLink() looks at the link itself.
    QVERIFY(!QFileInfo(qsTree).isSymLink());
    QVERIFY(QDir().mkpath(qsTree));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), qsTree + QStringLiteral("/dangling")));
    QVERIFY(RemoveTree(qsTree));
    QVERIFY(!QFileInfo::exists(qsTree));
}

// Each row is one operation on one entry of the folder that confinedEdits builds. The reason is
// matched as a part of the error text.
void TestPlatform::confinedEdits_data()
{
    QTest::addColumn<QString>("qsOperation");
    QTest::addColumn<QString>("qsEntry");
    QTest::addColumn<QString>("qsReason"); // empty: the edit succeeds

    // Replaced by a rename: the file's second name, outside, keeps the old content.
    QTest::newRow("rewrite a file") << "rewrite"
                                    << "file" << QString();
    QTest::newRow("rewrite in a subfolder") << "rewrite"
                                            << "sub/file" << QString();
    QTest::newRow("rewrite a link") << "rewrite"
                                    << "link"
                                    << "link is a symbolic link";
    QTest::newRow("rewrite a fifo") << "rewrite"
                                    << "fifo"
                                    << "fifo is not a regular file";
    QTest::newRow("rewrite through a linked folder") << "rewrite"
                                                     << "linked/target"
                                                     << "passes through the symbolic link";
    // Created exclusively: nothing there under the name is written over or through.
    QTest::newRow("write a new file") << "write new"
                                      << "new" << QString();
    QTest::newRow("write new over a file") << "write new"
                                           << "file"
                                           << "file exists already";
    // An open that followed this link would create the file "made" outside the folder; the test
    // looks for it afterwards.
    QTest::newRow("write new over a link") << "write new"
                                           << "dangling"
                                           << "dangling exists already";
    // Regular files only: a fifo is not read as empty, a link is not followed.
    QTest::newRow("read a file") << "read"
                                 << "file" << QString();
    QTest::newRow("read a fifo") << "read"
                                 << "fifo"
                                 << "fifo is not a regular file";
    QTest::newRow("read a link") << "read"
                                 << "link"
                                 << "link is a symbolic link";
    QTest::newRow("read a folder") << "read"
                                   << "sub"
                                   << "sub is not a regular file";
    // The file holds nine bytes and the bound is eight, so it is over by a single byte.
    QTest::newRow("read past the bound") << "read"
                                         << "big"
                                         << "big is larger than 8 bytes";
}

// Each guarantee of the edits inside a confined folder on its own. The folder holds a
// file whose second name is outside, a link and a linked folder pointing out, a
// dangling link pointing out, a fifo and a file over the bound; nothing outside may
// change, whatever the edit.
void TestPlatform::confinedEdits()
{
    QFETCH(QString, qsOperation);
    QFETCH(QString, qsEntry);
    QFETCH(QString, qsReason);

    QTemporaryDir dir;
    const QString qsRoot = dir.filePath(QStringLiteral("root"));
    const QString qsOutside = dir.filePath(QStringLiteral("outside"));
    const auto inRoot = [&](const char* pszName) { return qsRoot + QLatin1Char('/') + QLatin1String(pszName); };
    const auto outside = [&](const char* pszName) { return qsOutside + QLatin1Char('/') + QLatin1String(pszName); };
    QVERIFY(QDir().mkpath(inRoot("sub")) && QDir().mkpath(qsOutside));
    for (const char* pszFile : {"file", "sub/file"}) {
        QVERIFY(WriteAll(inRoot(pszFile), "old"));
        // Sets the mode regardless of the umask, so the mode that ReadFile reports can be compared
        // with a fixed 0644.
        QVERIFY(::chmod(QFile::encodeName(inRoot(pszFile)).constData(), 0644) == 0);
    }
    // A hard link: both names share one file until the inside name is replaced. Writing in place
    // would change the outside name too.
    QVERIFY(::link(QFile::encodeName(inRoot("file")).constData(), QFile::encodeName(outside("second")).constData()) ==
            0);
    QVERIFY(WriteAll(outside("target"), "outside"));
    QVERIFY(QFile::link(outside("target"), inRoot("link")));
    QVERIFY(QFile::link(qsOutside, inRoot("linked")));
    QVERIFY(QFile::link(outside("made"), inRoot("dangling")));
    QVERIFY(::mkfifo(QFile::encodeName(inRoot("fifo")).constData(), 0644) == 0);
    // With this the root has seven entries: file, sub, link, linked, dangling, fifo and big. The
    // count at the end relies on it, and only a successful "write new" makes it eight.
    QVERIFY(WriteAll(inRoot("big"), "123456789"));

    CConfinedDir confined;
    QVERIFY(confined.Open(qsRoot));
    bool bOk = false;
    // A marker that a failed read must leave in place; the other two operations do not touch it.
    QByteArray baRead = "untouched";
    mode_t nMode = 0;
    // The mode asks for the set-user-ID bit on top of 0750, so the check below can tell whether it
    // was dropped.
    if (qsOperation == QLatin1String("rewrite"))
        bOk = confined.RewriteFile(qsEntry, "new", 04750);
    else if (qsOperation == QLatin1String("write new"))
        bOk = confined.WriteNewFile(qsEntry, "new", 04750);
    else
        bOk = confined.ReadFile(qsEntry, 8, &baRead, &nMode);

    QCOMPARE(bOk, qsReason.isEmpty());
    // Every text contains the empty string, so this line carries weight only in the rows that
    // expect a failure.
    QVERIFY2(confined.ErrorString().contains(qsReason), qPrintable(confined.ErrorString()));
    const QString qsPath = qsRoot + QLatin1Char('/') + qsEntry;
    if (bOk && qsOperation == QLatin1String("read")) {
        QCOMPARE(baRead, QByteArray("old"));
        QCOMPARE(int(nMode), 0644);
    } else if (bOk) {
        // Written whole, with the permission bits only.
        QCOMPARE(ReadAll(qsPath), QByteArray("new"));
        // The mask 07777 would show a set-user-ID bit; 04750 was asked for and 0750 is expected.
        QCOMPARE(int(LstatMode(qsPath) & 07777), 0750);
    } else {
        QCOMPARE(baRead, QByteArray("untouched"));
    }
    // Only a successful edit of "file" itself may change its content, and that case is checked
    // above.
    if (!(bOk && qsEntry == QLatin1String("file")))
        QCOMPARE(ReadAll(inRoot("file")), QByteArray("old"));
    QCOMPARE(ReadAll(outside("second")), QByteArray("old"));
    QCOMPARE(ReadAll(outside("target")), QByteArray("outside"));
    QVERIFY(!QFileInfo::exists(outside("made")));
    // The links must still be links: an edit that replaced one by a regular file would fail here.
    for (const char* pszLink : {"link", "linked", "dangling"})
        QVERIFY2(S_ISLNK(LstatMode(inRoot(pszLink))), pszLink);
    QVERIFY(S_ISFIFO(LstatMode(inRoot("fifo"))));
    // A rewrite leaves no file of its own beside the entry.
    QCOMPARE(QDir(qsRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
             qsEntry == QLatin1String("new") && bOk ? 8 : 7);
}

// Covers a first write, a replacement with given permissions, and a target whose folder is
// missing, which must be reported as OpenFailed with the path in the message.
void TestPlatform::writeFileAtomicallyKeepsOldFileOnFailure()
{
    QTemporaryDir dir;
    const QString qsPath = dir.filePath(QStringLiteral("out.txt"));
    QCOMPARE(WriteFileAtomically(qsPath, "first"), WriteResult::Written);
    const QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QCOMPARE(WriteFileAtomically(qsPath, "second", nullptr, &permissions), WriteResult::Written);
    QFile file(qsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    QVERIFY(file.permissions() & QFileDevice::ExeOwner);

    QString qsError;
    QCOMPARE(WriteFileAtomically(dir.filePath(QStringLiteral("missing/out.txt")), "x", &qsError),
             WriteResult::OpenFailed);
    QVERIFY(qsError.contains(QStringLiteral("missing/out.txt")));
}

// A finished output replaces a regular file in one step and keeps its permissions; one
// that is not committed leaves the old file and no staging file behind.
void TestPlatform::outputFileReplacesRegularFile()
{
    QTemporaryDir dir;
    const QString qsTarget = dir.filePath(QStringLiteral("out.pkg"));
    QVERIFY(WriteAll(qsTarget, "old"));
    // Differs from the 0644 that a new file gets under the common umask 022, so the check after
    // the commit shows that the mode was taken over from the old file.
    QVERIFY(::chmod(QFile::encodeName(qsTarget).constData(), 0640) == 0);
    // Writes through the staging file's descriptor; a short write counts as a failure.
    const auto write = [](COutputFile& file, const QByteArray& baData) {
        return ::write(file.Handle(), baData.constData(), std::size_t(baData.size())) == baData.size();
    };

    {
        // Leaves the scope without a commit, so the destructor has to remove the half-written
        // staging file.
        COutputFile abandoned;
        QVERIFY2(abandoned.Open(qsTarget), qPrintable(abandoned.ErrorString()));
        // The staging file lies in the target's own folder, where a rename stays on one file
        // system and can replace the target in one step.
        QVERIFY(abandoned.StagingPath().startsWith(dir.filePath(QStringLiteral(".out.pkg."))));
        QVERIFY(write(abandoned, "half"));
    }
    QCOMPARE(ReadAll(qsTarget), QByteArray("old"));
    // Hidden entries are listed too, as the staging name begins with a dot and would otherwise go
    // unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.pkg")});

    COutputFile file;
    QVERIFY2(file.Open(qsTarget), qPrintable(file.ErrorString()));
    QVERIFY(write(file, "new"));
    QVERIFY2(file.Commit(), qPrintable(file.ErrorString()));
    QCOMPARE(ReadAll(qsTarget), QByteArray("new"));
    QCOMPARE(LstatMode(qsTarget), mode_t(S_IFREG | 0640));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.pkg")});

    // A new file gets the mode of new files.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    // New files start from 0666 less the umask: with 022 that is 0644. A umask can only be read by
    // setting one, hence the two calls above.
    QCOMPARE(WriteFileAtomically(dir.filePath(QStringLiteral("new.xml")), "x"), WriteResult::Written);
    QCOMPARE(LstatMode(dir.filePath(QStringLiteral("new.xml"))), mode_t(S_IFREG | (0666 & ~nMask)));

    // Equal content behind a link is no file to leave alone: the link is refused when written.
    QVERIFY(QFile::link(qsTarget, dir.filePath(QStringLiteral("link.pkg"))));
    QVERIFY(FileHasContent(qsTarget, "new"));
    QVERIFY(!FileHasContent(dir.filePath(QStringLiteral("link.pkg")), "new"));
    QVERIFY(!FilesHaveSameContent(qsTarget, dir.filePath(QStringLiteral("link.pkg"))));

    QString qsError;
    // The source does not exist, so the rename fails after the target has been accepted. The
    // result is WriteFailed, not Refused, and the old content stays.
    QCOMPARE(ReplaceFile(dir.filePath(QStringLiteral("missing")), qsTarget, &qsError), WriteResult::WriteFailed);
    QVERIFY2(qsError.contains(QStringLiteral("cannot move")), qPrintable(qsError));
    QCOMPARE(ReadAll(qsTarget), QByteArray("new"));
}

// The folder that receives the new name is flushed once the name is there, and a
// flush that fails is a failure with its reason: for a rename of a finished file and
// for the commit of an output file.
void TestPlatform::replaceFileFlushesFolderAfterRename()
{
    QTemporaryDir dir;
    // Source and target lie in different folders, so the test can tell which of the two is
    // flushed.
    const QString qsFrom = dir.filePath(QStringLiteral("staging/.out.pkg.new"));
    const QString qsTo = dir.filePath(QStringLiteral("output/out.pkg"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("staging"))) &&
            QDir().mkpath(dir.filePath(QStringLiteral("output"))));
    // Device and inode identify the receiving folder, whatever descriptor the flush function is
    // given for it.
    struct stat folder;
    QVERIFY(::stat(QFile::encodeName(dir.filePath(QStringLiteral("output"))).constData(), &folder) == 0);

    // Four rounds: a plain rename and a commit, each with a flush that succeeds and one that
    // fails.
    for (const bool bCommit : {false, true}) {
        for (const int nResult : {0, -1}) {
            // Each round needs both files afresh, since a round changes the target and ReplaceFile
            // uses up the source.
            QVERIFY(WriteAll(qsTo, "old") && WriteAll(qsFrom, "new"));
            QStringList qslFlushed;
            // Takes the place of the real flush and notes which folder it was called for and what
            // the target held at that moment. "holding new" proves that the rename had happened by
            // then.
            const FolderFlush flush = [&](int nFolderFd) {
                struct stat st;
                const bool bFolder =
                    ::fstat(nFolderFd, &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino;
                qslFlushed << (bFolder ? QStringLiteral("output folder, holding ") + QString::fromLatin1(ReadAll(qsTo))
                                       : QStringLiteral("another folder"));
                // Set in the successful rounds too, so only the return value may decide. It is set
                // last because the calls above can change errno.
                errno = EIO;
                return nResult;
            };
            QString qsError;
            if (bCommit) {
                COutputFile file;
                QVERIFY2(file.Open(qsTo), qPrintable(file.ErrorString()));
                QVERIFY(::write(file.Handle(), "new", 3) == 3);
                QCOMPARE(file.Commit(flush), nResult == 0);
                qsError = file.ErrorString();
            } else {
                QCOMPARE(ReplaceFile(qsFrom, qsTo, &qsError, flush),
                         nResult == 0 ? WriteResult::Written : WriteResult::WriteFailed);
            }
            // Exactly one flush, of the receiving folder, and the new content is in place even in
            // the rounds where the flush then fails.
            QCOMPARE(qslFlushed, QStringList{QStringLiteral("output folder, holding new")});
            const QString qsReason = QString::fromLocal8Bit(std::strerror(EIO));
            const QString qsExpected =
                bCommit ? QStringLiteral("cannot write the folder of %1 to disk: %2").arg(qsTo, qsReason)
                        : QStringLiteral("cannot write the folder %1 to disk after moving out.pkg into it: %2")
                              .arg(dir.filePath(QStringLiteral("output")), qsReason);
            QCOMPARE(qsError, nResult == 0 ? QString() : qsExpected);
        }
    }
}

// The word is what the refusal must call the entry. Links are refused whatever they lead to, even
// a regular file.
void TestPlatform::outputTargetRefused_data()
{
    QTest::addColumn<QString>("qsKind");
    QTest::addColumn<QString>("qsWord");

    QTest::newRow("symbolic link to a regular file") << "link to file"
                                                     << "a symbolic link";
    QTest::newRow("dangling symbolic link") << "dangling link"
                                            << "a symbolic link";
    QTest::newRow("symbolic link to a folder") << "link to folder"
                                               << "a symbolic link";
    QTest::newRow("folder") << "folder"
                            << "a folder";
    QTest::newRow("named pipe") << "fifo"
                                << "a named pipe";
    QTest::newRow("socket") << "socket"
                            << "a socket";
    QTest::newRow("character device") << "device"
                                      << "a character device";
    // The path is a link kept by the kernel to a file that is open in this process, so it falls
    // under the same rule as other links.
    QTest::newRow("/proc/self/fd path of an open file") << "proc"
                                                        << "a symbolic link";
}

// Every writer refuses an output that is not a regular file, when it opens the output and
// again right before the rename, and leaves what is there, and nothing else, as it was.
void TestPlatform::outputTargetRefused()
{
    QFETCH(QString, qsKind);
    QFETCH(QString, qsWord);
    // Making a device node needs a privilege that an ordinary user lacks, so the row is skipped
    // instead of failing.
    if (qsKind == QLatin1String("device") && ::geteuid() != 0)
        QSKIP("only root can make a device node");

    QTemporaryDir dir;
    const QString qsFile = dir.filePath(QStringLiteral("file"));
    QVERIFY(WriteAll(qsFile, "keep"));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("subfolder"))));
    const QString qsStaged = dir.filePath(QStringLiteral("staged"));
    QVERIFY(WriteAll(qsStaged, "new"));
    // Stays open for the whole test, because the /proc/self/fd path of the "proc" row exists only
    // as long as the descriptor does.
    const CScopedFd open = OpenFile(qsFile, O_RDONLY);
    QVERIFY(open.IsValid());
    // Makes the kind of entry at qsPath.
    const auto make = [&](const QString& qsPath) {
        const QByteArray baPath = QFile::encodeName(qsPath);
        if (qsKind == QLatin1String("link to file"))
            return QFile::link(qsFile, qsPath);
        if (qsKind == QLatin1String("dangling link"))
            return QFile::link(dir.filePath(QStringLiteral("nowhere")), qsPath);
        if (qsKind == QLatin1String("link to folder"))
            return QFile::link(dir.filePath(QStringLiteral("subfolder")), qsPath);
        if (qsKind == QLatin1String("folder"))
            return QDir().mkdir(qsPath);
        if (qsKind == QLatin1String("fifo"))
            return ::mkfifo(baPath.constData(), 0600) == 0;
        if (qsKind == QLatin1String("device"))
            return ::mknod(baPath.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        // What remains is the socket. Binding a local socket creates its entry on disk, and the
        // entry stays when the descriptor is closed.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The address has a fixed room for the path. Equal length is too long as well: one zero
        // byte must remain after the path as its end.
        if (std::size_t(baPath.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, baPath.constData(), std::size_t(baPath.size()));
        const CScopedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return socket.IsValid() && ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    };
    const bool bProc = qsKind == QLatin1String("proc");
    const QString qsTarget =
        bProc ? QStringLiteral("/proc/self/fd/%1").arg(open.Get()) : dir.filePath(QStringLiteral("target"));
    if (!bProc)
        QVERIFY(make(qsTarget));
    // System entries have to be asked for, or pipes, sockets and dangling links would be missing
    // from both lists.
    const QStringList qslBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const mode_t nModeBefore = LstatMode(qsTarget);
    // For the pipe this reads "<folder>/target is a named pipe; refusing to replace it". All
    // writers must give the same sentence.
    const QString qsRefusal = qsTarget + QStringLiteral(" is ") + qsWord + QStringLiteral("; refusing to replace it");

    QString qsError;
    QVERIFY(!COutputFile::CheckTarget(qsTarget, &qsError));
    QCOMPARE(qsError, qsRefusal);
    QCOMPARE(WriteFileAtomically(qsTarget, "new", &qsError), WriteResult::Refused);
    QCOMPARE(qsError, qsRefusal);
    QCOMPARE(ReplaceFile(qsStaged, qsTarget, &qsError), WriteResult::Refused);
    QCOMPARE(qsError, qsRefusal);
    COutputFile file;
    QVERIFY(!file.Open(qsTarget));
    QCOMPARE(file.ErrorString(), qsRefusal);
    QCOMPARE(file.FailureKind(), WorkResult::Failure::BadInput);

    // Made between the open and the commit, it is found right before the rename.
    if (!bProc) {
        // Nothing is there at the open, so it succeeds; the entry is made only after the data is
        // written. A check made at the open alone would let the commit replace it.
        const QString qsLater = dir.filePath(QStringLiteral("later"));
        COutputFile later;
        QVERIFY2(later.Open(qsLater), qPrintable(later.ErrorString()));
        QVERIFY(::write(later.Handle(), "new", 3) == 3);
        QVERIFY(make(qsLater));
        QVERIFY(!later.Commit());
        QCOMPARE(later.ErrorString(),
                 qsLater + QStringLiteral(" is ") + qsWord + QStringLiteral("; refusing to replace it"));
        QCOMPARE(later.FailureKind(), WorkResult::Failure::BadInput);
        // Made by the same function as the first target, so an untouched entry has the same type
        // and mode.
        QCOMPARE(LstatMode(qsLater), nModeBefore);
    }

    QCOMPARE(LstatMode(qsTarget), nModeBefore);
    // The links in this test lead to this file or to the subfolder, so a write through a link
    // would show here or in the check of the subfolder.
    QCOMPARE(ReadAll(qsFile), QByteArray("keep"));
    QCOMPARE(ReadAll(qsStaged), QByteArray("new"));
    QVERIFY(QDir(dir.filePath(QStringLiteral("subfolder"))).isEmpty());
    QStringList qslAfter =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Made by the test itself after the first listing. A staging file left behind by a writer
    // would still be in the list and fail the comparison.
    qslAfter.removeAll(QStringLiteral("later"));
    QCOMPARE(qslAfter, qslBefore);
}

// 1000 real calls are meant as "never refused", 0 as "refused at the first call". The errors
// listed are answers after which the copy has to go on without the kernel copy.
void TestPlatform::pipelinedCopy_data()
{
    QTest::addColumn<int>("nRealCalls");
    QTest::addColumn<int>("nErrno");
    QTest::addColumn<bool>("bStartWriteback");

    QTest::newRow("kernel copy") << 1000 << 0 << false;
    QTest::newRow("kernel copy, writeback started") << 1000 << 0 << true;
    QTest::newRow("EXDEV at once") << 0 << EXDEV << false;
    QTest::newRow("EXDEV at once, writeback started") << 0 << EXDEV << true;
    QTest::newRow("EINVAL at once") << 0 << EINVAL << false;
    QTest::newRow("ENOSYS at once") << 0 << ENOSYS << false;
    QTest::newRow("EOPNOTSUPP at once") << 0 << EOPNOTSUPP << false;
    QTest::newRow("no progress at once") << 0 << 0 << false;
    // The loop takes over in the middle: it has to continue where the kernel step ended, in both
    // files and in the digests.
    QTest::newRow("EXDEV after one step") << 1 << EXDEV << false;
}

// Copies across several steps of the kernel copy and chunks of the read and write loop,
// from and to offsets inside the files; the digests must cover exactly the copied range.
void TestPlatform::pipelinedCopy()
{
    QFETCH(int, nRealCalls);
    QFETCH(int, nErrno);
    QFETCH(bool, bStartWriteback);

    QTemporaryDir dir;
    // 20 MiB and 12345 bytes, 20983865 in all, so the last piece is not a round size.
    const QByteArray baSource = PatternBytes(20 * (1 << 20) + 12345);
    const QByteArray baHead(5000, 'H');
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("source")), baSource));
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("target")), baHead));
    const CScopedFd source = OpenFile(dir.filePath(QStringLiteral("source")), O_RDONLY);
    const CScopedFd target = OpenFile(dir.filePath(QStringLiteral("target")), O_RDWR);
    QVERIFY(source.IsValid() && target.IsValid());

    // The copy runs from byte 1000 to 77 bytes before the end, 20982788 bytes in all, so one that
    // started at 0 or ran to the end of the source would differ. Neither offset is a multiple of
    // 4096.
    const int nFrom = 1000;
    const int nTo = 4099;
    const int nLength = baSource.size() - nFrom - 77;
    CDigest sha1;
    CDigest sha256;
    QVERIFY(sha1.Init(QStringLiteral("sha1")) && sha256.Init(QStringLiteral("SHA256")));
    // Compared at the end in the rows with a refusal: with one real call it must be 2, so a second
    // try after the refusal would be noticed.
    int nCalls = 0;
    CPipelinedCopy copy(RefusingKernelCopy(nRealCalls, nErrno, &nCalls));
    copy.SetStartWriteback(bStartWriteback);
    QVERIFY2(copy.Copy(source.Get(), nFrom, target.Get(), nTo, std::uint64_t(nLength), {&sha1, &sha256}),
             qPrintable(copy.ErrorString()));

    const QByteArray baCopied = baSource.mid(nFrom, nLength);
    // The target keeps its first 4099 bytes of 'H'. The other 901 are overwritten, and the file
    // ends where the copy ends.
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("target"))), baHead.left(nTo) + baCopied);
    // Qt's own hash of the expected range is the independent reference; bytes hashed twice, left
    // out or taken out of order would change the result.
    QCOMPARE(sha1.FinalHex(), QCryptographicHash::hash(baCopied, QCryptographicHash::Sha1).toHex());
    QCOMPARE(sha256.FinalHex(), QCryptographicHash::hash(baCopied, QCryptographicHash::Sha256).toHex());
    // A refusal is taken as final: the read and write loop does the rest.
    if (nRealCalls < 1000)
        QCOMPARE(nCalls, nRealCalls + 1);
}

void TestPlatform::pipelinedCopyFailures_data()
{
    QTest::addColumn<int>("nErrno");
    QTest::addColumn<int>("nTargetFlags");
    QTest::addColumn<int>("nMissingBytes");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("source ends early") << 0 << O_RDWR << 5 * (1 << 20) << "The data ends";
    QTest::newRow("source ends early, read and write loop") << EXDEV << O_RDWR << 5 * (1 << 20) << "The data ends";
    // Unlike the errors in the table above, EIO is a real failure and must end the copy instead of
    // leading to the read and write loop.
    QTest::newRow("kernel copy fails") << EIO << O_RDWR << 0 << "Cannot copy: ";
    // The kernel copy does not pass the data through the process, so the digest needs a read of
    // the target, which a write-only descriptor refuses.
    QTest::newRow("target cannot be read back for hashing") << 0 << O_WRONLY << 0 << "Cannot read back the copy";
}

void TestPlatform::pipelinedCopyFailures()
{
    QFETCH(int, nErrno);
    QFETCH(int, nTargetFlags);
    QFETCH(int, nMissingBytes);
    QFETCH(QString, qsReason);

    QTemporaryDir dir;
    const QByteArray baSource = PatternBytes(12 * (1 << 20));
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("source")), baSource));
    const CScopedFd source = OpenFile(dir.filePath(QStringLiteral("source")), O_RDONLY);
    // The target does not exist yet, so O_CREAT is added to the row's access mode.
    const CScopedFd target = OpenFile(dir.filePath(QStringLiteral("target")), nTargetFlags | O_CREAT);
    QVERIFY(source.IsValid() && target.IsValid());

    CDigest sha1;
    QVERIFY(sha1.Init(QStringLiteral("sha1")));
    int nCalls = 0;
    CPipelinedCopy copy(RefusingKernelCopy(nErrno == EIO ? 1 : 1000, nErrno, &nCalls));
    // Asks for more than the source holds in the rows with missing bytes: 12 MiB are there and 17
    // MiB are requested.
    QVERIFY(!copy.Copy(source.Get(), 0, target.Get(), 0, std::uint64_t(baSource.size() + nMissingBytes), {&sha1}));
    // Only the beginning is compared, as a system error text may follow it.
    QVERIFY2(copy.ErrorString().startsWith(qsReason), qPrintable(copy.ErrorString()));
}

// The file holds five bytes and the bound is inclusive: 5 is accepted and 4 is not, and an empty
// file passes a bound of 0.
void TestPlatform::inputFile_data()
{
    QTest::addColumn<QString>("qsEntry");
    QTest::addColumn<bool>("bRefuseLinks");
    QTest::addColumn<int>("nMaxBytes");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("regular file") << "file" << true << 5 << QString();
    QTest::newRow("empty file") << "empty" << true << 0 << QString();
    // The bound is far above the file's size; with it the test can see whether memory is taken for
    // the bound or for the content.
    QTest::newRow("small file, bound of 64 MiB") << "file" << true << (64 << 20) << QString();
    QTest::newRow("larger than the bound") << "file" << true << 4 << "larger than 4 bytes";
    QTest::newRow("fifo") << "fifo" << false << 5 << "not a regular file";
    // Following links is allowed here, so the refusal must come from what the link leads to.
    QTest::newRow("link to a fifo, followed") << "link-to-fifo" << false << 5 << "not a regular file";
    QTest::newRow("link to a fifo, refused") << "link-to-fifo" << true << 5 << "a symbolic link";
    QTest::newRow("link to a file, followed") << "link-to-file" << false << 5 << QString();
    QTest::newRow("link to a file, refused") << "link-to-file" << true << 5 << "a symbolic link";
    QTest::newRow("folder") << "folder" << false << 5 << "not a regular file";
    QTest::newRow("character device") << "/dev/null" << false << 5 << "not a regular file";
    QTest::newRow("missing") << "missing" << false << 5 << "cannot open";
}

// Nothing here may block: a fifo without a writer would hang a plain open().
void TestPlatform::inputFile()
{
    QFETCH(QString, qsEntry);
    QFETCH(bool, bRefuseLinks);
    QFETCH(int, nMaxBytes);
    QFETCH(QString, qsReason);

    QTemporaryDir dir;
    QVERIFY(WriteFileAtomically(dir.filePath(QStringLiteral("file")), "12345") == WriteResult::Written);
    QVERIFY(WriteFileAtomically(dir.filePath(QStringLiteral("empty")), QByteArray()) == WriteResult::Written);
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo")), dir.filePath(QStringLiteral("link-to-fifo"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));

    // An entry that begins with a slash is a path of the system, used as it is; the others lie in
    // the temporary folder.
    const QString qsPath = qsEntry.startsWith(QLatin1Char('/')) ? qsEntry : dir.filePath(qsEntry);
    // A marker: a failed read must leave the caller's buffer as it was.
    QByteArray baContent = "untouched";
    QString qsError;
    const bool bRead = ReadInputFile(qsPath, bRefuseLinks ? CInputFile::Links::Refuse : CInputFile::Links::Follow,
                                     nMaxBytes, &baContent, &qsError);
    QCOMPARE(bRead, qsReason.isEmpty());
    if (bRead) {
        QCOMPARE(baContent, qsEntry == QLatin1String("empty") ? QByteArray() : QByteArray("12345"));
        // Read by the file's size and small steps past it, not into a buffer of the whole bound.
        QVERIFY2(baContent.capacity() < (1 << 20), qPrintable(QString::number(baContent.capacity())));
        QCOMPARE(qsError, QString());
    } else {
        QCOMPARE(baContent, QByteArray("untouched"));
        // The message begins with the path as the caller gave it, so for a link it names the link
        // and not its target.
        QVERIFY2(qsError.startsWith(qsPath + QStringLiteral(": ") + qsReason), qPrintable(qsError));
    }
}

// Supplies a main() with a QCoreApplication, which applicationDirPath() needs, but no GUI, so the
// tests run without a display. The moc output is included after it because a Q_OBJECT class
// defined in a source file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
