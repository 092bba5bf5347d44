#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Builds installer packages for tests the way vendor packages are made, without the
// code under test: its own xar writer (zlib and QCryptographicHash), its own cpio
// "odc" writer and gzip. A flat package holds
//   Distribution                 title and choices (titles "Orvex PDF Editor" or "Orvex PDF Reader")
//   Resources/background.png, Resources/en.lproj/{Welcome.rtf,License.rtf}
//   Orvex_PDF_Editor.pkg/        (or Orvex_PDF_Reader.pkg/) the component package:
//       PackageInfo, Bom, Payload (gzip cpio of a small app tree),
//       Scripts (gzip cpio "odc" with ".", "./preinstall" and "./postinstall", mode 0755)
// The postinstall has the flags "editorXmlFileCopy=0" and "setdefaultpdf=0", a
// plistValue="..." assignment, and a bigversion= line (editor) or newVersion= line (reader).
//
// Typical use:
//   PackageFixture::BuildFlatPackage(qsPath, PackageFixture::Edition::Reader);
//   const auto tree = PackageFixture::ExpandedTree(PackageFixture::Edition::Reader);
//   QCOMPARE(PackageFixture::Describe(PackageFixture::ReadTree(qsExpanded)), PackageFixture::Describe(tree));
namespace PackageFixture {

enum class Edition
{
    Editor,
    Reader
};

// One item of a tree. Paths are relative and '/'-separated; they are not checked, so
// that hostile names ("../x", "/abs/x") can be built.
struct TreeItem
{
    enum class Kind
    {
        File,
        Directory,
        Symlink,
        // A second name of the earlier file item whose path baData holds.
        Hardlink
    };
    QString qsPath;
    Kind kind = Kind::File;
    quint32 nMode = 0644; // in a cpio archive, a type in it (S_IFIFO, S_IFCHR) makes a named pipe or a device
    QByteArray baData;    // file content, or the target of a link
    // For hostile Scripts archives (CpioOdcGzip only): file type bits the header gives
    // instead of the kind's (S_IFIFO, S_IFCHR), and a size it declares instead of the
    // data's.
    quint32 nCpioType = 0;
    qint64 nDeclaredSize = -1;
};
using Tree = QVector<TreeItem>;

struct PackageOptions
{
    // A component package: PackageInfo, Bom, Payload and Scripts at the top, no Distribution.
    bool bComponentOnly = false;
    // Replaces the default postinstall when not empty.
    QByteArray baPostinstall;
    // Adds a file of this many random bytes to the app, to make the Payload larger.
    int nPayloadFillBytes = 0;
};

QString ComponentFolder(Edition edition); // "Orvex_PDF_Editor.pkg" or "Orvex_PDF_Reader.pkg"
QString Title(Edition edition);           // "Orvex PDF Editor" or "Orvex PDF Reader"
QString Identifier(Edition edition);      // the component's package identifier
QByteArray DefaultPostinstall(Edition edition);

// The content of the Scripts archive: preinstall and postinstall.
Tree ScriptsTree(Edition edition, const PackageOptions& options = PackageOptions());
// The entries of the flat package, Scripts as its gzip cpio file, folders before their content.
Tree FlatTree(Edition edition, const PackageOptions& options = PackageOptions());
// The folder pkgutil --expand makes of it: Scripts unpacked into a folder.
Tree ExpandedTree(Edition edition, const PackageOptions& options = PackageOptions());
// Writes the flat package to qsPath; false (with a warning) when the file cannot be written.
bool BuildFlatPackage(const QString& qsPath, Edition edition, const PackageOptions& options = PackageOptions());

// Hostile shapes, for XarArchive. The flat package's install scripts with the items of
// extra added (paths relative to Scripts); an item named like a default script replaces
// it, so that a script can be a symbolic link.
Tree FlatTreeWithScripts(Edition edition, const Tree& extra, const PackageOptions& options = PackageOptions());
// The tree with the item at qsPath, and everything below it, replaced by a symbolic link
// to baTarget.
Tree WithLink(const Tree& tree, const QString& qsPath, const QByteArray& baTarget);

// Faults the xar writer can build in, for hostile fixtures.
struct XarOptions
{
    // "sha1" as usual, or "sha256", which the header names in its extended part.
    QString qsChecksumStyle = QStringLiteral("sha1");
    QString qsWrongArchivedChecksum;  // path of an entry whose archived checksum is wrong
    QString qsWrongExtractedChecksum; // path of an entry whose extracted checksum is wrong
    bool bWrongTocChecksum = false;
    QString qsOverlongEntry;   // path of an entry whose data reaches past the end of the file
    bool bOverlongToc = false; // the header declares a table of contents longer than the file
    // When not empty: written instead of the compressed table of contents, with
    // nInflatedToc as its declared inflated size.
    QByteArray baCompressedToc;
    quint64 nInflatedToc = 0;
    // Paths of Payload or Scripts entries that are zlib-compressed like the other files.
    QStringList qslCompressedEntries;
    // Path of an entry whose <name> element is followed by a second one holding qsSecondName.
    QString qsRenamedEntry;
    QString qsSecondName;
    // Path of a zlib-compressed entry whose declared extracted size is nDeclaredSize.
    QString qsMisdeclaredEntry;
    quint64 nDeclaredSize = 0;
    // An RSA signature element, with a certificate that is no certificate and a
    // signature of random bytes, as a package whose signature does not verify has.
    bool bBrokenSignature = false;
};

// A xar archive of the tree. An item nests in the longest earlier folder item its path
// starts with; otherwise its whole path is the name of a top-level entry. Entries named
// "Payload" or "Scripts" are stored, the others zlib-compressed.
QByteArray XarArchive(const Tree& tree, const XarOptions& options = XarOptions());
// A gzip-compressed cpio "odc" archive with the items' paths as names, in the given
// order. A hard link shares the inode of its file, and both have two links.
QByteArray CpioOdcGzip(const Tree& tree);
// A zlib stream that inflates to nInflated spaces (rounded up to whole mebibytes); a few
// megabytes for gigabytes.
QByteArray InflatingZlibStream(quint64 nInflated);
// A gzip-compressed cpio "odc" archive of "." and the file qsName holding nInflated
// spaces (rounded up to whole mebibytes); about a thousandth of that in size.
QByteArray InflatingScriptsArchive(const QString& qsName, quint64 nInflated);

bool WriteFile(const QString& qsPath, const QByteArray& baContent);
// Makes the tree on disk under the existing folder qsFolder, with the items' modes.
bool WriteTree(const QString& qsFolder, const Tree& tree);
// Reads the tree under qsFolder without following links, sorted by path; *pbOk is false
// (with a warning) when something cannot be read.
Tree ReadTree(const QString& qsFolder, bool* pbOk = nullptr);
// One line per item ("path kind mode size sha1" or "path link -> target"), sorted, for QCOMPARE.
QStringList Describe(const Tree& tree);

} // namespace PackageFixture
