#include "package/CPackageInspector.h"

#include "formats/CInflateBudget.h"
#include "formats/CPackageTitles.h"
#include "formats/CXarReader.h"
#include "formats/ComponentScripts.h"
#include "package/CInstallScripts.h"
#include "package/CPackageEdits.h"
#include "package/CPackageTools.h"
#include "package/PackageLayout.h"
#include "platform/CConfinedDir.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "settings/CSettingsFile.h"

#include <QDir>

namespace {

// The product names the package check looks for in the titles.
bool TitlesName(const QStringList& qslTitles, const QString& qsProduct)
{
    for (const QString& qsTitle : qslTitles)
        if (qsTitle.contains(qsProduct))
            return true;
    return false;
}

// Whether qsName of the install scripts is a regular file and, with pbaContent, what it
// holds; a link or another kind of entry counts as absent, as the edits take it. False,
// with the reason, when it cannot be read.
bool ReadIfFile(CInstallScripts& scripts, const QString& qsName, QByteArray* pbaContent, bool* pbPresent,
                QString* pqsError)
{
    CConfinedDir::EntryType type = CConfinedDir::EntryType::Missing;
    if (!scripts.Examine(qsName, &type) ||
        (type == CConfinedDir::EntryType::File && pbaContent && !scripts.Read(qsName, pbaContent))) {
        *pqsError = scripts.ErrorString();
        return false;
    }
    *pbPresent = type == CConfinedDir::EntryType::File;
    return true;
}

// What the product package's unpacked install scripts say about the customization; the
// flags are those CPackageEdits switches on. False, with the reason, when a build would
// refuse to read them.
bool ReadProductScripts(const QString& qsProduct, Edition edition, const QString& qsWork, PackageReport* pReport,
                        QString* pqsRefusal)
{
    CInstallScripts scripts;
    if (!scripts.Open(qsProduct, edition, false))
        return true; // no install scripts: nothing is customized
    pReport->bHasProduct = true;
    QByteArray baPostinstall;
    QByteArray baSettings;
    bool bHasPostinstall = false;
    bool bHasDuti = false;
    if (!ReadIfFile(scripts, kPostinstall, &baPostinstall, &bHasPostinstall, pqsRefusal) ||
        !ReadIfFile(scripts, kSettingsFile, &baSettings, &pReport->bHasSettingsFile, pqsRefusal) ||
        !ReadIfFile(scripts, kDuti, nullptr, &bHasDuti, pqsRefusal))
        return false;
    pReport->bSettingsFileSwitchedOn = baPostinstall.contains(kSettingsCopyFlag.baOn);
    pReport->bDefaultViewer = bHasDuti && baPostinstall.contains(kDefaultViewerFlag.baOn);
    pReport->bIManageLogin =
        baPostinstall.contains(kPlistValue + CPackageEdits::RegistryEntry(kLoginPath, kLoginKey, kLoginValue).toUtf8());
    if (bHasPostinstall)
        pReport->qsVersion = CPackageTools::GetAppVersion(qsProduct, edition);
    if (pReport->bHasSettingsFile) {
        // The settings reader opens a path: it gets a copy outside the unpacked tree.
        const QString qsCopy = qsWork + QStringLiteral("/settings.xml");
        QString qsError;
        if (WriteFileAtomically(qsCopy, baSettings, &qsError) != WriteResult::Written)
            pReport->qsSettingsError = qsError;
        else
            pReport->bSettingsRead = CSettingsFile::Read(qsCopy, &pReport->settings, &pReport->qsSettingsError);
    }
    return true;
}

// Unpacks the component packages' install scripts into a work folder and reads the
// product package's (of the edition, when the titles name one); with
// bCheckAsBuild then tries the build's edits on them. What a build refuses goes to
// pReport->qsRefusal; false, with the reason, only when the inspection itself fails.
bool ReadScripts(CXarReader& reader, std::optional<Edition> edition, bool bCheckAsBuild, PackageReport* pReport,
                 QString* pqsError)
{
    const QString qsTempDir = PrivateTempDir(pqsError);
    if (qsTempDir.isEmpty())
        return false;
    const CWorkFolder work(qsTempDir, QStringLiteral("inspect-"));
    const QString qsRoot = work.FilePath(QStringLiteral("package"));
    CConfinedDir target;
    if (!work.IsValid() || !QDir(work.Path()).mkdir(QStringLiteral("package")) || !target.Open(qsRoot)) {
        *pqsError = QStringLiteral("cannot make a work folder in %1").arg(qsTempDir);
        return false;
    }

    CInflateBudget budget(CInflateBudget::kPackageLimit);
    if (!reader.TakeInflatedSizes(budget)) {
        pReport->qsRefusal = reader.ErrorString();
        return true;
    }
    for (const QString& qsScripts : ComponentScriptsArchives(reader)) {
        const QString qsComponent = qsScripts.section(QLatin1Char('/'), 0, -2);
        if (!qsComponent.isEmpty() && !target.MakeDirectory(qsComponent, 0755)) {
            *pqsError = target.ErrorString();
            return false;
        }
        {
            const CScopedFd archive = target.CreateFile(qsScripts, 0600);
            if (!archive.IsValid()) {
                *pqsError = target.ErrorString();
                return false;
            }
            if (!reader.ExtractEntry(*reader.Find(qsScripts), archive.Get())) {
                pReport->qsRefusal = reader.ErrorString();
                return true;
            }
        }
        if (!UnpackScriptsArchive(target, qsScripts, budget, &pReport->qsRefusal))
            return true;
    }
    if (!edition)
        return true;

    const QString qsProduct = qsRoot + QLatin1Char('/') + edition->ProductPackage();
    if (!ReadProductScripts(qsProduct, *edition, work.Path(), pReport, &pReport->qsRefusal) || !bCheckAsBuild)
        return true;
    const PackageBuildResult result = CPackageEdits::Customize(qsProduct, *edition, EditorXmlData(),
                                                               work.FilePath(QStringLiteral("new-settings.xml")));
    if (result.failure == PackageBuildResult::Failure::BadInput) {
        pReport->qsRefusal = result.qsReason;
    } else if (!result.bOk) {
        *pqsError = QStringLiteral("the build's edits cannot be tried: %1").arg(result.qsReason);
        return false;
    }
    return true;
}

} // namespace

std::optional<Edition> PackageReport::NamedEdition() const
{
    if (bNamesEditor == bNamesReader)
        return std::nullopt;
    return Edition::FromIsEditor(bNamesEditor);
}

bool CPackageInspector::Inspect(const QString& qsPackage, PackageReport* pReport, QString* pqsError, bool bCheckAsBuild)
{
    PackageReport report;
    CXarReader reader;
    if (!reader.Open(qsPackage)) {
        *pqsError = reader.ErrorString();
        return false;
    }
    report.bSigned = reader.IsSigned();

    CPackageTitles titles;
    if (!titles.Read(qsPackage, &report.qslTitles)) {
        *pqsError = QStringLiteral("%1 is not an installer package: it has no readable Distribution or PackageInfo")
                        .arg(qsPackage);
        return false;
    }
    report.bNamesEditor = TitlesName(report.qslTitles, Edition(Edition::Editor).DisplayName());
    report.bNamesReader = TitlesName(report.qslTitles, Edition(Edition::Reader).DisplayName());

    // The expansion verifies every entry as it writes it; a build refuses the first
    // that does not match its checksums.
    for (const XarEntry& entry : reader.Entries()) {
        if (bCheckAsBuild && entry.type == XarEntry::Type::File && !reader.VerifyEntry(entry)) {
            report.qsRefusal = reader.ErrorString();
            break;
        }
    }
    if (report.qsRefusal.isEmpty() && !ReadScripts(reader, report.NamedEdition(), bCheckAsBuild, &report, pqsError)) {
        qCWarning(lcPackage).noquote() << "Cannot inspect" << qsPackage << ":" << *pqsError;
        return false;
    }
    if (!report.qsRefusal.isEmpty())
        qCDebug(lcPackage).noquote() << "A build refuses" << qsPackage << ":" << report.qsRefusal;
    *pReport = report;
    return true;
}
