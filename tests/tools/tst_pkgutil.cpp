#include "platform/CommandRunner.h"
#include "platform/ToolLocations.h"
#include "platform/ToolStatus.h"
#include "support/PackageFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace PackageFixture;

namespace {

// 64 bits wide on purpose: the tables below use 4096 * kMebibyte, which is 4294967296 and does not
// fit in 32 bits.
constexpr quint64 kMebibyte = 1 << 20;

// The file, or a mark that no file holds, so two unreadable files never compare equal.
QByteArray ContentOrMark(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The kind of entry at qsPath (S_IFREG, S_IFIFO, ...), without following a link; 0 when there is none.
mode_t LstatType(const QString& qsPath)
{
    struct stat st;
    return ::lstat(QFile::encodeName(qsPath).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Hidden and System bring in dot files, named pipes and dangling links, which a plain listing
// leaves out; a leftover of that kind would otherwise go unnoticed. The order by name lets callers
// compare with a literal list.
QStringList Entries(const QString& qsFolder)
{
    return QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A realistic package with one more entry appended, so that good entries are written
// before the bad one and the clean-up is exercised.
QByteArray WithExtraEntries(const Tree& extra)
{
    return XarArchive(FlatTree(Edition::Editor) + extra);
}

// A realistic package whose Scripts archive is replaced.
QByteArray WithScriptsArchive(const QByteArray& baScripts)
{
    Tree tree = FlatTree(Edition::Editor);
    // Matches by the end of the path, so the component's folder name does not matter here. The
    // entry keeps its place and mode; only the bytes change.
    for (TreeItem& item : tree)
        if (item.qsPath.endsWith(QLatin1String("/Scripts")))
            item.baData = baScripts;
    return XarArchive(tree);
}

// The default content is for rows where only the path or the mode counts.
TreeItem Item(const QString& qsPath, quint32 nMode = 0644, const QByteArray& baData = QByteArray("x\n"))
{
    return {qsPath, TreeItem::Kind::File, nMode, baData};
}

TreeItem Folder(const QString& qsPath, quint32 nMode = 0755)
{
    return {qsPath, TreeItem::Kind::Directory, nMode, QByteArray()};
}

// The target is carried as the entry's data, unresolved, so it may point outside the tree or at
// nothing. 0777 is the mode Linux reports for a symbolic link.
TreeItem Link(const QString& qsPath, const QByteArray& baTarget)
{
    return {qsPath, TreeItem::Kind::Symlink, 0777, baTarget};
}

// baTarget is the path of another entry in the same archive. The tests here use such entries only
// to see them refused.
TreeItem HardLink(const QString& qsPath, const QByteArray& baTarget)
{
    return {qsPath, TreeItem::Kind::Hardlink, 0644, baTarget};
}

// A realistic package whose Distribution is replaced.
QByteArray WithDistribution(const QByteArray& baDistribution)
{
    Tree tree = FlatTree(Edition::Editor);
    // Compares the whole path, since only the entry at the top of the package is meant.
    for (TreeItem& item : tree)
        if (item.qsPath == QLatin1String("Distribution"))
            item.baData = baDistribution;
    return XarArchive(tree);
}

// Content that compresses extremely well, so an entry can inflate to tens of MiB while the package
// stays small. The size must fit an int.
QByteArray Spaces(quint64 nSize)
{
    return QByteArray(int(nSize), ' ');
}

// QFINDTESTDATA gives an empty string when the file is not found, which the caller has to check.
QString RealPackage(const QString& qsFile)
{
    return QFINDTESTDATA(QStringLiteral("../fixtures/real-packages/") + qsFile);
}

// A tree with the cases a package folder may hold beyond the vendor's layout.
Tree EdgeTree()
{
    QByteArray baBig(int(3 * kMebibyte + 12345), '\0');
    // The low byte of i * 7919 runs through all 256 values, and i >> 11 changes the pattern every
    // 2048 bytes: byte 0 is 0, byte 2048 is 1. A chunk copied to the wrong place therefore shows
    // up, where a plain 256-byte cycle would hide it.
    for (int i = 0; i < baBig.size(); ++i)
        baBig[i] = char((quint32(i) * 7919u) ^ (quint32(i) >> 11));
    // Each entry is a case of its own: an empty file, an empty folder, a name with a space and
    // non-ASCII letters, links, and modes tighter than usual. The folder a/b/c is 0555 and still
    // holds a file, so for a user other than root its mode can be set only after the content is
    // written. The Payload starts 1000 bytes into the pattern, so it cannot be mistaken for
    // big.bin.
    return {Item(QStringLiteral("Distribution"), 0644, FlatTree(Edition::Reader).at(0).baData),
            Item(QStringLiteral("empty"), 0644, QByteArray()),
            Folder(QStringLiteral("empty folder")),
            Folder(QStringLiteral("a")),
            Folder(QStringLiteral("a/b"), 0700),
            Folder(QStringLiteral("a/b/c"), 0555),
            Item(QStringLiteral("a/b/c/Résumé file.txt"), 0444, "read-only\n"),
            Link(QStringLiteral("a/link"), "b/c/Résumé file.txt"),
            Item(QStringLiteral("big.bin"), 0600, baBig),
            Folder(QStringLiteral("X.pkg")),
            Item(QStringLiteral("X.pkg/PackageInfo"), 0644, "<pkg-info identifier=\"x\"/>\n"),
            Item(QStringLiteral("X.pkg/Payload"), 0644, baBig.mid(1000)),
            Folder(QStringLiteral("X.pkg/Scripts"), 0750),
            Item(QStringLiteral("X.pkg/Scripts/postinstall"), 0755, "#!/bin/sh\nexit 0\n"),
            Link(QStringLiteral("X.pkg/Scripts/postupgrade"), "postinstall"),
            Folder(QStringLiteral("X.pkg/Scripts/tools")),
            Item(QStringLiteral("X.pkg/Scripts/tools/private.conf"), 0600, "secret=1\n")};
}

} // namespace

// Lets a test table hold a Tree: addColumn<Tree>() and QFETCH pass values through QVariant, which
// has to know the type. It must stand at global scope and before the first use.
Q_DECLARE_METATYPE(PackageFixture::Tree)

class TestPkgutil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every row, not just before every slot, so a row never sees what an
    // earlier one left.
    void init();

    void expand_data();
    void expand();
    void flattenIsReadByIndependentReaders_data();
    void flattenIsReadByIndependentReaders();
    void roundTrip_data();
    void roundTrip();
    void packageInfo_data();
    void packageInfo();
    void realPackages_data();
    void realPackages();

    void hostileExpand_data();
    void hostileExpand();
    void expandRefusesExistingTarget_data();
    void expandRefusesExistingTarget();
    void failedFlattenKeepsOutput_data();
    void failedFlattenKeepsOutput();
    void usage_data();
    void usage();
    void namedPipeRefusedAtOnce_data();
    void namedPipeRefusedAtOnce();
    void failedWriteIsFailedWork_data();
    void failedWriteIsFailedWork();

private:
    QString Sandbox() const { return m_sandbox.path(); }
    // Lies within the sandbox, so even an expansion that does escape its target folder through
    // this path stays inside the temporary directory.
    QString Outside() const { return m_sandbox.path() + QStringLiteral("/outside"); }

    QTemporaryDir m_sandbox;
};

void TestPkgutil::initTestCase()
{
    QVERIFY(m_sandbox.isValid());
    QVERIFY2(QFileInfo(StandInPath(QStringLiteral("pkgutil"))).isExecutable(),
             qPrintable(StandInPath(QStringLiteral("pkgutil"))));
    QVERIFY2(QFileInfo(StandInPath(QStringLiteral("installer"))).isExecutable(),
             qPrintable(StandInPath(QStringLiteral("installer"))));
}

// Every test starts from a sandbox holding only the folder "outside" with the file
// "keep", which hostile packages aim at; a removal that followed a link would take it.
void TestPkgutil::init()
{
    for (const QString& qsName : Entries(Sandbox())) {
        const QString qsPath = Sandbox() + QLatin1Char('/') + qsName;
        // isDir() follows links and is true for a link to a folder, hence the extra question about
        // links: such an entry is removed as a file, which takes the link and leaves its target
        // alone.
        QFileInfo info(qsPath);
        if (info.isDir() && !info.isSymLink())
            QDir(qsPath).removeRecursively();
        else
            QFile::remove(qsPath);
    }
    // The loop above removed this folder too. Making it afresh means damage done by one row cannot
    // fail the next.
    QVERIFY(QDir().mkpath(Outside()));
    QVERIFY(WriteFile(Outside() + QStringLiteral("/keep"), "keep\n"));
}

void TestPkgutil::expand_data()
{
    QTest::addColumn<QByteArray>("baPackage");
    QTest::addColumn<Tree>("expected");

    // Every fixture carries what a reader must skip: a signature in the table of contents
    // and the heap, extended attributes and Finder times.
    QTest::newRow("editor") << XarArchive(FlatTree(Edition::Editor)) << ExpandedTree(Edition::Editor);
    QTest::newRow("reader") << XarArchive(FlatTree(Edition::Reader)) << ExpandedTree(Edition::Reader);
    // The first option asks for a bare component package, one without a Distribution, as
    // packageInfo_data() also uses it.
    const PackageOptions component{true, QByteArray(), 0};
    QTest::newRow("component package") << XarArchive(FlatTree(Edition::Editor, component))
                                       << ExpandedTree(Edition::Editor, component);
    // More than the copy pipeline's ring of buffers, not a multiple of its chunk.
    const PackageOptions large{false, QByteArray(), int(5 * kMebibyte + 777)};
    // 5 MiB + 777 is 5243657 bytes, an odd number, so a last, partly filled chunk is certain for
    // any even chunk size.
    QTest::newRow("payload of many chunks")
        << XarArchive(FlatTree(Edition::Reader, large)) << ExpandedTree(Edition::Reader, large);
    // The expected tree is that of the plain editor row: bytes that no entry refers to must be
    // neither an error nor part of an entry.
    QTest::newRow("data after the heap") << XarArchive(FlatTree(Edition::Editor)) + QByteArray(20, '\x55')
                                         << ExpandedTree(Edition::Editor);
    XarOptions sha256;
    sha256.qsChecksumStyle = QStringLiteral("sha256");
    QTest::newRow("sha256 checksums") << XarArchive(FlatTree(Edition::Reader), sha256) << ExpandedTree(Edition::Reader);
    // The Payload entry gets a second name equal to its first. That is accepted; two names that
    // differ are refused, see hostileExpand_data().
    XarOptions repeatedName;
    repeatedName.qsRenamedEntry = ComponentFolder(Edition::Editor) + QStringLiteral("/Payload");
    repeatedName.qsSecondName = QStringLiteral("Payload");
    QTest::newRow("name repeated, as Apple's tools write it")
        << XarArchive(FlatTree(Edition::Editor), repeatedName) << ExpandedTree(Edition::Editor);

    // Set-id and sticky bits of outside entries are dropped; the permission bits stay.
    const QString qsComponent = ComponentFolder(Edition::Editor) + QLatin1Char('/');
    Tree modes = FlatTree(Edition::Editor);
    Tree modesExpanded = ExpandedTree(Edition::Editor);
    Tree scripts{Folder(QStringLiteral("."))};
    // Takes a copy of each item, because the path and mode are changed for the archive only.
    // postinstall gets 06755 and the other script 01755; with the special bits gone both come out
    // as 0755, so modesExpanded needs no change for them.
    for (TreeItem item : ScriptsTree(Edition::Editor)) {
        item.qsPath.prepend(QStringLiteral("./"));
        item.nMode = item.qsPath == QLatin1String("./postinstall") ? 06755 : 01755;
        scripts << item;
    }
    for (TreeItem& item : modes)
        if (item.qsPath == qsComponent + QStringLiteral("Scripts"))
            item.baData = CpioOdcGzip(scripts);
    // Folders and files, each with a different mix of special bits, so that a reader masking only
    // some of them fails.
    modes << Item(QStringLiteral("Resources/setuid tool"), 04755)
          << Item(QStringLiteral("Resources/setgid tool"), 02711) << Folder(QStringLiteral("Resources/shared"), 01777)
          << Folder(QStringLiteral("Resources/group"), 02775);
    // The same entries after masking with 0777: 04755 becomes 0755, 02711 becomes 0711, 01777
    // becomes 0777 and 02775 becomes 0775.
    modesExpanded << Item(QStringLiteral("Resources/setuid tool"), 0755)
                  << Item(QStringLiteral("Resources/setgid tool"), 0711)
                  << Folder(QStringLiteral("Resources/shared"), 0777)
                  << Folder(QStringLiteral("Resources/group"), 0775);
    QTest::newRow("set-id and sticky bits dropped") << XarArchive(modes) << modesExpanded;

    // Close to what one expansion may inflate: 30 MiB from a zlib entry, 30 MiB from Scripts.
    Tree nearBound = FlatTree(Edition::Editor);
    // Built up item by item rather than copied, since the replaced archive holds postinstall
    // alone: that file is expected with its new content, preinstall is left out, and the rest is
    // as usual.
    Tree nearBoundExpanded;
    for (TreeItem& item : nearBound)
        if (item.qsPath == qsComponent + QStringLiteral("Scripts"))
            item.baData = InflatingScriptsArchive(QStringLiteral("./postinstall"), 30 * kMebibyte);
    for (const TreeItem& item : ExpandedTree(Edition::Editor)) {
        if (item.qsPath == qsComponent + QStringLiteral("Scripts/postinstall"))
            nearBoundExpanded << Item(item.qsPath, 0755, Spaces(30 * kMebibyte));
        else if (item.qsPath != qsComponent + QStringLiteral("Scripts/preinstall"))
            nearBoundExpanded << item;
    }
    // Together with the script this makes 62914560 bytes, which leaves 4194304 below the limit of
    // 67108864 for the archive's headers and the other entries. The rows in hostileExpand_data()
    // come from the other side of that limit.
    const TreeItem fill = Item(QStringLiteral("Resources/fill.txt"), 0644, Spaces(30 * kMebibyte));
    nearBound << fill;
    nearBoundExpanded << fill;
    QTest::newRow("60 MiB inflated") << XarArchive(nearBound) << nearBoundExpanded;
}

// Expands one good package into a folder that does not exist yet and compares the whole result
// with the expected tree, so an entry too many fails as much as a missing one.
void TestPkgutil::expand()
{
    QFETCH(QByteArray, baPackage);
    QFETCH(Tree, expected);
    const QString qsPackage = Sandbox() + QStringLiteral("/in.pkg");
    const QString qsFolder = Sandbox() + QStringLiteral("/expanded");
    QVERIFY(WriteFile(qsPackage, baPackage));

    const CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsFolder});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    bool bOk = false;
    // bOk tells a tree that could not be read in full from one that is merely different.
    const Tree expanded = ReadTree(qsFolder, &bOk);
    QVERIFY(bOk);
    // Scripts is a folder with executable scripts; Payload and Bom are byte for byte the archived files.
    QCOMPARE(Describe(expanded), Describe(expected));
}

void TestPkgutil::flattenIsReadByIndependentReaders_data()
{
    // The edition travels as an int, which Qt Test can store without a declaration of its own; the
    // slot casts it back.
    QTest::addColumn<int>("nEdition");
    QTest::newRow("editor") << int(Edition::Editor);
    QTest::newRow("reader") << int(Edition::Reader);
}

void TestPkgutil::flattenIsReadByIndependentReaders()
{
    QFETCH(int, nEdition);
    const Edition edition = Edition(nEdition);
    const QString qsBsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    const QString qs7zz = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    const QString qsCpio = QStandardPaths::findExecutable(QStringLiteral("cpio"));
    const QString qsPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString qsGzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (qsBsdtar.isEmpty() || qs7zz.isEmpty() || qsCpio.isEmpty() || qsPython.isEmpty() || qsGzip.isEmpty())
        QSKIP("bsdtar, 7zz, cpio, gzip and python3 are needed as independent readers (scripts/setup installs them)");

    const QString qsTree = Sandbox() + QStringLiteral("/tree");
    const QString qsPackage = Sandbox() + QStringLiteral("/out.pkg");
    QVERIFY(QDir().mkpath(qsTree));
    // The folder's own set-id and sticky bits are stored as they are.
    QVERIFY(WriteTree(qsTree, ExpandedTree(edition) << Item(QStringLiteral("Resources/setuid tool"), 04755)
                                                    << Folder(QStringLiteral("Resources/shared"), 01777)));
    const CommandResult flatten =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--flatten"), qsTree, qsPackage});
    QVERIFY2(flatten.bSuccess, flatten.baStdErr.constData());

    // bsdtar lists every entry of the flat package, Scripts as one archive file.
    const CommandResult listing = RunCaptured(qsBsdtar, {QStringLiteral("-tvf"), qsPackage});
    QVERIFY2(listing.bSuccess, listing.baStdErr.constData());
    const QString qsListing = QString::fromUtf8(listing.baStdOut);
    // The space before and the newline after the path make it match as a whole name at the end of
    // a line; a bare "Payload" would also be found inside a longer path.
    for (const TreeItem& item : FlatTree(edition))
        QVERIFY2(qsListing.contains(QLatin1Char(' ') + item.qsPath + QLatin1Char('\n')), qPrintable(item.qsPath));

    // The text is asked for besides the exit status, so a run that succeeds without confirming the
    // test does not pass.
    const CommandResult test = RunCaptured(qs7zz, {QStringLiteral("t"), qsPackage});
    QVERIFY2(test.bSuccess && test.baStdOut.contains("Everything is Ok"), test.baStdOut.constData());

    // Table of contents, its checksum, every file's checksums, distinct ids, owner 0 and
    // group 80, stored data at 4 KiB boundaries of the file.
    const CommandResult check =
        RunCaptured(qsPython, {QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsPackage, QStringLiteral("--aligned")});
    QVERIFY2(check.bSuccess, check.baStdOut.constData());
    const QStringList qslLines = QString::fromUtf8(check.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last line is the verdict and must be checked before the loop below, which leaves that
    // line out and takes the others as entries: path, kind, mode, owner, group.
    QCOMPARE(qslLines.constLast(), QStringLiteral("OK"));
    for (const QString& qsLine : qslLines.mid(0, qslLines.size() - 1))
        QVERIFY2(qsLine.endsWith(QLatin1String(" 0 80")), qPrintable(qsLine));
    // Flattening keeps 04755 and 01777 as they are, whereas expanding drops these bits. The split
    // is deliberate: the bits of one's own folder are stored, those of a package from elsewhere
    // are not applied.
    QVERIFY(qslLines.contains(QStringLiteral("Resources/setuid tool file 04755 0 80")));
    QVERIFY(qslLines.contains(QStringLiteral("Resources/shared directory 01777 0 80")));

    // GNU cpio reads the Scripts archive: "." and "./name", scripts executable.
    const QString qsScriptsPath = ComponentFolder(edition) + QStringLiteral("/Scripts");
    const QString qsExtract = Sandbox() + QStringLiteral("/extract");
    QVERIFY(QDir().mkpath(qsExtract));
    const QString qsPayloadPath = ComponentFolder(edition) + QStringLiteral("/Payload");
    // Only two entries are taken out: Scripts for the steps below and Payload for a comparison of
    // its bytes.
    QVERIFY(RunCaptured(qsBsdtar, {QStringLiteral("-xf"), qsPackage, QStringLiteral("-C"), qsExtract, qsScriptsPath,
                                   qsPayloadPath})
                .bSuccess);
    // bsdtar skips the gaps before the aligned stored data to the right bytes.
    for (const TreeItem& item : FlatTree(edition))
        if (item.qsPath == qsPayloadPath)
            QCOMPARE(ReadAll(qsExtract + QLatin1Char('/') + qsPayloadPath), item.baData);
    // With -c the output goes to stdout and the extracted file stays. cpio needs the plain
    // archive, so the bytes go through a file of their own.
    const CommandResult gunzip =
        RunCaptured(qsGzip, {QStringLiteral("-dc"), qsExtract + QLatin1Char('/') + qsScriptsPath});
    QVERIFY2(gunzip.bSuccess, gunzip.baStdErr.constData());
    const QString qsCpioFile = Sandbox() + QStringLiteral("/scripts.cpio");
    QVERIFY(WriteFile(qsCpioFile, gunzip.baStdOut));
    const CommandResult cpio = RunCaptured(qsCpio, {QStringLiteral("-itv"), QStringLiteral("--file=") + qsCpioFile});
    QVERIFY2(cpio.bSuccess, cpio.baStdErr.constData());
    QStringList qslCpio = QString::fromUtf8(cpio.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Just the folder itself and the two scripts, in this order. GNU cpio prints its block count
    // to stderr, so it does not add a line here.
    QCOMPARE(qslCpio.size(), 3);
    QVERIFY2(qslCpio.at(0).startsWith(QLatin1String("drwxr-xr-x")) && qslCpio.at(0).endsWith(QLatin1String(" .")),
             qPrintable(qslCpio.at(0)));
    QVERIFY2(qslCpio.at(1).startsWith(QLatin1String("-rwxr-xr-x")) &&
                 qslCpio.at(1).endsWith(QLatin1String(" ./postinstall")),
             qPrintable(qslCpio.at(1)));
    QVERIFY2(qslCpio.at(2).startsWith(QLatin1String("-rwxr-xr-x")) &&
                 qslCpio.at(2).endsWith(QLatin1String(" ./preinstall")),
             qPrintable(qslCpio.at(2)));
}

void TestPkgutil::roundTrip_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::newRow("vendor editor package") << ExpandedTree(Edition::Editor);
    QTest::newRow("component package") << ExpandedTree(Edition::Reader, PackageOptions{true, QByteArray(), 0});
    // The only row with links and unusual modes, and the one the chmod calls at the end of
    // roundTrip() are for.
    QTest::newRow("links, modes, empty and large entries") << EdgeTree();
}

void TestPkgutil::roundTrip()
{
    QFETCH(Tree, tree);
    const QString qsTree = Sandbox() + QStringLiteral("/tree");
    const QString qsPackage = Sandbox() + QStringLiteral("/round.pkg");
    const QString qsExpanded = Sandbox() + QStringLiteral("/expanded");
    QVERIFY(QDir().mkpath(qsTree));
    QVERIFY(WriteTree(qsTree, tree));

    const CommandResult flatten =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--flatten"), qsTree, qsPackage});
    QVERIFY2(flatten.bSuccess, flatten.baStdErr.constData());
    const CommandResult expand =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsExpanded});
    QVERIFY2(expand.bSuccess, expand.baStdErr.constData());

    bool bOk = false;
    // The expectation is read back from disk, so both sides of the comparison went through the
    // same reader.
    const QStringList qslExpected = Describe(ReadTree(qsTree, &bOk));
    QVERIFY(bOk);
    QCOMPARE(Describe(ReadTree(qsExpanded, &bOk)), qslExpected);
    QVERIFY(bOk);
    // Ties the folder on disk to the tree in memory. Without it, a mode or link lost while writing
    // the input would be missing on both sides and the test would pass.
    QCOMPARE(qslExpected, Describe(tree));

    // A read-only folder of the expanded tree must not block the clean-up of the test.
    for (const char* pszFolder : {"a/b/c", "a/b"})
        ::chmod(QFile::encodeName(qsExpanded + QLatin1Char('/') + QLatin1String(pszFolder)).constData(), 0755);
    // The source tree needs the same, or the next init() could not empty it. In rows without these
    // folders chmod fails, which does no harm, so its result is not looked at.
    for (const char* pszFolder : {"a/b/c", "a/b"})
        ::chmod(QFile::encodeName(qsTree + QLatin1Char('/') + QLatin1String(pszFolder)).constData(), 0755);
}

void TestPkgutil::packageInfo_data()
{
    QTest::addColumn<QByteArray>("baPackage");
    // The lines expected on stdout, in order; an empty list means that the tool must fail.
    QTest::addColumn<QStringList>("qslTitles");

    // The package's title comes first and the titles of its choices follow. Equal titles are
    // repeated, not merged.
    QTest::newRow("editor") << XarArchive(FlatTree(Edition::Editor))
                            << QStringList{"Orvex PDF Editor", "Orvex PDF Editor", "Orvex PDF Editor Application"};
    QTest::newRow("reader") << XarArchive(FlatTree(Edition::Reader))
                            << QStringList{"Orvex PDF Reader", "Orvex PDF Reader", "Orvex PDF Reader Application"};
    QTest::newRow("component package without Distribution")
        << XarArchive(FlatTree(Edition::Reader, PackageOptions{true, QByteArray(), 0}))
        << QStringList{"com.orvex.pdfreader"};
    // Without a title element the choices' titles are what remains. The package reference inside
    // the first choice must not show up, since references count only when there is no title at
    // all.
    const QByteArray baChoices = "<installer-gui-script minSpecVersion=\"2\">\n"
                                 "    <choice id=\"a\" title=\"Orvex PDF Editor\"><pkg-ref id=\"com.a\"/></choice>\n"
                                 "    <choice id=\"b\" title=\"Orvex PDF Editor Extras\"/>\n"
                                 "</installer-gui-script>\n";
    QTest::newRow("Distribution without a title")
        << WithDistribution(baChoices) << QStringList{"Orvex PDF Editor", "Orvex PDF Editor Extras"};
    // Neither a title nor a choice with one, so the ids of the package references are used.
    // com.orvex.pdfeditor occurs three times, once inside a choice, and is expected once, at the
    // place of its first mention: before com.orvex.helper.
    const QByteArray baReferences =
        "<installer-gui-script minSpecVersion=\"1\">\n"
        "    <pkg-ref id=\"com.orvex.pdfeditor\"><bundle-version/></pkg-ref>\n"
        "    <choice id=\"default\"/>\n"
        "    <choice id=\"c\" visible=\"false\"><pkg-ref id=\"com.orvex.pdfeditor\"/></choice>\n"
        "    <pkg-ref id=\"com.orvex.helper\" version=\"1\">#Helper.pkg</pkg-ref>\n"
        "    <pkg-ref id=\"com.orvex.pdfeditor\" version=\"1\">#Orvex_PDF_Editor.pkg</pkg-ref>\n"
        "</installer-gui-script>\n";
    QTest::newRow("Distribution without any title")
        << WithDistribution(baReferences) << QStringList{"com.orvex.pdfeditor", "com.orvex.helper"};
    // A well-formed Distribution whose one choice has neither title nor reference: there is
    // nothing to show, and that is a failure rather than an empty success.
    QTest::newRow("Distribution naming nothing")
        << WithDistribution("<installer-gui-script minSpecVersion=\"2\"><choice id=\"a\"/></installer-gui-script>")
        << QStringList();
    // A valid archive, unlike the next row's file, so the failure must come from what the package
    // lacks and not from its format.
    QTest::newRow("neither Distribution nor PackageInfo")
        << XarArchive({Item(QStringLiteral("Payload"))}) << QStringList();
    QTest::newRow("not a package") << QByteArray("%PDF-1.7\n") << QStringList();
}

void TestPkgutil::packageInfo()
{
    QFETCH(QByteArray, baPackage);
    QFETCH(QStringList, qslTitles);
    const QString qsPackage = Sandbox() + QStringLiteral("/info.pkg");
    QVERIFY(WriteFile(qsPackage, baPackage));

    const CommandResult result = RunCaptured(StandInPath(QStringLiteral("installer")),
                                             {QStringLiteral("-pkginfo"), QStringLiteral("-pkg"), qsPackage});
    // An empty expectation turns the test round: the program must have started and ended with a
    // positive status, keep stdout empty so that no caller takes part of an answer for titles, and
    // say something on stderr.
    if (qslTitles.isEmpty()) {
        QVERIFY(result.bStarted);
        QVERIFY2(result.nExitCode > 0, "a failure is an exit status, not a crash");
        QVERIFY(result.baStdOut.isEmpty());
        QVERIFY(!result.baStdErr.isEmpty());
        return;
    }
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    QCOMPARE(QString::fromUtf8(result.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts), qslTitles);
}

void TestPkgutil::realPackages_data()
{
    QTest::addColumn<QString>("qsFile");
    QTest::addColumn<QStringList>("qslTitles");

    // productbuild wrote no title and no choice titles: the package reference names the package.
    const QStringList qslNudge{"com.github.macadmins.Nudge.LaunchAgent"};
    QTest::newRow("signed by productsign, names repeated") << "goxar-valid.pkg" << qslNudge;
    // Damaged signatures change nothing here: neither expanding nor showing titles depends on
    // them, so these rows expect the same as the intact package.
    QTest::newRow("RSA signature damaged") << "goxar-bad_signature.pkg" << qslNudge;
    QTest::newRow("CMS signature damaged") << "goxar-bad_x_signature.pkg" << qslNudge;
    QTest::newRow("unsigned, with a title") << "relic-dummy.pkg" << QStringList{"dummy", "dummy", "dummy"};
}

// Packages made by Apple's tools expand to what an independent reader extracts, flatten
// to a package that expands to the same tree again, and show their titles.
void TestPkgutil::realPackages()
{
    QFETCH(QString, qsFile);
    QFETCH(QStringList, qslTitles);
    const QString qsPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString qsBsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (qsPython.isEmpty() || qsBsdtar.isEmpty())
        QSKIP("python3 and bsdtar are needed as independent readers (scripts/setup installs them)");
    const QString qsPackage = RealPackage(qsFile);
    QVERIFY2(!qsPackage.isEmpty(), qPrintable(qsFile));
    const QString qsExpanded = Sandbox() + QStringLiteral("/expanded");
    const QString qsReference = Sandbox() + QStringLiteral("/reference");
    const QString qsFlat = Sandbox() + QStringLiteral("/flat.pkg");
    const QString qsAgain = Sandbox() + QStringLiteral("/again");

    // On failure the list holds the error text, so QCOMPARE prints the reason instead of an empty
    // list. QVERIFY cannot be used inside the lambda, because it returns without a value.
    const auto titlesOf = [](const QString& qsPath) {
        const CommandResult result = RunCaptured(StandInPath(QStringLiteral("installer")),
                                                 {QStringLiteral("-pkginfo"), QStringLiteral("-pkg"), qsPath});
        return result.bSuccess ? QString::fromUtf8(result.baStdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                               : QStringList{QStringLiteral("failed: ") + QString::fromUtf8(result.baStdErr)};
    };
    QCOMPARE(titlesOf(qsPackage), qslTitles);

    CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsExpanded});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    // The script's own extraction is the reference. Its last line must be OK as well, so a
    // reference taken from a package it found faulty is not used.
    result = RunCaptured(qsPython,
                         {QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsPackage, QStringLiteral("--extract"), qsReference});
    QVERIFY2(result.bSuccess && result.baStdOut.endsWith("OK\n"), result.baStdOut.constData());

    // Every file is byte for byte what the independent reader extracted; a Scripts archive
    // is unpacked into a folder that holds what bsdtar unpacks from it.
    bool bOk = false;
    const Tree expanded = ReadTree(qsExpanded, &bOk);
    QVERIFY(bOk);
    // Looked up by path, because the two trees need not list their entries in the same order.
    QHash<QString, TreeItem> expandedByPath;
    for (const TreeItem& item : expanded)
        expandedByPath.insert(item.qsPath, item);
    QStringList qslNames;
    for (const TreeItem& item : ReadTree(qsReference, &bOk)) {
        // Only files are compared one by one; a file at the right path already implies its
        // folders.
        if (item.kind != TreeItem::Kind::File)
            continue;
        // Keeps the last part of the path, so a Payload counts whichever component folder holds
        // it.
        qslNames << item.qsPath.section(QLatin1Char('/'), -1);
        if (!item.qsPath.endsWith(QLatin1String("/Scripts"))) {
            QVERIFY2(expandedByPath.contains(item.qsPath), qPrintable(item.qsPath));
            QVERIFY2(expandedByPath.value(item.qsPath).kind == TreeItem::Kind::File, qPrintable(item.qsPath));
            QVERIFY2(expandedByPath.value(item.qsPath).baData == item.baData, qPrintable(item.qsPath));
            continue;
        }
        const QString qsScripts = Sandbox() + QStringLiteral("/scripts");
        QVERIFY(QDir().mkpath(qsScripts));
        // The p option restores the archived modes, without which the comparison of the scripts'
        // modes below would measure the umask.
        result = RunCaptured(qsBsdtar, {QStringLiteral("-xpf"), qsReference + QLatin1Char('/') + item.qsPath,
                                        QStringLiteral("-C"), qsScripts});
        QVERIFY2(result.bSuccess, result.baStdErr.constData());
        Tree unpacked = ReadTree(qsScripts, &bOk);
        // Two empty lists would compare equal, so an archive that gave nothing has to fail here.
        QVERIFY(!unpacked.isEmpty());
        // Paths from the unpacked archive start at its own root; the prefix moves them to where
        // the expanded package has them.
        for (TreeItem& script : unpacked)
            script.qsPath.prepend(item.qsPath + QLatin1Char('/'));
        // Everything below the Scripts folder, without the folder itself: the slash at the end of
        // the prefix leaves that out, and names such as ScriptsOld too.
        Tree inExpanded;
        for (const TreeItem& expandedItem : expanded)
            if (expandedItem.qsPath.startsWith(item.qsPath + QLatin1Char('/')))
                inExpanded << expandedItem;
        QCOMPARE(Describe(inExpanded), Describe(unpacked));
    }
    QVERIFY(bOk);
    // Shows that the loop met the files that matter; a reference without a Payload would otherwise
    // pass with nothing compared.
    for (const char* pszName : {"Distribution", "PackageInfo", "Bom", "Payload"})
        QVERIFY2(qslNames.contains(QLatin1String(pszName)), pszName);

    // Flattened and expanded again: the same tree, modes included; the titles stay.
    result = RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--flatten"), qsExpanded, qsFlat});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    result = RunCaptured(qsPython, {QStringLiteral(ORVEX_XAR_CHECK_SCRIPT), qsFlat, QStringLiteral("--aligned")});
    QVERIFY2(result.bSuccess && result.baStdOut.endsWith("OK\n"), result.baStdOut.constData());
    result = RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsFlat, qsAgain});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    // Compared with the first expansion, not with the reference, where Scripts is still an
    // archive.
    QCOMPARE(Describe(ReadTree(qsAgain, &bOk)), Describe(expanded));
    QVERIFY(bOk);
    QCOMPARE(titlesOf(qsFlat), qslTitles);
}

// Each row is a package that must be refused, with words that must occur in the first line of the
// error. Most rows start from a realistic package and spoil one thing, so that nothing else can be
// the cause of the refusal.
void TestPkgutil::hostileExpand_data()
{
    QTest::addColumn<QByteArray>("baPackage");
    QTest::addColumn<QString>("qsReason");

    // Absolute, yet inside the sandbox: if the tool did write there, hostileExpand() would find
    // the extra file beside keep.
    const QString qsAbsolute = Outside() + QStringLiteral("/x");
    const QByteArray baOutside = QFile::encodeName(Outside());
    const QString qsPayload = ComponentFolder(Edition::Editor) + QStringLiteral("/Payload");
    const QByteArray baGood = XarArchive(FlatTree(Edition::Editor));

    QTest::newRow("entry ../x") << WithExtraEntries({Item(QStringLiteral("../x"))}) << "contains \"..\"";
    QTest::newRow("entry /abs/x") << WithExtraEntries({Item(qsAbsolute)}) << "absolute path";
    QTest::newRow("entry dir/../../x") << WithExtraEntries(
                                              {Folder(QStringLiteral("dir")), Item(QStringLiteral("dir/../../x"))})
                                       << "contains \"..\"";
    // The link alone is allowed. It is the second entry, whose path leads through the link, that
    // would write into the outside folder.
    QTest::newRow("entry under a symbolic link")
        << WithExtraEntries({Link(QStringLiteral("link"), baOutside), Item(QStringLiteral("link/x"))})
        << "The entry link/x passes through the symbolic link link";
    // The realistic package already has a folder Resources, so one more is enough for a duplicate.
    QTest::newRow("two folders of the same name")
        << WithExtraEntries({Folder(QStringLiteral("Resources"))}) << "names the entry \"Resources\" twice";
    QTest::newRow("hard link") << WithExtraEntries({HardLink(QStringLiteral("copy"), "Distribution")})
                               << "is a hard link, which is not supported";
    XarOptions twoNames;
    twoNames.qsRenamedEntry = QStringLiteral("Distribution");
    twoNames.qsSecondName = QStringLiteral("Other");
    QTest::newRow("entry with two different names")
        << XarArchive(FlatTree(Edition::Editor), twoNames) << "has the two names \"Distribution\" and \"Other\"";
    XarOptions misdeclared;
    misdeclared.qsMisdeclaredEntry = QStringLiteral("Distribution");
    // Deflate yields at most about 1032 bytes for each compressed byte, so 64 MiB would need some
    // 65000 of them. The entry is refused for that reason, by comparing the two lengths.
    misdeclared.nDeclaredSize = 64 * kMebibyte;
    QTest::newRow("zlib entry declaring more than its length can hold")
        << XarArchive(FlatTree(Edition::Editor), misdeclared) << "compressed bytes can hold";

    XarOptions archived;
    archived.qsWrongArchivedChecksum = qsPayload;
    QTest::newRow("archived checksum mismatch")
        << XarArchive(FlatTree(Edition::Editor), archived) << "does not match its archived checksum";
    // A Payload of megabytes is copied by the kernel and hashed back from the extracted
    // file; a mismatch found at its end still removes everything.
    PackageOptions bigPayload;
    bigPayload.nPayloadFillBytes = int(20 * kMebibyte);
    QTest::newRow("archived checksum mismatch of a 20 MiB stored payload")
        << XarArchive(FlatTree(Edition::Editor, bigPayload), archived) << "does not match its archived checksum";
    // An entry has a checksum of its stored bytes and one of its content. For a payload stored
    // without compression both cover the same bytes, so a reader that checked only one of them
    // would pass the previous row or this one, but not both.
    XarOptions bigExtracted;
    bigExtracted.qsWrongExtractedChecksum = qsPayload;
    QTest::newRow("extracted checksum mismatch of a 20 MiB stored payload")
        << XarArchive(FlatTree(Edition::Editor, bigPayload), bigExtracted) << "does not match its extracted checksum";
    // Here the entry is a compressed one, so the checksum can be compared only after inflating.
    XarOptions extracted;
    extracted.qsWrongExtractedChecksum = QStringLiteral("Distribution");
    QTest::newRow("extracted checksum mismatch")
        << XarArchive(FlatTree(Edition::Editor), extracted) << "does not match its extracted checksum";
    XarOptions toc;
    toc.bWrongTocChecksum = true;
    QTest::newRow("table of contents checksum mismatch")
        << XarArchive(FlatTree(Edition::Editor), toc) << "does not match its checksum";
    // The cut takes the end of the heap; the header and the table of contents stay intact, so it
    // is an entry's range that reaches past the end.
    QTest::newRow("truncated heap") << baGood.left(baGood.size() - 1000) << "beyond the end of the file";
    XarOptions overlong;
    overlong.qsOverlongEntry = qsPayload;
    QTest::newRow("entry length beyond the file")
        << XarArchive(FlatTree(Edition::Editor), overlong) << "beyond the end of the file";
    XarOptions overlongToc;
    overlongToc.bOverlongToc = true;
    QTest::newRow("table of contents longer than the file")
        << XarArchive(FlatTree(Edition::Editor), overlongToc) << "declares a table of contents of";
    // The declared size is the lie here: the stream holds 1 MiB, the header says 4294967296 bytes.
    // That is one more than 32 bits can hold, so a length cut to 32 bits would read as 0. The
    // refusal must rest on the declaration.
    XarOptions hugeToc;
    hugeToc.baCompressedToc = InflatingZlibStream(kMebibyte);
    hugeToc.nInflatedToc = 4096 * kMebibyte;
    QTest::newRow("table of contents declared as 4 GiB") << XarArchive(FlatTree(Edition::Editor), hugeToc) << "at most";
    // The opposite case: a modest declaration of 1 MiB over a stream of 2 GiB. The header gives no
    // hint, so the reader has to stop while inflating.
    XarOptions bombToc;
    bombToc.baCompressedToc = InflatingZlibStream(2048 * kMebibyte);
    bombToc.nInflatedToc = kMebibyte;
    QTest::newRow("table of contents inflating to 2 GiB")
        << XarArchive(FlatTree(Edition::Editor), bombToc) << "inflates to more than its declared";
    QTest::newRow("text file named .pkg")
        << QByteArray("This is a text file, not an installer package.\n") << "does not start with a xar header";
    QTest::newRow("empty file") << QByteArray() << "not a flat package: the file is empty";
    // A xar header is 28 bytes long, so this file is complete up to the point where the table of
    // contents should begin.
    QTest::newRow("header only") << baGood.left(28) << "declares a table of contents of";

    // Packs the entries as a proper gzip-compressed cpio archive inside a realistic package, so
    // the rows below reach the checks on the names within Scripts.
    const auto scripts = [](const Tree& tree) { return WithScriptsArchive(CpioOdcGzip(tree)); };
    const TreeItem root = Folder(QStringLiteral("."));
    QTest::newRow("scripts entry ../x") << scripts({root, Item(QStringLiteral("../x"))}) << "contains \"..\"";
    QTest::newRow("scripts entry /abs/x") << scripts({root, Item(qsAbsolute)}) << "absolute path";
    QTest::newRow("scripts entry ./dir/../../x")
        << scripts({root, Folder(QStringLiteral("./dir")), Item(QStringLiteral("./dir/../../x"))}) << "contains \"..\"";
    QTest::newRow("scripts entry under a symbolic link")
        << scripts({root, Link(QStringLiteral("./link"), baOutside), Item(QStringLiteral("./link/x"))})
        << "passes through the symbolic link";
    QTest::newRow("scripts not an archive") << WithScriptsArchive("garbage") << "not a gzip-compressed cpio archive";
    // The message names the entry as postupgrade, without the leading "./" it has in the archive.
    QTest::newRow("scripts hard link") << scripts({root, Item(QStringLiteral("./postinstall"), 0755),
                                                   HardLink(QStringLiteral("./postupgrade"), "./postinstall")})
                                       << "holds the hard link postupgrade";

    // What one expansion inflates is bounded in all, whatever the package's size: zlib
    // entries and Scripts archives share one budget, so their ratios cannot multiply.
    const QString qsBudget = QStringLiteral("may inflate to at most 67108864 bytes (64 MiB) together");
    const QString qsScripts = ComponentFolder(Edition::Editor) + QStringLiteral("/Scripts");
    // Has the Scripts entry compressed by the package as well. The archive is gzip already, so its
    // content lies under two layers of compression.
    XarOptions compressedScripts;
    compressedScripts.qslCompressedEntries = QStringList{qsScripts};
    const Tree bomb{
        Folder(ComponentFolder(Edition::Editor)),
        Item(ComponentFolder(Edition::Editor) + QStringLiteral("/PackageInfo"), 0644, "<pkg-info identifier=\"x\"/>"),
        Item(qsScripts, 0644, InflatingScriptsArchive(QStringLiteral("./postinstall"), 200 * kMebibyte))};
    const QByteArray baBomb = XarArchive(bomb, compressedScripts);
    // Guards the row itself: were the package to grow, it would no longer show that a tiny file
    // can ask for 200 MiB.
    QVERIFY2(baBomb.size() < 2048, qPrintable(QString::number(baBomb.size())));
    QTest::newRow("package of a kilobyte inflating to 200 MiB in two layers") << baBomb << qsBudget;
    // Each entry alone would fit into the 64 MiB; only their sum of 80 MiB does not. A limit per
    // entry would let this through.
    QTest::newRow("zlib entries of 40 MiB each")
        << WithExtraEntries({Item(QStringLiteral("Resources/a.txt"), 0644, Spaces(40 * kMebibyte)),
                             Item(QStringLiteral("Resources/b.txt"), 0644, Spaces(40 * kMebibyte))})
        << qsBudget;
    // 30 MiB of scripts and 40 MiB from an entry make 70 MiB. Both stay below the limit on their
    // own, so the row fails if the two kinds are counted apart.
    Tree shared = FlatTree(Edition::Editor);
    for (TreeItem& item : shared)
        if (item.qsPath == qsScripts)
            item.baData = InflatingScriptsArchive(QStringLiteral("./postinstall"), 30 * kMebibyte);
    shared << Item(QStringLiteral("Resources/a.txt"), 0644, Spaces(40 * kMebibyte));
    QTest::newRow("zlib entry of 40 MiB and scripts of 30 MiB") << XarArchive(shared) << qsBudget;
}

// Expands a spoilt package and checks three things: the exact exit status, the reason in the first
// line of the error, and that the sandbox looks as it did before the run.
void TestPkgutil::hostileExpand()
{
    QFETCH(QByteArray, baPackage);
    QFETCH(QString, qsReason);
    const QString qsPackage = Sandbox() + QStringLiteral("/in.pkg");
    const QString qsFolder = Sandbox() + QStringLiteral("/expanded");
    QVERIFY(WriteFile(qsPackage, baPackage));

    const CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsFolder});
    QVERIFY(result.bStarted);
    // The exact value matters, since failed work has a status of its own, kToolWorkFailed, which
    // failedWriteIsFailedWork() expects.
    QVERIFY2(result.nExitCode == kToolInputRefused, "a refused package is said so, not a crash or failed work");
    // The reason comes first: it is what a caller reports.
    QVERIFY2(QString::fromUtf8(result.baStdErr).section(QLatin1Char('\n'), 0, 0).contains(qsReason),
             result.baStdErr.constData());
    // Nothing is left: neither the half-expanded folder nor anything beside or outside it.
    QCOMPARE(Entries(Sandbox()), QStringList({QStringLiteral("in.pkg"), QStringLiteral("outside")}));
    QCOMPARE(Entries(Outside()), QStringList{QStringLiteral("keep")});
    QCOMPARE(ContentOrMark(Outside() + QStringLiteral("/keep")), QByteArray("keep\n"));
    // The mark for unreadable files is needed for the row with the empty file: there a package
    // that had vanished would otherwise read as the same empty bytes.
    QCOMPARE(ContentOrMark(qsPackage), baPackage);
}

void TestPkgutil::expandRefusesExistingTarget_data()
{
    QTest::addColumn<QString>("qsKind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("file") << "file";
    QTest::newRow("link to a folder") << "link";
    // A test for existence that follows links says there is nothing here, so this row needs a
    // check of the link itself.
    QTest::newRow("dangling link") << "dangling";
}

void TestPkgutil::expandRefusesExistingTarget()
{
    QFETCH(QString, qsKind);
    const QString qsPackage = Sandbox() + QStringLiteral("/in.pkg");
    const QString qsTarget = Sandbox() + QStringLiteral("/target");
    // A good package, so the existing target is the only thing that can be refused.
    QVERIFY(BuildFlatPackage(qsPackage, Edition::Editor));
    if (qsKind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(qsTarget));
    else if (qsKind == QLatin1String("file"))
        QVERIFY(WriteFile(qsTarget, "keep me\n"));
    else
        QVERIFY(
            QFile::link(qsKind == QLatin1String("link") ? Outside() : Sandbox() + QStringLiteral("/none"), qsTarget));
    // Taken of the whole sandbox after the target is in place. It includes the outside folder, so
    // something written through the link would show.
    const QStringList qslBefore = Describe(ReadTree(Sandbox()));

    const CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--expand"), qsPackage, qsTarget});
    QVERIFY(result.bStarted);
    QVERIFY(result.nExitCode > 0);
    QVERIFY2(result.baStdErr.contains("exists already"), result.baStdErr.constData());
    QCOMPARE(Describe(ReadTree(Sandbox())), qslBefore);
}

void TestPkgutil::failedFlattenKeepsOutput_data()
{
    QTest::addColumn<QString>("qsFault");
    // The tree folder is never made in this row, so flattening has no input at all.
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("named pipe in the tree") << "fifo";
    QTest::newRow("named pipe in Scripts") << "scripts fifo";
}

void TestPkgutil::failedFlattenKeepsOutput()
{
    QFETCH(QString, qsFault);
    const QString qsTree = Sandbox() + QStringLiteral("/tree");
    // A folder with the package alone in it, so a temporary file left beside the output shows up
    // in the listing.
    const QString qsOutputFolder = Sandbox() + QStringLiteral("/output");
    const QString qsPackage = qsOutputFolder + QStringLiteral("/App.pkg");
    QVERIFY(QDir().mkpath(qsOutputFolder));
    // An Edition::Reader package, while the tree to flatten is Edition::Editor: an output that was
    // replaced could not pass for the earlier one.
    const QByteArray baPrevious = XarArchive(FlatTree(Edition::Reader));
    QVERIFY(WriteFile(qsPackage, baPrevious));
    if (qsFault != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(qsTree));
        QVERIFY(WriteTree(qsTree, ExpandedTree(Edition::Editor)));
        // The first name sorts late, so a walk in name order has handled good entries before it
        // meets the pipe. The second lies where the files go into the scripts archive instead of
        // straight into the package.
        const QString qsFifo =
            qsFault == QLatin1String("fifo")
                ? qsTree + QStringLiteral("/zz-pipe")
                : qsTree + QLatin1Char('/') + ComponentFolder(Edition::Editor) + QStringLiteral("/Scripts/pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(qsFifo).constData(), 0644), 0);
    }

    const CommandResult result =
        RunCaptured(StandInPath(QStringLiteral("pkgutil")), {QStringLiteral("--flatten"), qsTree, qsPackage});
    QVERIFY(result.bStarted);
    QVERIFY2(result.nExitCode > 0, result.baStdErr.constData());
    QVERIFY(!result.baStdErr.isEmpty());
    QCOMPARE(ContentOrMark(qsPackage), baPrevious);
    QCOMPARE(Entries(qsOutputFolder), QStringList{QStringLiteral("App.pkg")});
}

void TestPkgutil::usage_data()
{
    QTest::addColumn<QString>("qsTool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("pkgutil without arguments") << "pkgutil" << QStringList();
    QTest::newRow("pkgutil --expand without folder") << "pkgutil" << QStringList{"--expand", "a.pkg"};
    // With one argument --check-signature goes on to the package, as the named pipe rows show;
    // here the third argument makes the call a usage error.
    QTest::newRow("pkgutil unknown option") << "pkgutil" << QStringList{"--check-signature", "a.pkg", "b"};
    QTest::newRow("installer without -pkg") << "installer" << QStringList{"-pkginfo"};
    // Without -pkginfo the call asks for an installation, which must end in the usage text. Like
    // the other files named in these rows, a.pkg does not exist, so the arguments have to be
    // judged before any file is opened.
    QTest::newRow("installer -install") << "installer" << QStringList{"-pkg", "a.pkg", "-target", "/"};
}

void TestPkgutil::usage()
{
    QFETCH(QString, qsTool);
    QFETCH(QStringList, arguments);
    const CommandResult result = RunCaptured(StandInPath(qsTool), arguments);
    QVERIFY(result.bStarted);
    QVERIFY(result.nExitCode > 0);
    QVERIFY2(result.baStdErr.contains("usage:"), result.baStdErr.constData());
}

// A named pipe in place of a package is refused at once, as bad input: a blocking open
// would wait for a writer that never comes.
void TestPkgutil::namedPipeRefusedAtOnce_data()
{
    QTest::addColumn<QString>("qsTool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("nStatus");
    QTest::addColumn<QString>("qsReason");

    // The words between @ signs are placeholders, which the slot replaces with paths in its
    // sandbox.
    QTest::newRow("pkgutil --expand") << "pkgutil" << QStringList{"--expand", "@FIFO@", "@DIR@/expanded"}
                                      << kToolInputRefused << "is not a regular file";
    // This option reports the pipe with status 1, where the other rows expect kToolInputRefused.
    QTest::newRow("pkgutil --check-signature")
        << "pkgutil" << QStringList{"--check-signature", "@FIFO@"} << 1 << "is not a regular file";
    QTest::newRow("installer -pkginfo") << "installer" << QStringList{"-pkginfo", "-pkg", "@FIFO@"} << kToolInputRefused
                                        << "is not a regular file";
    // Here the pipe is the output. Renaming a finished package over it would succeed without a
    // word and destroy the pipe, so the refusal has to be an explicit check.
    QTest::newRow("pkgutil --flatten over a named pipe")
        << "pkgutil" << QStringList{"--flatten", "@TREE@", "@FIFO@"} << kToolInputRefused
        << "is a named pipe; refusing to replace it";
}

void TestPkgutil::namedPipeRefusedAtOnce()
{
    QFETCH(QString, qsTool);
    QFETCH(QStringList, arguments);
    QFETCH(int, nStatus);
    QFETCH(QString, qsReason);
    const QString qsFifo = Sandbox() + QStringLiteral("/in.pkg");
    const QString qsTree = Sandbox() + QStringLiteral("/tree");
    // Nothing ever opens the other end, so a plain open for reading would block until the time
    // limit.
    QCOMPARE(::mkfifo(QFile::encodeName(qsFifo).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(qsTree) && WriteTree(qsTree, ExpandedTree(Edition::Editor)));
    // QFETCH made a local copy of the list, so the placeholders can be replaced in place.
    for (QString& qsArgument : arguments)
        qsArgument.replace(QLatin1String("@FIFO@"), qsFifo)
            .replace(QLatin1String("@TREE@"), qsTree)
            .replace(QLatin1String("@DIR@"), Sandbox());

    // A limit of 20 s instead of the usual two minutes: a tool that blocks on the pipe is killed
    // and fails this row soon.
    const CommandResult result = RunCapturedWithin(StandInPath(qsTool), arguments, 20000);
    // Comes before the comparison of the status so that a run that was killed is reported with its
    // own error text.
    QVERIFY2(result.qsError.isEmpty() || result.nExitCode > 0, qPrintable(result.qsError));
    QCOMPARE(result.nExitCode, nStatus);
    QVERIFY2(QString::fromUtf8(result.baStdErr).section(QLatin1Char('\n'), 0, 0).contains(qsReason),
             result.baStdErr.constData());
    // The pipe must still be a pipe; an entry of the same name could also be a package that
    // replaced it.
    QCOMPARE(LstatType(qsFifo), mode_t(S_IFIFO));
    QCOMPARE(Entries(Sandbox()),
             (QStringList{QStringLiteral("in.pkg"), QStringLiteral("outside"), QStringLiteral("tree")}));
}

// A write the system refuses is failed work, not a refused package, with the system's
// reason first; nothing is left behind, and an earlier output stays as it was. A full and
// a read-only disk are small file systems of their own; a read-only folder refuses only
// a user other than root.
void TestPkgutil::failedWriteIsFailedWork_data()
{
    QTest::addColumn<QString>("qsStep");
    QTest::addColumn<QString>("qsDisk");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("expansion onto a full disk") << "expand"
                                                << "full"
                                                << "No space left on device";
    QTest::newRow("flattening onto a full disk") << "flatten"
                                                 << "full"
                                                 << "No space left on device";
    QTest::newRow("flattening onto a read-only disk") << "flatten"
                                                      << "read-only"
                                                      << "Read-only file system";
    QTest::newRow("expansion into a read-only folder") << "expand"
                                                       << "locked"
                                                       << "Permission denied";
    QTest::newRow("flattening into a read-only folder") << "flatten"
                                                        << "locked"
                                                        << "Permission denied";
}

// Sets up a good package, a good tree and an earlier output, then lets the tool write to a place
// that refuses. The locked folder is made directly with chmod, while the full and read-only disks
// come from RunOnSmallDisk(); both ways fill the same three results, which are checked together at
// the end.
void TestPkgutil::failedWriteIsFailedWork()
{
    QFETCH(QString, qsStep);
    QFETCH(QString, qsDisk);
    QFETCH(QString, qsReason);
    if (qsDisk == QLatin1String("locked") && ::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    // Stays empty until the run, because RunOnSmallDisk() mounts its file system on it.
    const QString qsDir = Sandbox() + QStringLiteral("/disk");
    const QString qsPackage = Sandbox() + QStringLiteral("/in.pkg");
    const QString qsTree = Sandbox() + QStringLiteral("/tree");
    const QString qsEarlier = Sandbox() + QStringLiteral("/out.pkg");
    PackageOptions large;
    // A payload of 1 MiB cannot fit on the disk of 256 KiB used below, so the write is sure to
    // fail part of the way.
    large.nPayloadFillBytes = int(kMebibyte);
    QVERIFY(BuildFlatPackage(qsPackage, Edition::Editor, large));
    QVERIFY(QDir().mkpath(qsTree) && WriteTree(qsTree, ExpandedTree(Edition::Editor, large)));
    // Has the same file name as the output on the disk, so its copy there is the very file that
    // flattening would replace.
    QVERIFY(WriteFile(qsEarlier, "an earlier package\n"));
    QVERIFY(QDir().mkpath(qsDir));
    const bool bExpand = qsStep == QLatin1String("expand");
    const QStringList arguments = bExpand ? QStringList{QStringLiteral("--expand"), qsPackage, qsDir + "/expanded"}
                                          : QStringList{QStringLiteral("--flatten"), qsTree, qsDir + "/out.pkg"};

    CommandResult result;
    QStringList qslLeft;
    QByteArray baEarlier;
    if (qsDisk == QLatin1String("locked")) {
        // Must be done before the chmod, after which nothing can be added to the folder.
        if (!bExpand)
            QVERIFY(QFile::copy(qsEarlier, qsDir + QStringLiteral("/out.pkg")));
        QCOMPARE(::chmod(QFile::encodeName(qsDir).constData(), 0555), 0);
        result = RunCapturedWithin(StandInPath(QStringLiteral("pkgutil")), arguments, 60000);
        ::chmod(QFile::encodeName(qsDir).constData(), 0755);
        // Read after the folder is writable again; that step also lets init() and the sandbox's
        // removal delete what it holds.
        qslLeft = Entries(qsDir);
        baEarlier = bExpand ? QByteArray() : ContentOrMark(qsDir + QStringLiteral("/out.pkg"));
    } else {
        // Only flattening has an earlier output to protect, so expansion gets no seed and starts
        // on an empty disk. The file system is gone once the run ends, so what was on it is known
        // only from the returned struct.
        const SmallDiskRun run =
            RunOnSmallDisk(qsDir, 256, qsDisk == QLatin1String("read-only"), bExpand ? QString() : qsEarlier,
                           QStringList{StandInPath(QStringLiteral("pkgutil"))} + arguments);
        // Where such a file system cannot be set up the tool did not run, so there is nothing to
        // judge and the row is skipped with the reason.
        if (!run.bSetUp)
            QSKIP(qPrintable(run.qsWhyNot));
        result = run.result;
        qslLeft = run.qslEntries;
        baEarlier = run.baSeed;
    }
    // Not kToolInputRefused: the input is good, and a caller must be able to tell a full disk from
    // a bad package.
    QCOMPARE(result.nExitCode, kToolWorkFailed);
    QVERIFY2(QString::fromUtf8(result.baStdErr).section(QLatin1Char('\n'), 0, 0).contains(qsReason),
             result.baStdErr.constData());
    // After a failed expansion the place must be empty, without even the target folder; after a
    // failed flattening it holds the earlier package and no temporary file.
    QCOMPARE(qslLeft, bExpand ? QStringList() : QStringList{QStringLiteral("out.pkg")});
    if (!bExpand)
        QCOMPARE(baEarlier, QByteArray("an earlier package\n"));
}

// The guiless form runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPkgutil)

#include "tst_pkgutil.moc"
