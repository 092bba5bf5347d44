#include "package/CPackageInspector.h"

#include "package/CPackageCommands.h"
#include "package/PackageLayout.h"
#include "platform/CPackageTitles.h"
#include "platform/CScriptsArchive.h"
#include "platform/CXarReader.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "settings/CSettingsFile.h"

#include <QDir>

namespace {

// A Scripts archive holds a few install scripts; a settings file is a few kilobytes.
constexpr std::uint64_t kMaxScriptsArchive = 16 << 20;
constexpr std::uint64_t kMaxScript = 8 << 20;

const QString kPostinstall = QStringLiteral("postinstall");
const QString kSettingsFile = QStringLiteral("ProfStore.xml");
const QString kDuti = QStringLiteral("duti");

// The product names the package check looks for in the titles.
bool TitlesName(const QStringList& qslTitles, const char* pszProduct)
{
    for (const QString& qsTitle : qslTitles)
        if (qsTitle.contains(QLatin1String(pszProduct)))
            return true;
    return false;
}

// Reads what the install scripts say about the customization; the flags are those
// CPackageEdits switches on.
bool ReadScripts(CXarReader& reader, bool bIsEditor, PackageReport* pReport, QString* pqsError)
{
    const XarEntry* pScripts = reader.Find(ProductPackageName(bIsEditor) + QStringLiteral("/Scripts"));
    if (!pScripts || pScripts->type != XarEntry::Type::File)
        return true;
    QByteArray baArchive;
    QMap<QString, QByteArray> files;
    CScriptsArchive scripts;
    if (!reader.ReadEntry(*pScripts, kMaxScriptsArchive, &baArchive)) {
        *pqsError = reader.ErrorString();
        return false;
    }
    if (!scripts.ReadFiles(baArchive, {kPostinstall, kSettingsFile, kDuti}, kMaxScript, &files)) {
        *pqsError =
            QStringLiteral("the install scripts of %1: %2").arg(ProductPackageName(bIsEditor), scripts.ErrorString());
        return false;
    }
    pReport->bHasProduct = true;
    const QByteArray baPostinstall = files.value(kPostinstall);
    pReport->bHasSettingsFile = files.contains(kSettingsFile);
    pReport->bSettingsFileSwitchedOn = baPostinstall.contains("editorXmlFileCopy=1");
    pReport->bDefaultViewer = files.contains(kDuti) && baPostinstall.contains("setdefaultpdf=1");
    pReport->bIManageLogin = baPostinstall.contains("plistValue=\"iManage10/loginMethod/UseOAuth2:1;");

    // The version rule and the settings reader work on files: the two are written to a
    // folder of our own, so no name or link of the package is ever followed.
    const QString qsTempDir = PrivateTempDir(pqsError);
    if (qsTempDir.isEmpty())
        return false;
    const CWorkFolder work(qsTempDir, QStringLiteral("inspect-"));
    if (!work.IsValid() || !QDir(work.Path()).mkdir(QStringLiteral("Scripts"))) {
        *pqsError = QStringLiteral("cannot make a work folder in %1").arg(qsTempDir);
        return false;
    }
    const QString qsScripts = work.FilePath(QStringLiteral("Scripts/"));
    if (files.contains(kPostinstall)) {
        if (WriteFileAtomically(qsScripts + kPostinstall, baPostinstall, pqsError) != WriteResult::Written)
            return false;
        pReport->qsVersion = CPackageCommands::GetAppVersion(work.Path(), bIsEditor);
    }
    if (pReport->bHasSettingsFile) {
        if (WriteFileAtomically(qsScripts + kSettingsFile, files.value(kSettingsFile), pqsError) !=
            WriteResult::Written)
            return false;
        pReport->bSettingsRead =
            CSettingsFile::Read(qsScripts + kSettingsFile, &pReport->settings, &pReport->qsSettingsError);
    }
    return true;
}

} // namespace

bool PackageReport::Edition(bool* pbIsEditor) const
{
    *pbIsEditor = bNamesEditor;
    return bNamesEditor != bNamesReader;
}

bool CPackageInspector::Inspect(const QString& qsPackage, PackageReport* pReport, QString* pqsError)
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
    report.bNamesEditor = TitlesName(report.qslTitles, "Orvex PDF Editor");
    report.bNamesReader = TitlesName(report.qslTitles, "Orvex PDF Reader");

    bool bIsEditor = false;
    if (report.Edition(&bIsEditor) && !ReadScripts(reader, bIsEditor, &report, pqsError)) {
        qCWarning(lcPackage).noquote() << "Cannot inspect" << qsPackage << ":" << *pqsError;
        return false;
    }
    *pReport = report;
    return true;
}
