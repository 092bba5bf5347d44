#include "package/CMunkiPkginfo.h"

#include "formats/CXarReader.h"
#include "package/PackageLayout.h"

#include <QFileInfo>
#include <QVariantList>
#include <QXmlStreamReader>

namespace {

// Distribution and PackageInfo are a few kilobytes; a larger one is not read.
constexpr std::uint64_t kMaxEntrySize = 8 << 20;

const QString kPackageInfo = QStringLiteral("PackageInfo");

bool ReadSmallEntry(CXarReader& reader, const XarEntry& entry, QByteArray* pbaContent, QString* pqsError)
{
    if (reader.ReadEntry(entry, kMaxEntrySize, pbaContent))
        return true;
    *pqsError = reader.ErrorString();
    return false;
}

// The identifier and version attributes of a PackageInfo's pkg-info root.
bool ReadPackageInfo(const QByteArray& baXml, QString* pqsIdentifier, QString* pqsVersion)
{
    QXmlStreamReader xml(baXml);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("pkg-info"))
        return false;
    *pqsIdentifier = xml.attributes().value(QLatin1String("identifier")).toString().trimmed();
    *pqsVersion = xml.attributes().value(QLatin1String("version")).toString().trimmed();
    return !pqsIdentifier->isEmpty();
}

// The min of the first os-version inside allowed-os-versions, at any depth, into
// *pqsMinimum (empty when there is none); false when the Distribution is no XML.
bool ReadMinimumOsVersion(const QByteArray& baDistribution, QString* pqsMinimum, QString* pqsError)
{
    QXmlStreamReader xml(baDistribution);
    int nAllowedDepth = 0;
    int nDepth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (nDepth == nAllowedDepth)
                nAllowedDepth = 0;
            --nDepth;
        } else if (token == QXmlStreamReader::StartElement) {
            ++nDepth;
            if (xml.name() == QLatin1String("allowed-os-versions") && nAllowedDepth == 0) {
                nAllowedDepth = nDepth;
            } else if (nAllowedDepth > 0 && xml.name() == QLatin1String("os-version")) {
                *pqsMinimum = xml.attributes().value(QLatin1String("min")).toString().trimmed();
                if (!pqsMinimum->isEmpty())
                    return true;
            }
        }
    }
    if (xml.hasError()) {
        *pqsError = QStringLiteral("its Distribution is not well-formed XML: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

} // namespace

bool CMunkiPkginfo::Build(const QString& qsPackage, const QString& qsSha256, Edition edition, QVariantMap* pPkginfo,
                          QString* pqsError)
{
    CXarReader reader;
    if (!reader.Open(qsPackage)) {
        *pqsError = reader.ErrorString();
        return false;
    }

    // Component packages: a PackageInfo at the top (a component package alone) or in a
    // folder "NAME.pkg" at the top.
    QVariantList receipts;
    QString qsVersion;
    for (const XarEntry& entry : reader.Entries()) {
        const bool bTop = entry.qsPath == kPackageInfo;
        const bool bInComponent =
            entry.qsPath.count(QLatin1Char('/')) == 1 && entry.qsPath.endsWith(QStringLiteral(".pkg/") + kPackageInfo);
        if (entry.type != XarEntry::Type::File || (!bTop && !bInComponent))
            continue;
        QByteArray baPackageInfo;
        if (!ReadSmallEntry(reader, entry, &baPackageInfo, pqsError))
            return false;
        QString qsIdentifier;
        QString qsComponentVersion;
        if (!ReadPackageInfo(baPackageInfo, &qsIdentifier, &qsComponentVersion)) {
            *pqsError = QStringLiteral("its %1 names no package identifier").arg(entry.qsPath);
            return false;
        }
        receipts << QVariantMap{{QStringLiteral("packageid"), qsIdentifier},
                                {QStringLiteral("version"), qsComponentVersion}};
        if (bTop || entry.qsPath.section(QLatin1Char('/'), 0, 0) == edition.ProductPackage())
            qsVersion = qsComponentVersion;
    }
    if (qsVersion.isEmpty()) {
        *pqsError = QStringLiteral("it holds no component package %1 with a version").arg(edition.ProductPackage());
        return false;
    }

    const QString qsProduct = edition.DisplayName();
    QVariantMap pkginfo{
        {QStringLiteral("name"), QString(qsProduct).remove(QLatin1Char(' '))},
        {QStringLiteral("display_name"), qsProduct},
        {QStringLiteral("version"), qsVersion},
        {QStringLiteral("description"),
         QStringLiteral("%1 %2 with the settings of this organization").arg(qsProduct, qsVersion)},
        {QStringLiteral("installer_item_location"), QFileInfo(qsPackage).fileName()},
        {QStringLiteral("installer_item_size"), qlonglong(QFileInfo(qsPackage).size() / 1024)},
        {QStringLiteral("installer_item_hash"), qsSha256},
        {QStringLiteral("receipts"), receipts},
        {QStringLiteral("unattended_install"), false},
    };

    if (const XarEntry* pDistribution = reader.Find(QStringLiteral("Distribution"))) {
        QByteArray baDistribution;
        if (!ReadSmallEntry(reader, *pDistribution, &baDistribution, pqsError))
            return false;
        QString qsMinimum;
        if (!ReadMinimumOsVersion(baDistribution, &qsMinimum, pqsError))
            return false;
        if (!qsMinimum.isEmpty())
            pkginfo.insert(QStringLiteral("minimum_os_version"), qsMinimum);
    }
    *pPkginfo = pkginfo;
    return true;
}
