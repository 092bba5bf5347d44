/*
 * Builds installer packages in memory as lists of TreeItem and turns them into the bytes of a flat
 * package. CommonTree lists the entries, CpioOdcGzip packs the Payload and Scripts archives among
 * them, and XarArchive wraps the finished list. Options put chosen false values into otherwise
 * regular output, and two further functions make small streams that inflate to a large size.
 * WriteTree, ReadTree and Describe carry trees to disk, back again and into comparable text.
 * Folders must stand before their content in a tree, since nesting and writing both rely on that
 * order. Seeds and times are fixed, so the same call gives the same content.
 */
#include "support/PackageFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace PackageFixture {

namespace {

Q_LOGGING_CATEGORY(lcFixture, "orvex.tests.fixture")

constexpr quint32 kModifiedTime = 1700000000;
// The unit in which long runs of spaces are compressed and summed, 1,048,576 bytes.
constexpr quint64 kMebibyte = 1 << 20;

QByteArray Sha1Hex(const QByteArray& baData)
{
    return QCryptographicHash::hash(baData, QCryptographicHash::Sha1).toHex();
}

// Anything but "sha256" gives SHA-1, while XarArchive still writes the style name as it was
// passed. An unknown name therefore labels an archive whose digests are SHA-1.
QCryptographicHash::Algorithm HashFor(const QString& qsStyle)
{
    return qsStyle == QLatin1String("sha256") ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;
}

QByteArray ZlibCompress(const QByteArray& baData)
{
    // nSize goes into compress2 as the room available and comes back as the length used, which is
    // why the buffer is cut to it afterwards.
    uLongf nSize = compressBound(uLong(baData.size()));
    QByteArray baOut(int(nSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(baOut.data()), &nSize, reinterpret_cast<const Bytef*>(baData.constData()),
                  uLong(baData.size()), Z_BEST_COMPRESSION) != Z_OK)
        qFatal("zlib cannot compress the fixture");
    baOut.truncate(int(nSize));
    return baOut;
}

QByteArray GzipCompress(const QByteArray& baData)
{
    // Zeroed allocator fields make zlib use its own memory functions.
    z_stream stream = {};
    // 16 added to the window bits asks zlib for a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("zlib cannot start gzip for the fixture");
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. With that
    // much room a single call with Z_FINISH must reach the end, and any result but Z_STREAM_END is
    // an error.
    QByteArray baOut(int(deflateBound(&stream, uLong(baData.size()))), '\0');
    // zlib's input pointer is not const here, but deflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baData.constData()));
    stream.avail_in = uInt(baData.size());
    stream.next_out = reinterpret_cast<Bytef*>(baOut.data());
    stream.avail_out = uInt(baOut.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("zlib cannot gzip the fixture");
    baOut.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return baOut;
}

// Pads with zeros on the left but never cuts: Octal(80, 6) is "000120". A value with more digits
// than nWidth would lengthen its field and shift the ones after it, so six digits hold at most
// 262143.
QByteArray Octal(quint64 nValue, int nWidth)
{
    return QByteArray::number(nValue, 8).rightJustified(nWidth, '0');
}

// One header of the old portable cpio format: 76 characters of fixed-width octal fields, then the
// name and a zero byte. The name's length counts that zero byte, so "." is given as 2. The format
// has no padding, and an entry's data must follow directly.
QByteArray CpioOdcHeader(quint64 nInode, const QByteArray& baName, quint32 nMode, int nLinks, quint64 nSize)
{
    return "070707" + Octal(0, 6) + Octal(nInode, 6) + Octal(nMode, 6) + Octal(0, 6) + Octal(80, 6) +
           Octal(quint64(nLinks), 6) + Octal(0, 6) + Octal(kModifiedTime, 11) + Octal(quint64(baName.size()) + 1, 6) +
           Octal(nSize, 11) + baName + '\0';
}

// Raw deflate data of baData in a stream of its own, ended with nFlush. After a full
// flush nothing refers back, so such pieces can be put one after the other.
QByteArray RawDeflate(const QByteArray& baData, int nFlush)
{
    z_stream stream = {};
    // Negative window bits ask for bare deflate data without header or trailer. The callers add
    // those themselves, around several joined pieces.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("zlib cannot start deflate for the fixture");
    // The spare 64 bytes leave room for the empty block that a full flush adds to the data.
    QByteArray baOut(int(deflateBound(&stream, uLong(baData.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baData.constData()));
    stream.avail_in = uInt(baData.size());
    stream.next_out = reinterpret_cast<Bytef*>(baOut.data());
    stream.avail_out = uInt(baOut.size());
    // A flush leaves the stream open and reports Z_OK, while Z_FINISH closes it and reports
    // Z_STREAM_END, so the expected result depends on nFlush.
    const int nResult = deflate(&stream, nFlush);
    if (nResult != (nFlush == Z_FINISH ? Z_STREAM_END : Z_OK))
        qFatal("zlib cannot deflate the fixture");
    baOut.truncate(int(stream.total_out));
    // After a full flush the stream counts as ended early and deflateEnd reports that as a data
    // error, though it frees the memory all the same. Its result is ignored here for that reason.
    deflateEnd(&stream);
    return baOut;
}

// Raw deflate data of baPrefix, nChunks mebibytes of spaces and baSuffix: the piece of
// one mebibyte is compressed once and repeated.
QByteArray DeflateOfSpaces(const QByteArray& baPrefix, quint64 nChunks, const QByteArray& baSuffix)
{
    // The chunk is compressed in a stream of its own, so it has no reference to bytes before it
    // and can stand at any place in the sequence. Work and memory for the spaces stay at one
    // mebibyte, however large nChunks is.
    const QByteArray baChunk = RawDeflate(QByteArray(int(kMebibyte), ' '), Z_FULL_FLUSH);
    QByteArray baStream = RawDeflate(baPrefix, Z_FULL_FLUSH);
    baStream.reserve(int(quint64(baStream.size()) + nChunks * quint64(baChunk.size()) + 64));
    for (quint64 i = 0; i < nChunks; ++i)
        baStream += baChunk;
    // Only this last piece is finished. A final block in an earlier piece would make a decoder
    // stop there and take the rest for a trailer.
    return baStream + RawDeflate(baSuffix, Z_FINISH);
}

// The check value a container needs at its end: zlib streams close with Adler-32, gzip streams
// with CRC-32.
enum class Checksum
{
    Adler32,
    Crc32
};

// The checksum of nChunks mebibytes of spaces, combined from that of one mebibyte.
uLong ChecksumOfSpaces(Checksum checksum, quint64 nChunks)
{
    const QByteArray baChunk(int(kMebibyte), ' ');
    const Bytef* pChunk = reinterpret_cast<const Bytef*>(baChunk.constData());
    const bool bAdler = checksum == Checksum::Adler32;
    // The two sums start from different values for empty input, 1 for Adler-32 and 0 for CRC-32.
    const uLong nChunkValue = bAdler ? adler32(1, pChunk, uInt(kMebibyte)) : crc32(0, pChunk, uInt(kMebibyte));
    uLong nValue = bAdler ? 1 : 0;
    // Each combine call joins the sum so far with that of one more chunk, and needs the length of
    // the second part alone. For three chunks the spaces are read once and combined three times;
    // for none the starting value is returned.
    for (quint64 i = 0; i < nChunks; ++i)
        nValue = bAdler ? adler32_combine(nValue, nChunkValue, z_off_t(kMebibyte))
                        : crc32_combine(nValue, nChunkValue, z_off_t(kMebibyte));
    return nValue;
}

// The HTML escapes used by Qt for angle brackets, ampersands and double quotes are also predefined
// in XML, so the result can stand as element text.
QString XmlEscaped(const QString& qsText)
{
    return qsText.toHtmlEscaped();
}

// The same size and seed give the same bytes on each run, so archives made from them can be
// compared. Such noise hardly compresses, which keeps an archive near the size of its input.
QByteArray RandomBytes(int nSize, quint32 nSeed)
{
    QRandomGenerator generator(nSeed);
    QByteArray baData(nSize, '\0');
    for (int i = 0; i < nSize; ++i)
        baData[i] = char(generator.bounded(256));
    return baData;
}

// The mode holds permission bits alone; CpioOdcGzip adds the file type from the item's kind.
// Fields of TreeItem that are not listed here keep their defaults.
TreeItem Folder(const QString& qsPath, quint32 nMode = 0755)
{
    return {qsPath, TreeItem::Kind::Directory, nMode, QByteArray()};
}

TreeItem File(const QString& qsPath, const QByteArray& baData, quint32 nMode = 0644)
{
    return {qsPath, TreeItem::Kind::File, nMode, baData};
}

QString AppName(Edition edition)
{
    return Title(edition) + QStringLiteral(".app");
}

// The component's files as a gzipped cpio archive, with each path starting at "." as the bundle
// path in PackageInfo does.
QByteArray PayloadArchive(Edition edition, const PackageOptions& options)
{
    const QString qsApp = QStringLiteral("./") + AppName(edition);
    const QByteArray baInfo = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<plist version=\"1.0\"><dict>\n"
                                             "<key>CFBundleIdentifier</key><string>%1</string>\n"
                                             "<key>CFBundleShortVersionString</key><string>2025.3.0</string>\n"
                                             "</dict></plist>\n")
                                  .arg(Identifier(edition))
                                  .toUtf8();
    // Folders come before what they hold. Without a fill these are seven entries, the
    // numberOfFiles that PackageInfo states, so an entry added here needs that number changed too.
    Tree tree{Folder(QStringLiteral(".")),
              Folder(qsApp),
              Folder(qsApp + QStringLiteral("/Contents")),
              File(qsApp + QStringLiteral("/Contents/Info.plist"), baInfo),
              Folder(qsApp + QStringLiteral("/Contents/MacOS")),
              File(qsApp + QStringLiteral("/Contents/MacOS/") + Title(edition), RandomBytes(4096, 7), 0755),
              Folder(qsApp + QStringLiteral("/Contents/Resources"))};
    // Random data makes the archive grow by about the requested number of bytes; text would shrink
    // away under gzip. Zero or a negative number adds no entry.
    if (options.nPayloadFillBytes > 0)
        tree << File(qsApp + QStringLiteral("/Contents/Resources/fill.bin"),
                     RandomBytes(options.nPayloadFillBytes, 11));
    return CpioOdcGzip(tree);
}

// The outline leads from the default choice to the component's choice, whose pkg-ref is tied to
// the component at the end by the shared identifier. The text after the # must be the folder that
// CommonTree puts the component in, and both take it from ComponentFolder.
QByteArray Distribution(Edition edition)
{
    const QString qsId = Identifier(edition);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<installer-gui-script minSpecVersion=\"2\">\n"
               "    <title>%1</title>\n"
               "    <organization>com.orvex</organization>\n"
               "    <welcome file=\"Welcome.rtf\"/>\n"
               "    <license file=\"License.rtf\"/>\n"
               "    <background file=\"background.png\" alignment=\"bottomleft\" scaling=\"none\"/>\n"
               "    <options customize=\"never\" require-scripts=\"false\" hostArchitectures=\"x86_64,arm64\"/>\n"
               "    <domains enable_localSystem=\"true\"/>\n"
               "    <choices-outline>\n"
               "        <line choice=\"default\">\n"
               "            <line choice=\"%2\"/>\n"
               "        </line>\n"
               "    </choices-outline>\n"
               "    <choice id=\"default\" title=\"%1\"/>\n"
               "    <choice id=\"%2\" visible=\"false\" title=\"%1 Application\">\n"
               "        <pkg-ref id=\"%2\"/>\n"
               "    </choice>\n"
               "    <pkg-ref id=\"%2\" version=\"2025.3.0\" onConclusion=\"none\">#%3</pkg-ref>\n"
               "</installer-gui-script>\n")
        .arg(Title(edition), qsId, ComponentFolder(edition))
        .toUtf8();
}

// The bundle path must match the application folder in PayloadArchive, and the two script names
// must match the entries of ScriptsTree. A change on one side has to be made on the other.
QByteArray PackageInfo(Edition edition)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<pkg-info overwrite-permissions=\"true\" relocatable=\"false\" identifier=\"%1\" "
                          "postinstall-action=\"none\" version=\"2025.3.0\" format-version=\"2\" "
                          "install-location=\"/Applications\" auth=\"root\">\n"
                          "    <payload numberOfFiles=\"7\" installKBytes=\"12\"/>\n"
                          "    <bundle-version>\n"
                          "        <bundle id=\"%1\" CFBundleShortVersionString=\"2025.3.0\" path=\"./%2\"/>\n"
                          "    </bundle-version>\n"
                          "    <scripts>\n"
                          "        <preinstall file=\"./preinstall\"/>\n"
                          "        <postinstall file=\"./postinstall\"/>\n"
                          "    </scripts>\n"
                          "</pkg-info>\n")
        .arg(Identifier(edition), AppName(edition))
        .toUtf8();
}

// pkill fails when no such process runs; the script still ends with 0, so that an installation
// goes on.
QByteArray Preinstall(Edition edition)
{
    return QStringLiteral("#!/bin/sh\n"
                          "# Quits a running %1 before it is replaced.\n"
                          "/usr/bin/pkill -x \"%1\" || true\n"
                          "exit 0\n")
        .arg(Title(edition))
        .toUtf8();
}

// The text goes in as it is, so it must not contain braces, backslashes or characters outside
// ASCII. The titles passed by CommonTree meet that.
QByteArray Rtf(const QString& qsText)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Helvetica;}}\\f0\\fs24 %1\\par}\n")
        .arg(qsText)
        .toUtf8();
}

// The component package's entries under qsPrefix ("" or "Orvex_PDF_Editor.pkg/").
void AppendComponent(Tree* pTree, const QString& qsPrefix, Edition edition, const PackageOptions& options)
{
    // Only the leading word looks like a bill of materials; the 512 bytes after it are noise with
    // no structure to read.
    QByteArray baBom("BOMStore");
    baBom += RandomBytes(512, 3);
    *pTree << File(qsPrefix + QStringLiteral("Bom"), baBom)
           << File(qsPrefix + QStringLiteral("PackageInfo"), PackageInfo(edition))
           << File(qsPrefix + QStringLiteral("Payload"), PayloadArchive(edition, options));
}

// The entries of a Scripts archive: "." and the scripts as "./name".
Tree ScriptsArchiveTree(const Tree& scripts)
{
    Tree tree{Folder(QStringLiteral("."))};
    for (const TreeItem& item : scripts) {
        // The copy keeps mode, kind and data and changes the path alone. A hard link's target in
        // baData therefore has to start with "./" already, or CpioOdcGzip will not find the
        // original under its archived path.
        TreeItem archived = item;
        archived.qsPath = QStringLiteral("./") + item.qsPath;
        tree << archived;
    }
    return tree;
}

// Flat and expanded packages share everything but their scripts: one archive file named Scripts in
// the first, a folder of plain files in the second. Payload stays an archive in both.
Tree CommonTree(Edition edition, const PackageOptions& options, bool bExpanded)
{
    Tree tree;
    QString qsPrefix;
    // A component package has no Distribution, Resources or component folder, so the prefix stays
    // empty and its entries lie at the top.
    if (!options.bComponentOnly) {
        qsPrefix = ComponentFolder(edition) + QLatin1Char('/');
        // Each folder is listed before its content, as XarArchive and WriteTree need it. The
        // background has a PNG signature followed by noise, so it can be recognised by its first
        // eight bytes but not drawn.
        tree << File(QStringLiteral("Distribution"), Distribution(edition)) << Folder(QStringLiteral("Resources"))
             << File(QStringLiteral("Resources/background.png"),
                     QByteArray("\x89PNG\r\n\x1a\n", 8) + RandomBytes(256, 5))
             << Folder(QStringLiteral("Resources/en.lproj"))
             << File(QStringLiteral("Resources/en.lproj/License.rtf"),
                     Rtf(QStringLiteral("License of %1").arg(Title(edition))))
             << File(QStringLiteral("Resources/en.lproj/Welcome.rtf"),
                     Rtf(QStringLiteral("Welcome to %1").arg(Title(edition))))
             << Folder(ComponentFolder(edition));
    }
    AppendComponent(&tree, qsPrefix, edition, options);
    if (bExpanded) {
        tree << Folder(qsPrefix + QStringLiteral("Scripts"));
        // The scripts come without "./" and get the folder's path instead, so they land at the
        // place where the flat form has its archive.
        for (const TreeItem& item : ScriptsTree(edition, options)) {
            TreeItem script = item;
            script.qsPath = qsPrefix + QStringLiteral("Scripts/") + item.qsPath;
            tree << script;
        }
    } else {
        tree << File(qsPrefix + QStringLiteral("Scripts"),
                     CpioOdcGzip(ScriptsArchiveTree(ScriptsTree(edition, options))));
    }
    return tree;
}

// Logs the reason and returns false, so a caller can report and fail in one statement. Paths are
// printed without added quotes.
bool Warn(const QString& qsReason)
{
    qCWarning(lcFixture).noquote() << qsReason;
    return false;
}

} // namespace

// The same name serves as a folder in the package and as the reference in Distribution.
QString ComponentFolder(Edition edition)
{
    return edition == Edition::Editor ? QStringLiteral("Orvex_PDF_Editor.pkg") : QStringLiteral("Orvex_PDF_Reader.pkg");
}

// The text is also the name of the executable and, with ".app", of the bundle. Preinstall passes
// it to pkill, so changing it changes the process looked for.
QString Title(Edition edition)
{
    return edition == Edition::Editor ? QStringLiteral("Orvex PDF Editor") : QStringLiteral("Orvex PDF Reader");
}

// Used as package identifier, as CFBundleIdentifier in the payload and as the domain the
// postinstall script writes preferences to.
QString Identifier(Edition edition)
{
    return edition == Edition::Editor ? QStringLiteral("com.orvex.pdfeditor") : QStringLiteral("com.orvex.pdfreader");
}

QByteArray DefaultPostinstall(Edition edition)
{
    // The editions differ in the variable's name, in the quotes around the value and in the number
    // itself, so code that reads the version line must cope with both forms.
    const QString qsVersionLine = edition == Edition::Editor ? QStringLiteral("bigversion=\"2025.3.0.18450\"")
                                                             : QStringLiteral("newVersion=2025.3.1.18452");
    // QString::arg replaces a percent sign followed by a digit and leaves the shell's own percent
    // signs alone. With both switches at 0, neither the copy nor the duti call runs. The loop
    // splits plistValue at semicolons and each entry at its first colon:
    // "General/ShowStartPage:0;" writes the key General/ShowStartPage with the value 0.
    return QStringLiteral("#!/bin/sh\n"
                          "# Finishes the installation of %1.\n"
                          "%2\n"
                          "editorXmlFileCopy=0\n"
                          "setdefaultpdf=0\n"
                          "plistValue=\"General/ShowStartPage:0;\"\n"
                          "APP=\"/Applications/%1.app\"\n"
                          "SCRIPTS=$(dirname \"$0\")\n"
                          "if [ \"$editorXmlFileCopy\" = \"1\" ]; then\n"
                          "    cp \"$SCRIPTS/ProfStore.xml\" \"$APP/Contents/Resources/ProfStore.xml\"\n"
                          "fi\n"
                          "if [ \"$setdefaultpdf\" = \"1\" ]; then\n"
                          "    \"$SCRIPTS/duti\" -s %3 pdf all\n"
                          "fi\n"
                          "OLDIFS=$IFS; IFS=';'\n"
                          "for entry in $plistValue; do\n"
                          "    [ -n \"$entry\" ] && defaults write %3 \"${entry%%:*}\" \"${entry#*:}\"\n"
                          "done\n"
                          "IFS=$OLDIFS\n"
                          "exit 0\n")
        .arg(Title(edition), qsVersionLine, Identifier(edition))
        .toUtf8();
}

// Empty baPostinstall stands for the default script, so an empty script cannot be asked for this
// way. The names are bare; callers add the prefix that their form of the package needs.
Tree ScriptsTree(Edition edition, const PackageOptions& options)
{
    const QByteArray baPostinstall =
        options.baPostinstall.isEmpty() ? DefaultPostinstall(edition) : options.baPostinstall;
    return {File(QStringLiteral("postinstall"), baPostinstall, 0755),
            File(QStringLiteral("preinstall"), Preinstall(edition), 0755)};
}

Tree FlatTree(Edition edition, const PackageOptions& options)
{
    return CommonTree(edition, options, false);
}

Tree ExpandedTree(Edition edition, const PackageOptions& options)
{
    return CommonTree(edition, options, true);
}

// Writes an archive with default XarOptions, replacing a file already at qsPath. False means that
// it could not be written, which has been logged.
bool BuildFlatPackage(const QString& qsPath, Edition edition, const PackageOptions& options)
{
    return WriteFile(qsPath, XarArchive(FlatTree(edition, options)));
}

// Takes the usual flat package and swaps the data of its Scripts entry for an archive that also
// holds the extra items.
Tree FlatTreeWithScripts(Edition edition, const Tree& extra, const PackageOptions& options)
{
    Tree scripts = ScriptsTree(edition, options);
    for (const TreeItem& item : extra) {
        // An extra item with the path of an earlier one takes its place at the end of the list: an
        // extra "postinstall" leaves one postinstall, not two. Among extras with equal paths the
        // last one stays. Paths are compared before "./" is added.
        scripts.erase(std::remove_if(scripts.begin(), scripts.end(),
                                     [&item](const TreeItem& script) { return script.qsPath == item.qsPath; }),
                      scripts.end());
        scripts << item;
    }
    Tree tree = FlatTree(edition, options);
    // Has to be the path CommonTree builds for the archive; if the two differed, the loop below
    // would match nothing and the extra scripts would be missing.
    const QString qsScripts =
        (options.bComponentOnly ? QString() : ComponentFolder(edition) + QLatin1Char('/')) + QStringLiteral("Scripts");
    for (TreeItem& item : tree) {
        if (item.qsPath == qsScripts)
            item.baData = CpioOdcGzip(ScriptsArchiveTree(scripts));
    }
    return tree;
}

// Puts a symbolic link where qsPath was and drops what lay below it, since a link cannot hold
// entries. The slash in the comparison keeps neighbours: replacing "Resources" leaves "Resources2"
// alone. If no item has that path, no link is added.
Tree WithLink(const Tree& tree, const QString& qsPath, const QByteArray& baTarget)
{
    Tree result;
    for (const TreeItem& item : tree) {
        if (item.qsPath == qsPath)
            result << TreeItem{qsPath, TreeItem::Kind::Symlink, 0755, baTarget};
        else if (!item.qsPath.startsWith(qsPath + QLatin1Char('/')))
            result << item;
    }
    return result;
}

QByteArray XarArchive(const Tree& tree, const XarOptions& options)
{
    // Nesting: each item goes into the longest earlier folder its path starts with.
    QVector<QVector<int>> children(tree.size() + 1);
    // Names relative to the parent. In the list of children, slot 0 holds the top level and slot i
    // + 1 the content of item i.
    QVector<QString> names(tree.size());
    for (int i = 0; i < tree.size(); ++i) {
        // The parent -1 stands for the top level and leads to slot 0. For
        // "Resources/en.lproj/Welcome.rtf" both "Resources" and "Resources/en.lproj" match; the
        // longer one wins and leaves the name "Welcome.rtf". Only earlier items are tried, so an
        // item listed before its folder stays at the top with its full path as name.
        int nParent = -1;
        for (int j = 0; j < i; ++j) {
            const TreeItem& folder = tree.at(j);
            if (folder.kind == TreeItem::Kind::Directory &&
                tree.at(i).qsPath.startsWith(folder.qsPath + QLatin1Char('/')) &&
                (nParent < 0 || folder.qsPath.size() > tree.at(nParent).qsPath.size()))
                nParent = j;
        }
        names[i] = nParent < 0 ? tree.at(i).qsPath : tree.at(i).qsPath.mid(tree.at(nParent).qsPath.size() + 1);
        children[nParent + 1].append(i);
    }

    // The heap starts with the checksum of the table of contents and, when asked for,
    // a signature that does not verify, in the place a signed package has its own.
    const QCryptographicHash::Algorithm hash = HashFor(options.qsChecksumStyle);
    const int nChecksumSize = QCryptographicHash::hashLength(hash);
    const auto hexDigest = [hash](const QByteArray& baData) { return QCryptographicHash::hash(baData, hash).toHex(); };
    // Zeros hold the place of the checksum, 20 bytes for SHA-1 or 32 for SHA-256, because it can
    // be worked out only after the table is complete. Entry offsets count from the start of the
    // heap, so this room must exist before the first entry is added.
    QByteArray baHeap = QByteArray(nChecksumSize, '\0');
    if (options.bBrokenSignature)
        baHeap += RandomBytes(256, 13);
    QString qsFiles;
    // Writes one entry and then, by calling itself, its children inside the same element. A
    // std::function is used because a plain lambda cannot name itself. The depth affects
    // indentation only.
    const std::function<void(int, int)> writeFile = [&](int nIndex, int nDepth) {
        const TreeItem& item = tree.at(nIndex);
        const QString qsIndent(nDepth, QLatin1Char(' '));
        qsFiles += QStringLiteral("%1<file id=\"%2\">\n").arg(qsIndent).arg(nIndex + 1);
        qsFiles += QStringLiteral("%1 <name>%2</name>\n").arg(qsIndent, XmlEscaped(names.at(nIndex)));
        // The first name stays in place, so this entry has two name elements and readers may
        // differ over which one counts.
        if (item.qsPath == options.qsRenamedEntry)
            qsFiles += QStringLiteral("%1 <name>%2</name>\n").arg(qsIndent, XmlEscaped(options.qsSecondName));
        const char* pszType = item.kind == TreeItem::Kind::File        ? "file"
                              : item.kind == TreeItem::Kind::Directory ? "directory"
                              : item.kind == TreeItem::Kind::Symlink   ? "symlink"
                                                                       : "hardlink";
        qsFiles += QStringLiteral("%1 <type>%2</type>\n").arg(qsIndent, QLatin1String(pszType));
        qsFiles += QStringLiteral("%1 <mode>0%2</mode>\n").arg(qsIndent, QString::number(item.nMode, 8));
        qsFiles += QStringLiteral("%1 <uid>0</uid><user>root</user><gid>80</gid><group>admin</group>\n").arg(qsIndent);
        // Elements a reader must skip: extended attributes with their own offsets, Finder times.
        qsFiles += QStringLiteral("%1 <FinderCreateTime><nanoseconds>0</nanoseconds>"
                                  "<time>1970-01-01T00:00:00</time></FinderCreateTime>\n")
                       .arg(qsIndent);
        if (item.kind == TreeItem::Kind::Symlink || item.kind == TreeItem::Kind::Hardlink)
            qsFiles += QStringLiteral("%1 <link type=\"file\">%2</link>\n")
                           .arg(qsIndent, XmlEscaped(QString::fromUtf8(item.baData)));
        if (item.kind == TreeItem::Kind::File) {
            const QString qsLeaf = item.qsPath.section(QLatin1Char('/'), -1);
            // Payload and Scripts are gzip archives already and go into the heap unchanged,
            // whatever folder they are in. Listing an entry's full path in qslCompressedEntries
            // has it compressed once more like the other files.
            const bool bStored = (qsLeaf == QLatin1String("Payload") || qsLeaf == QLatin1String("Scripts")) &&
                                 !options.qslCompressedEntries.contains(item.qsPath);
            const QByteArray baArchived = bStored ? item.baData : ZlibCompress(item.baData);
            // A false size shows only on a compressed entry, since a stored one is given its
            // length as size further down.
            const quint64 nSize =
                item.qsPath == options.qsMisdeclaredEntry ? options.nDeclaredSize : quint64(item.baData.size());
            const QByteArray baWrong = hexDigest("wrong");
            // One mebibyte too much is declared while the heap gets the real bytes. Later offsets
            // come from the heap's true size and therefore stay right.
            const quint64 nLength =
                quint64(baArchived.size()) + (item.qsPath == options.qsOverlongEntry ? kMebibyte : 0);
            // Each single-value arg call fills the lowest marker still open, so the calls must
            // follow the order of the numbers. The offset is the heap's size before this entry is
            // added. The archived checksum covers the bytes as they lie in the heap, the extracted
            // one the file's content.
            qsFiles +=
                QStringLiteral("%1 <data>\n"
                               "%1  <length>%2</length>\n"
                               "%1  <offset>%3</offset>\n"
                               "%1  <size>%4</size>\n"
                               "%1  <encoding style=\"%5\"/>\n"
                               "%1  <archived-checksum style=\"%8\">%6</archived-checksum>\n"
                               "%1  <extracted-checksum style=\"%8\">%7</extracted-checksum>\n"
                               "%1 </data>\n")
                    .arg(qsIndent)
                    .arg(nLength)
                    .arg(baHeap.size())
                    .arg(bStored ? nLength : nSize)
                    .arg(bStored ? QStringLiteral("application/octet-stream") : QStringLiteral("application/x-gzip"))
                    .arg(QString::fromLatin1(item.qsPath == options.qsWrongArchivedChecksum ? baWrong
                                                                                            : hexDigest(baArchived)))
                    .arg(QString::fromLatin1(item.qsPath == options.qsWrongExtractedChecksum ? baWrong
                                                                                             : hexDigest(item.baData)))
                    .arg(options.qsChecksumStyle);
            qsFiles += QStringLiteral("%1 <ea id=\"0\"><name>com.apple.FinderInfo</name><offset>0</offset>"
                                      "<length>32</length><size>32</size></ea>\n")
                           .arg(qsIndent);
            // Must come after the element is written; earlier, the offset above would point behind
            // the data.
            baHeap += baArchived;
        }
        for (const int nChild : children.at(nIndex + 1))
            writeFile(nChild, nDepth + 1);
        qsFiles += QStringLiteral("%1</file>\n").arg(qsIndent);
    };
    for (const int nTop : children.at(0))
        writeFile(nTop, 2);

    // The offset is the first byte after the table's checksum, where the 256 random bytes were put
    // into the heap.
    const QString qsSignature =
        options.bBrokenSignature
            ? QStringLiteral("  <signature style=\"RSA\"><offset>%1</offset><size>256</size>"
                             "<KeyInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><X509Data>"
                             "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></signature>\n")
                  .arg(nChecksumSize)
            : QString();
    // This arg overload fills all markers in one pass, so percent signs in entry names are not
    // taken for markers. The signature comes ahead of the files though its marker has the higher
    // number.
    const QByteArray baToc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<xar>\n"
                                            " <toc>\n"
                                            "  <creation-time>2023-11-14T22:13:20</creation-time>\n"
                                            "  <checksum style=\"%2\"><offset>0</offset><size>%3</size></checksum>\n"
                                            "%4"
                                            "%1"
                                            " </toc>\n"
                                            "</xar>\n")
                                 .arg(qsFiles, options.qsChecksumStyle, QString::number(nChecksumSize), qsSignature)
                                 .toUtf8();
    // A ready-made table replaces the generated one, together with the inflated size claimed for
    // it. The heap is still filled from the tree.
    const QByteArray baCompressed = options.baCompressedToc.isEmpty() ? ZlibCompress(baToc) : options.baCompressedToc;
    const quint64 nInflated = options.baCompressedToc.isEmpty() ? quint64(baToc.size()) : options.nInflatedToc;
    // The checksum is that of the compressed table, not of its XML. The false one is a true digest
    // of other bytes, so its length is right and just the comparison fails.
    const QByteArray baTocChecksum =
        QCryptographicHash::hash(options.bWrongTocChecksum ? QByteArray("wrong") : baCompressed, hash);
    // The digest is exactly as long as the zeros it replaces, so no offset in the table moves.
    baHeap.replace(0, nChecksumSize, baTocChecksum);

    QByteArray baHeader("xar!");
    // Numbers in the header are big-endian: append(28, 2) adds the bytes 00 and 1c.
    const auto append = [&baHeader](quint64 nValue, int nBytes) {
        for (int i = nBytes - 1; i >= 0; --i)
            baHeader += char((nValue >> (8 * i)) & 0xff);
    };
    // Algorithm 1 is SHA-1; 3 means the name follows in a 36-byte field.
    const bool bNamed = options.qsChecksumStyle != QLatin1String("sha1");
    // The fixed part is 28 bytes: magic 4, header size 2, version 2, the two table lengths 8 each
    // and the algorithm 4. With a named algorithm the header is 64 bytes, and the size written
    // into it must say so, as the table is found by it.
    const int nHeaderSize = bNamed ? 28 + 36 : 28;
    const quint64 nFileSize = quint64(nHeaderSize) + quint64(baCompressed.size()) + quint64(baHeap.size());
    append(quint64(nHeaderSize), 2);
    append(1, 2);
    // The overlong form claims the whole file's size for the table, more than is left after the
    // header.
    append(options.bOverlongToc ? nFileSize : quint64(baCompressed.size()), 8);
    append(nInflated, 8);
    append(bNamed ? 3 : 1, 4);
    // Padding with zeros and cutting at 36 keeps the field at the size counted in nHeaderSize.
    if (bNamed)
        baHeader += options.qsChecksumStyle.toLatin1().leftJustified(36, '\0', true);
    return baHeader + baCompressed + baHeap;
}

QByteArray CpioOdcGzip(const Tree& tree)
{
    // A file that hard links name keeps its inode number for them, and both count two links.
    QHash<QString, quint64> inodes;
    // A first pass collects the targets of hard links, so that an original can be given two links
    // when its own header is written, before the link is reached.
    for (const TreeItem& item : tree)
        if (item.kind == TreeItem::Kind::Hardlink)
            inodes.insert(QString::fromUtf8(item.baData), 0);
    QByteArray baArchive;
    quint64 nInode = 0;
    for (const TreeItem& item : tree) {
        // A mode that carries a type of its own (a named pipe, a device) keeps it.
        const quint32 nType = item.nCpioType != 0                      ? item.nCpioType
                              : (item.nMode & S_IFMT) != 0             ? 0
                              : item.kind == TreeItem::Kind::Directory ? S_IFDIR
                              : item.kind == TreeItem::Kind::Symlink   ? S_IFLNK
                                                                       : S_IFREG;
        quint64 nItemInode = ++nInode;
        int nLinks = 1;
        // For folders baData is dropped, because a cpio folder has no content. For a symbolic link
        // the data is the target's path.
        QByteArray baData = item.kind == TreeItem::Kind::Directory ? QByteArray() : item.baData;
        if (item.kind == TreeItem::Kind::Hardlink) {
            // The odc format repeats the data with every name of a file.
            for (const TreeItem& original : tree)
                if (original.qsPath == QString::fromUtf8(item.baData))
                    baData = original.baData;
            // The number is known once the original has been passed, so a hard link must stand
            // after it in the tree; before that the stored value is still 0.
            nItemInode = inodes.value(QString::fromUtf8(item.baData));
            nLinks = 2;
        } else if (inodes.contains(item.qsPath)) {
            inodes[item.qsPath] = nItemInode;
            nLinks = 2;
        }
        // A negative nDeclaredSize means the real length. Any other value goes into the header
        // while the data stays as it is, so a reader that trusts the header looks for the next
        // entry in the wrong place.
        baArchive += CpioOdcHeader(nItemInode, item.qsPath.toUtf8(), nType | item.nMode, nLinks,
                                   item.nDeclaredSize >= 0 ? quint64(item.nDeclaredSize) : quint64(baData.size()));
        baArchive += baData;
    }
    // An entry of this name ends the archive; readers stop at it, so nothing may be added after
    // it.
    baArchive += CpioOdcHeader(++nInode, "TRAILER!!!", 0, 1, 0);
    return GzipCompress(baArchive);
}

// A complete zlib stream of spaces that is tiny beside what it inflates to, made without holding
// the inflated data.
QByteArray InflatingZlibStream(quint64 nInflated)
{
    // Rounds up to whole mebibytes: 1,500,000 asks for two chunks and inflates to 2,097,152 bytes.
    // Zero gives a valid stream with no content.
    const quint64 nChunks = (nInflated + kMebibyte - 1) / kMebibyte;
    const uLong nAdler = ChecksumOfSpaces(Checksum::Adler32, nChunks);
    // The two-byte zlib header is added by hand because the pieces that follow are raw deflate
    // data.
    QByteArray baStream("\x78\xda", 2);
    baStream += DeflateOfSpaces(QByteArray(), nChunks, QByteArray());
    // zlib stores its Adler-32 with the highest byte first, unlike the gzip trailer below.
    for (int i = 3; i >= 0; --i)
        baStream += char((nAdler >> (8 * i)) & 0xff);
    return baStream;
}

// A gzipped cpio archive with one huge script of spaces, built from a short start and end around
// repeated chunks. The name is used as passed, without a "./" put before it.
QByteArray InflatingScriptsArchive(const QString& qsName, quint64 nInflated)
{
    const quint64 nChunks = (nInflated + kMebibyte - 1) / kMebibyte;
    // The header must state the rounded size, not nInflated, or the trailer entry would not be
    // found where the data ends. It has to fit eleven octal digits, so it must stay below 8 GiB.
    const quint64 nSize = nChunks * kMebibyte;
    const QByteArray baPrefix =
        CpioOdcHeader(1, ".", S_IFDIR | 0755, 2, 0) + CpioOdcHeader(2, qsName.toUtf8(), S_IFREG | 0755, 1, nSize);
    const QByteArray baSuffix = CpioOdcHeader(3, "TRAILER!!!", 0, 1, 0);
    const auto bytes = [](const QByteArray& baData) { return reinterpret_cast<const Bytef*>(baData.constData()); };
    // The CRC covers the uncompressed archive from first to last byte. The three parts are
    // combined in the order in which they lie in the stream, each with its own length; another
    // order gives another value.
    uLong nCrc = crc32(0, bytes(baPrefix), uInt(baPrefix.size()));
    nCrc = crc32_combine(nCrc, ChecksumOfSpaces(Checksum::Crc32, nChunks), z_off_t(nSize));
    nCrc = crc32_combine(nCrc, crc32(0, bytes(baSuffix), uInt(baSuffix.size())), z_off_t(baSuffix.size()));
    const quint64 nTotal = quint64(baPrefix.size()) + nSize + quint64(baSuffix.size());

    // gzip: magic, deflate, no flags, no time, best compression, Unix; the trailer is
    // the CRC-32 and the size modulo 2^32, little-endian.
    QByteArray baStream("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    baStream += DeflateOfSpaces(baPrefix, nChunks, baSuffix);
    // Four bytes of each value are written, lowest first, which also reduces the size modulo 2^32.
    for (const quint64 nValue : {quint64(nCrc), nTotal})
        for (int i = 0; i < 4; ++i)
            baStream += char((nValue >> (8 * i)) & 0xff);
    return baStream;
}

// A short write counts as a failure, just as a file that cannot be opened does. The parent folder
// must exist.
bool WriteFile(const QString& qsPath, const QByteArray& baContent)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(baContent) != baContent.size())
        return Warn(QStringLiteral("Cannot write the fixture %1: %2").arg(qsPath, file.errorString()));
    return true;
}

// Writes items in list order and stops at the first failure, leaving what is already there. It
// needs a folder without earlier output, because making a link fails when its name is taken.
bool WriteTree(const QString& qsFolder, const Tree& tree)
{
    QVector<const TreeItem*> folders;
    for (const TreeItem& item : tree) {
        const QString qsPath = qsFolder + QLatin1Char('/') + item.qsPath;
        const QByteArray baPath = QFile::encodeName(qsPath);
        switch (item.kind) {
        case TreeItem::Kind::Directory:
            if (!QDir().mkpath(qsPath))
                return Warn(QStringLiteral("Cannot make the folder %1").arg(qsPath));
            // Prepending reverses the order, so a subfolder listed after its parent gets its mode
            // first. Setting the parent first could take away the access needed to reach it.
            folders.prepend(&item);
            break;
        case TreeItem::Kind::File:
            if (!WriteFile(qsPath, item.baData))
                return false;
            // The mode follows the content, so a read-only file can still be filled. It also sets
            // the exact bits, which creation alone would leave to the process's umask.
            if (::chmod(baPath.constData(), item.nMode) != 0)
                return Warn(QStringLiteral("Cannot set the mode of %1").arg(qsPath));
            break;
        case TreeItem::Kind::Symlink:
            // The target is stored as text and need not exist, so links that lead nowhere or out
            // of the folder can be made.
            if (::symlink(item.baData.constData(), baPath.constData()) != 0)
                return Warn(QStringLiteral("Cannot make the link %1").arg(qsPath));
            break;
        case TreeItem::Kind::Hardlink:
            // Unlike a symbolic link, this needs its target on disk already, so the original must
            // come earlier in the tree. The target's path is taken from qsFolder, not from the
            // link's own folder.
            if (::link(QFile::encodeName(qsFolder + QLatin1Char('/') + QString::fromUtf8(item.baData)).constData(),
                       baPath.constData()) != 0)
                return Warn(QStringLiteral("Cannot make the hard link %1").arg(qsPath));
            break;
        }
    }
    // Deepest folders last listed first, so a folder without write permission is changed after its content.
    for (const TreeItem* pFolder : folders)
        if (::chmod(QFile::encodeName(qsFolder + QLatin1Char('/') + pFolder->qsPath).constData(), pFolder->nMode) != 0)
            return Warn(QStringLiteral("Cannot set the mode of %1").arg(pFolder->qsPath));
    return true;
}

// Lists a folder in depth, each folder before its content and names in sorted order, so the result
// can be handed to WriteTree. A problem with one entry is logged and reading goes on; pbOk, which
// may be null, then receives false. Hard links come back as ordinary files.
Tree ReadTree(const QString& qsFolder, bool* pbOk)
{
    Tree tree;
    bool bOk = true;
    const std::function<void(const QString&)> readFolder = [&](const QString& qsRelative) {
        const QString qsDir = qsRelative.isEmpty() ? qsFolder : qsFolder + QLatin1Char('/') + qsRelative;
        // Hidden takes in dot files and System takes in broken links, which would otherwise be
        // missing from the result. Leaving out "." and ".." keeps the recursion from running in
        // circles.
        const QStringList qslNames =
            QDir(qsDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& qsName : qslNames) {
            const QString qsPath = qsRelative.isEmpty() ? qsName : qsRelative + QLatin1Char('/') + qsName;
            const QString qsDiskPath = qsFolder + QLatin1Char('/') + qsPath;
            struct stat st;
            // lstat looks at a link itself. With stat, a link to a folder would be entered as a
            // folder and a broken one would fail.
            if (::lstat(QFile::encodeName(qsDiskPath).constData(), &st) != 0) {
                bOk = Warn(QStringLiteral("Cannot examine %1").arg(qsDiskPath));
                continue;
            }
            // The mask drops the file type and keeps the permissions with the set-user, set-group
            // and sticky bits.
            TreeItem item{qsPath, TreeItem::Kind::File, quint32(st.st_mode & 07777), QByteArray()};
            if (S_ISDIR(st.st_mode)) {
                item.kind = TreeItem::Kind::Directory;
                tree << item;
                readFolder(qsPath);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                item.kind = TreeItem::Kind::Symlink;
                char aTarget[4096];
                // readlink adds no zero byte at the end, so the returned length sets the size of
                // the text. Targets longer than the buffer are cut, and a failed call gives an
                // empty target.
                const ssize_t nLength = ::readlink(QFile::encodeName(qsDiskPath).constData(), aTarget, sizeof(aTarget));
                item.baData = nLength >= 0 ? QByteArray(aTarget, int(nLength)) : QByteArray();
            } else {
                QFile file(qsDiskPath);
                // A file that cannot be opened stays in the list with empty data; bOk tells the
                // caller that the content is not real.
                if (!file.open(QIODevice::ReadOnly))
                    bOk = Warn(QStringLiteral("Cannot read %1").arg(qsDiskPath));
                item.baData = file.readAll();
            }
            tree << item;
        }
    };
    readFolder(QString());
    if (pbOk)
        *pbOk = bOk;
    return tree;
}

// One line per entry, so that two trees can be compared as string lists and a difference names the
// path. Files show size and SHA-1 in place of content, and links show their target but no mode.
QStringList Describe(const Tree& tree)
{
    QStringList qslLines;
    for (const TreeItem& item : tree) {
        // At least four octal digits: 0644 becomes "0644" and a mode of 0 becomes "0000".
        const QString qsMode = QString::number(item.nMode, 8).rightJustified(4, QLatin1Char('0'));
        switch (item.kind) {
        case TreeItem::Kind::Directory:
            qslLines << QStringLiteral("%1 folder %2").arg(item.qsPath, qsMode);
            break;
        case TreeItem::Kind::File:
            qslLines << QStringLiteral("%1 file %2 %3 %4")
                            .arg(item.qsPath, qsMode)
                            .arg(item.baData.size())
                            .arg(QString::fromLatin1(Sha1Hex(item.baData)));
            break;
        case TreeItem::Kind::Symlink:
            qslLines << QStringLiteral("%1 link -> %2").arg(item.qsPath, QString::fromUtf8(item.baData));
            break;
        case TreeItem::Kind::Hardlink:
            qslLines << QStringLiteral("%1 hard link -> %2").arg(item.qsPath, QString::fromUtf8(item.baData));
            break;
        }
    }
    // Sorting makes the result independent of the order of the items, so a built tree can be
    // compared with one read from disk.
    qslLines.sort();
    return qslLines;
}

} // namespace PackageFixture
