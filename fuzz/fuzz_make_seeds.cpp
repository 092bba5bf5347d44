// Writes seed inputs for the fuzz targets, one folder per target under OUT:
// packages and Scripts archives made by the test fixture builder, and the settings
// files and profiles the tool writes from the test fixture's settings file.
//   fuzz_make_seeds OUT SETTINGS_FIXTURE
// fuzz/make-seeds adds listings, identities and a signed profile made by other programs.
#include "FuzzSupport.h"
#include "formats/CPropertyList.h"
#include "profile/CProfileGenerator.h"
#include "settings/CSettingsFile.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"
#include "support/PackageFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace PackageFixture;

namespace {

bool g_bOk = true;

void Write(const QString& qsPath, const QByteArray& baContent)
{
    if (!QDir().mkpath(QFileInfo(qsPath).path()) || !WriteFile(qsPath, baContent)) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", qPrintable(qsPath));
        g_bOk = false;
    }
}

void WritePackages(const QString& qsOut)
{
    const QString qsXar = qsOut + QStringLiteral("/fuzz_xar_expand/");
    PackageOptions component;
    component.bComponentOnly = true;
    const Tree linked{{QStringLiteral("Resources/outside"), TreeItem::Kind::Symlink, 0777, "../victim.txt"}};
    // The editor's package carries a signature element, which the expansion passes over.
    XarOptions brokenSignature;
    brokenSignature.bBrokenSignature = true;
    Write(qsXar + QStringLiteral("editor.pkg"), XarArchive(FlatTree(PackageFixture::Edition::Editor), brokenSignature));
    Write(qsXar + QStringLiteral("reader.pkg"), XarArchive(FlatTree(PackageFixture::Edition::Reader)));
    Write(qsXar + QStringLiteral("component.pkg"), XarArchive(FlatTree(PackageFixture::Edition::Reader, component)));
    Write(qsXar + QStringLiteral("link.pkg"), XarArchive(FlatTree(PackageFixture::Edition::Editor) + linked));
    // The checksum named in the header's extension, and a payload compressed like the rest.
    XarOptions named;
    named.qsChecksumStyle = QStringLiteral("sha256");
    Write(qsXar + QStringLiteral("sha256.pkg"), XarArchive(FlatTree(PackageFixture::Edition::Editor), named));
    XarOptions compressed;
    compressed.qslCompressedEntries = QStringList{QStringLiteral("Orvex_PDF_Reader.pkg/Payload")};
    Write(qsXar + QStringLiteral("zlib-payload.pkg"),
          XarArchive(FlatTree(PackageFixture::Edition::Reader), compressed));

    const QString qsCpio = qsOut + QStringLiteral("/fuzz_scripts_cpio/");
    const Tree scripts{
        {QStringLiteral("."), TreeItem::Kind::Directory, 0755, QByteArray()},
        {QStringLiteral("./postinstall"), TreeItem::Kind::File, 0755,
         DefaultPostinstall(PackageFixture::Edition::Reader)},
        {QStringLiteral("./lib"), TreeItem::Kind::Directory, 0700, QByteArray()},
        {QStringLiteral("./lib/helper"), TreeItem::Kind::File, 0644, "#!/bin/sh\nexit 0\n"},
        {QStringLiteral("./lib/link"), TreeItem::Kind::Symlink, 0777, "helper"},
    };
    Write(qsCpio + QStringLiteral("scripts.cpio.gz"), CpioOdcGzip(scripts));
}

// The settings file, read into the model, gives both editions' settings files and profiles.
void WriteSettingsAndProfiles(const QString& qsOut, const QString& qsFixture)
{
    for (const bool bIsEditor : {true, false}) {
        // Read for each edition, since writing the settings file moves the model's ribbon trees.
        if (!CSettingsFile::Read(qsFixture, &g_editorXmlData)) {
            std::fprintf(stderr, "fuzz_make_seeds: cannot read %s\n", qPrintable(qsFixture));
            g_bOk = false;
            return;
        }
        const QString qsEdition = ::Edition::FromIsEditor(bIsEditor).Name();
        const QString qsProfile = qsOut + QStringLiteral("/fuzz_profile_file/%1.mobileconfig").arg(qsEdition);
        if (!QDir().mkpath(QFileInfo(qsProfile).path()) ||
            !CProfileGenerator::CreateProfile(g_editorXmlData, qsProfile, bIsEditor)) {
            std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", qPrintable(qsProfile));
            g_bOk = false;
        }

        Write(qsOut + QStringLiteral("/fuzz_settings/%1.xml").arg(qsEdition), SettingsFileOfModel(bIsEditor));
    }
}

// One value of every kind a property list holds.
void WritePropertyList(const QString& qsOut)
{
    const QVariantMap value{
        {QStringLiteral("array"), QVariantList{QStringLiteral("a\r\nb"), qlonglong(-1), 2.5}},
        {QStringLiteral("data"), QByteArray("\x00\x01\xfe\xff", 4)},
        {QStringLiteral("date"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        {QStringLiteral("false"), false},
        {QStringLiteral("true"), true},
        {QStringLiteral("large"), qulonglong(18446744073709551615ULL)},
        {QStringLiteral("real"), -0.0},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("R\u00e9sum\u00e9 \U0001F600"), QVariantMap()}}},
    };
    Write(qsOut + QStringLiteral("/fuzz_plist/types.plist"), CPropertyList::Serialize(value));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUT SETTINGS_FIXTURE\n");
        return 2;
    }
    const QString qsOut = QFile::decodeName(argv[1]);
    WritePackages(qsOut);
    WriteSettingsAndProfiles(qsOut, QFile::decodeName(argv[2]));
    WritePropertyList(qsOut);
    return g_bOk ? 0 : 1;
}
