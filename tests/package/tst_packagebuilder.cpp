#include "package/CPackageBuilder.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "platform/ToolLocations.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using FixtureEdition = PackageFixture::Edition;

namespace {

// Entries of qsFolder, hidden ones included.
QStringList entries(const QString& qsFolder)
{
    return QDir(qsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Moves the modification time of qsPath nSeconds into the past, without following a link.
bool age(const QString& qsPath, int nSeconds)
{
    const timespec past{time(nullptr) - nSeconds, 0};
    const timespec times[2] = {past, past};
    return ::utimensat(AT_FDCWD, QFile::encodeName(qsPath).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool makeFolder(const QString& qsPath, int nAgeSeconds)
{
    return QDir().mkpath(qsPath) && PackageFixture::WriteFile(qsPath + QStringLiteral("/left.txt"), "left") &&
           age(qsPath, nAgeSeconds);
}

PackageBuildRequest request(const QString& qsInput, const QString& qsOutput, const EditorXmlData& data)
{
    PackageBuildRequest buildRequest;
    buildRequest.qsInputPackage = qsInput;
    buildRequest.qsOutputPackage = qsOutput;
    buildRequest.pData = &data;
    return buildRequest;
}

} // namespace

// The package build's own folders: unique per build, gone when it ends, and those a
// killed build left are removed by the next one.
class tst_packagebuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameNamedBuildsAtOnce();
    void leftoversOfKilledBuildsRemoved();

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<ScopedEnv> m_pTmpEnv;
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void tst_packagebuilder::initTestCase()
{
    // A temporary folder of this test alone: what it finds in the private folder is
    // what its own builds left.
    QVERIFY(m_tmp.isValid());
    m_pTmpEnv = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(m_tmp.path()));
    QVERIFY(!PrivateTempDir().isEmpty());
}

void tst_packagebuilder::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void tst_packagebuilder::cleanup()
{
    m_pDir.reset();
}

// Two builds of packages with the same name run at the same time: each expands into
// a folder of its own, both outputs are whole, and nothing of either stays behind.
void tst_packagebuilder::sameNamedBuildsAtOnce()
{
    const QString qsRoot = m_pDir->path();
    for (const char* pszFolder : {"one", "two"}) {
        QVERIFY(QDir().mkpath(qsRoot + QStringLiteral("/in/") + pszFolder));
        QVERIFY(QDir().mkpath(qsRoot + QStringLiteral("/out/") + pszFolder));
        QVERIFY(PackageFixture::BuildFlatPackage(qsRoot + QStringLiteral("/in/%1/Orvex Editor.pkg").arg(pszFolder),
                                                 FixtureEdition::Editor));
    }
    // pkgutil records where it expands and waits, for at most ten seconds, until both
    // builds have come that far.
    const QString qsStub = qsRoot + QStringLiteral("/pkgutil-stub");
    QVERIFY(PackageFixture::WriteFile(
        qsStub, QStringLiteral("#!/bin/sh\n"
                               "if [ \"$1\" = --expand ]; then\n"
                               "  echo \"$3\" >> '%1/expanded'\n"
                               "  n=0\n"
                               "  while [ \"$(wc -l < '%1/expanded')\" -lt 2 ] && [ $n -lt 100 ]; do\n"
                               "    sleep 0.1; n=$((n + 1))\n"
                               "  done\n"
                               "fi\n"
                               "exec '%2' \"$@\"\n")
                    .arg(qsRoot, ToolPath(Tool::Pkgutil))
                    .toUtf8()));
    QVERIFY(QFile::setPermissions(qsStub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ScopedEnv pkgutil("ORVEX_TOOL_PKGUTIL", QFile::encodeName(qsStub));

    const EditorXmlData data;
    PackageBuildResult first;
    PackageBuildResult second;
    std::thread other([&]() {
        first = CPackageBuilder::Build(request(qsRoot + QStringLiteral("/in/one/Orvex Editor.pkg"),
                                               qsRoot + QStringLiteral("/out/one/Custom.pkg"), data));
    });
    second = CPackageBuilder::Build(request(qsRoot + QStringLiteral("/in/two/Orvex Editor.pkg"),
                                            qsRoot + QStringLiteral("/out/two/Custom.pkg"), data));
    other.join();
    QVERIFY2(first.bOk, qPrintable(first.qsReason));
    QVERIFY2(second.bOk, qPrintable(second.qsReason));

    QFile log(qsRoot + QStringLiteral("/expanded"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList expanded = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(expanded.size(), 2);
    QVERIFY(QFileInfo(expanded.at(0)).absolutePath() != QFileInfo(expanded.at(1)).absolutePath());

    for (const char* pszFolder : {"one", "two"})
        QCOMPARE(entries(qsRoot + QStringLiteral("/out/") + pszFolder), QStringList{"Custom.pkg"});
    QCOMPARE(entries(PrivateTempDir()), QStringList());
}

// Folders of the build's own kind that a killed build left, in the private folder and
// beside the output, go with the next build; anything else of a similar name stays.
void tst_packagebuilder::leftoversOfKilledBuildsRemoved()
{
    const QString qsPrivate = PrivateTempDir();
    const QString qsOut = m_pDir->filePath(QStringLiteral("out"));
    const QString qsOutside = m_pDir->filePath(QStringLiteral("outside"));
    QVERIFY(makeFolder(qsOutside, 0));

    QVERIFY(makeFolder(qsPrivate + QStringLiteral("/build-Old123"), 120));
    QVERIFY(makeFolder(qsOut + QStringLiteral("/.orvex-package-Old123"), 120));
    // A build that is still running holds its folders.
    QVERIFY(makeFolder(qsPrivate + QStringLiteral("/build-Held12"), 120));
    CHeldFolder held;
    QVERIFY(held.Hold(qsPrivate + QStringLiteral("/build-Held12")));
    // Too young: the build that made it may not hold it yet.
    QVERIFY(makeFolder(qsOut + QStringLiteral("/.orvex-package-New123"), 10));
    // Not ours by name, kind or owner.
    QVERIFY(makeFolder(qsPrivate + QStringLiteral("/build-TooLong1"), 120));
    QVERIFY(makeFolder(qsOut + QStringLiteral("/orvex-package-Old123"), 120));
    QVERIFY(PackageFixture::WriteFile(qsOut + QStringLiteral("/.orvex-package-File12"), "a file"));
    QVERIFY(age(qsOut + QStringLiteral("/.orvex-package-File12"), 120));
    QVERIFY(QFile::link(qsOutside, qsOut + QStringLiteral("/.orvex-package-Link12")));
    QVERIFY(age(qsOut + QStringLiteral("/.orvex-package-Link12"), 120));
    QStringList expectedOut{".orvex-package-File12", ".orvex-package-Link12", ".orvex-package-New123", "Custom.pkg",
                            "orvex-package-Old123"};
    // Another user's folder; only root can make one.
    const QString qsForeign = qsOut + QStringLiteral("/.orvex-package-Other1");
    QVERIFY(makeFolder(qsForeign, 120));
    if (::chown(QFile::encodeName(qsForeign).constData(), 65534, 65534) == 0 && age(qsForeign, 120))
        expectedOut << QStringLiteral(".orvex-package-Other1");
    else
        QVERIFY(QDir(qsForeign).removeRecursively());
    expectedOut.sort();

    const QString qsInput = m_pDir->filePath(QStringLiteral("Orvex Editor.pkg"));
    QVERIFY(PackageFixture::BuildFlatPackage(qsInput, FixtureEdition::Editor));
    const EditorXmlData data;
    const PackageBuildResult result = CPackageBuilder::Build(request(qsInput, qsOut + "/Custom.pkg", data));
    QVERIFY2(result.bOk, qPrintable(result.qsReason));

    QCOMPARE(entries(qsPrivate), (QStringList{"build-Held12", "build-TooLong1"}));
    QCOMPARE(entries(qsOut), expectedOut);
    QCOMPARE(entries(qsOutside), QStringList{"left.txt"});
}

QTEST_GUILESS_MAIN(tst_packagebuilder)
#include "tst_packagebuilder.moc"
