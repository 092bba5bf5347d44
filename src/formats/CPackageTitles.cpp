/*
 * Opens a package as a xar archive, picks one XML entry and collects from it the names to show.
 * Distribution wins when both entries exist; PackageInfo yields just the identifier on its root,
 * while a Distribution is walked once to its end, gathering title, choice titles and package
 * identifiers side by side. The caller's list is assigned right before a successful return, so a
 * failed Read() leaves it untouched. Failures of the archive reader keep the kind it reports;
 * those found here go through Fail() and count as bad input.
 */
#include "formats/CPackageTitles.h"

#include "formats/CXarReader.h"
#include "platform/LogCategories.h"

#include <QSet>
#include <QXmlStreamReader>

namespace {

// Distribution and PackageInfo are a few kilobytes; a larger one is not read.
constexpr std::uint64_t kMaxEntrySize = 8 << 20;

} // namespace

bool CPackageTitles::Read(const QString& qsPackage, QStringList* pqslTitles)
{
    // Cleared first, so that a failure of an earlier Read() on the same object does not outlive
    // it.
    m_failure = WorkResult::Failure::None;
    CXarReader reader;
    if (!reader.Open(qsPackage)) {
        m_failure = reader.FailureKind();
        return false;
    }

    const XarEntry* pDistribution = reader.Find(QStringLiteral("Distribution"));
    const XarEntry* pPackageInfo = reader.Find(QStringLiteral("PackageInfo"));
    const XarEntry* pEntry = pDistribution ? pDistribution : pPackageInfo;
    if (!pEntry)
        return Fail(QStringLiteral("%1 is not an installer package: it has neither Distribution nor PackageInfo")
                        .arg(qsPackage));
    QByteArray baContent;
    if (!reader.ReadEntry(*pEntry, kMaxEntrySize, &baContent)) {
        m_failure = reader.FailureKind();
        return false;
    }

    QXmlStreamReader xml(baContent);
    QStringList qslTitles;
    if (!xml.readNextStartElement())
        return Fail(QStringLiteral("%1 of %2 is not XML: %3").arg(pEntry->qsPath, qsPackage, xml.errorString()));

    if (!pDistribution) {
        const QString qsIdentifier = xml.attributes().value(QLatin1String("identifier")).toString().trimmed();
        if (xml.name() != QLatin1String("pkg-info") || qsIdentifier.isEmpty())
            return Fail(QStringLiteral("The PackageInfo of %1 names no package identifier").arg(qsPackage));
        *pqslTitles = QStringList{qsIdentifier};
        return true;
    }

    if (xml.name() != QLatin1String("installer-gui-script") && xml.name() != QLatin1String("installer-script"))
        return Fail(QStringLiteral("The Distribution of %1 is not an installer script").arg(qsPackage));
    // The title is a child of the root; choices and package references may sit at any depth.
    QString qsTitle;
    QStringList qslChoiceTitles;
    QStringList qslPackageIds;
    QSet<QString> seenPackageIds;
    // The root's start tag is already consumed, so counting starts at 1 and a direct child of the
    // root is at depth 2.
    int nDepth = 1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --nDepth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++nDepth;
        if (nDepth == 2 && xml.name() == QLatin1String("title")) {
            const QString qsText = xml.readElementText().trimmed();
            // readElementText() has consumed the end tag as well, so the loop will not see it.
            // Without this step the next child of the root would count as depth 3.
            --nDepth;
            if (qsTitle.isEmpty())
                qsTitle = qsText;
        } else if (xml.name() == QLatin1String("choice")) {
            const QString qsChoiceTitle = xml.attributes().value(QLatin1String("title")).toString().trimmed();
            if (!qsChoiceTitle.isEmpty())
                qslChoiceTitles << qsChoiceTitle;
        } else if (xml.name() == QLatin1String("pkg-ref")) {
            const QString qsId = xml.attributes().value(QLatin1String("id")).toString().trimmed();
            // The set drops repeats and the list keeps the order of first appearance: a, b, a
            // gives a, b.
            if (!qsId.isEmpty() && !seenPackageIds.contains(qsId)) {
                seenPackageIds.insert(qsId);
                qslPackageIds << qsId;
            }
        }
    }
    // atEnd() is true after a parse error too, so this check tells a broken document from a
    // finished one before anything gathered from it is used.
    if (xml.hasError())
        return Fail(
            QStringLiteral("The Distribution of %1 is not well-formed XML: %2").arg(qsPackage, xml.errorString()));

    // productbuild leaves out the title unless asked for one, and the choice titles with
    // it: then the identifiers of the packages the Distribution installs name it.
    if (!qsTitle.isEmpty())
        qslTitles << qsTitle;
    qslTitles << qslChoiceTitles;
    // Identifiers are a fallback only: a single choice title is enough to leave them out.
    if (qslTitles.isEmpty())
        qslTitles = qslPackageIds;
    if (qslTitles.isEmpty())
        return Fail(QStringLiteral("The Distribution of %1 has no title, no choice title and no package reference")
                        .arg(qsPackage));
    *pqslTitles = qslTitles;
    return true;
}

bool CPackageTitles::Fail(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_failure = WorkResult::Failure::BadInput;
    return false;
}
