#include "cli/CSettingsSource.h"

#include "cli/CliSupport.h"
#include "package/CPackageInspector.h"
#include "profile/CProfileReader.h"
#include "settings/CSettingsFile.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

// The settings of a package, as the install scripts of its product package carry them.
bool ReadPackage(const QString& qsPath, CSettingsSource::VendorPackage vendor, SettingsSource* pSource,
                 QString* pqsError)
{
    PackageReport report;
    if (!CPackageInspector::Inspect(qsPath, &report, pqsError))
        return false;
    if (!report.qsRefusal.isEmpty()) {
        *pqsError = report.qsRefusal;
        return false;
    }
    if (!report.Edition(&pSource->bIsEditor)) {
        *pqsError = report.bNamesEditor
                        ? QStringLiteral("its titles name both %1 and %2").arg(ProductName(true), ProductName(false))
                        : QStringLiteral("it installs neither %1 nor %2").arg(ProductName(true), ProductName(false));
        return false;
    }
    pSource->kind = SettingsSource::Kind::Package;
    pSource->qsVersion = report.qsVersion;
    if (!report.IsCustomized()) {
        if (vendor == CSettingsSource::VendorPackage::Refused) {
            *pqsError = QStringLiteral("it carries no settings of this tool: no ProfStore.xml that its install "
                                       "script puts in place (a vendor package, not one customized by this tool)");
            return false;
        }
        pSource->bVendorPackage = true;
        return true;
    }
    if (!report.bSettingsRead) {
        *pqsError = QStringLiteral("its ProfStore.xml cannot be read: %1").arg(report.qsSettingsError);
        return false;
    }
    // The two edits of the install script beside ProfStore.xml are what the package does.
    pSource->data = report.settings;
    pSource->data.m_bSetAsDefaultViewer = report.bDefaultViewer;
    pSource->data.m_bIManageUseOAuth2 = report.bIManageLogin;
    return true;
}

} // namespace

QString SettingsSource::Description(const QString& qsPath) const
{
    switch (kind) {
    case Kind::Profile:
        return QStringLiteral("the profile %1").arg(qsPath);
    case Kind::Package:
        return QStringLiteral("the package %1").arg(qsPath);
    case Kind::SettingsFile:
        break;
    }
    return QStringLiteral("the settings file %1").arg(qsPath);
}

bool CSettingsSource::IsPackage(const QString& qsPath)
{
    QFile file(qsPath);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "xar!";
}

bool CSettingsSource::Read(const QString& qsPath, SettingsSource* pSource, QString* pqsError, VendorPackage vendor)
{
    const QFileInfo info(qsPath);
    if (!info.exists()) {
        *pqsError = QStringLiteral("no such file");
        return false;
    }
    if (!info.isFile()) {
        *pqsError = QStringLiteral("not a file");
        return false;
    }

    SettingsSource source;
    if (IsPackage(qsPath)) {
        if (!ReadPackage(qsPath, vendor, &source, pqsError))
            return false;
        *pSource = source;
        return true;
    }
    if (CProfileReader::IsSignedData(qsPath)) {
        source.kind = SettingsSource::Kind::Profile;
        source.bSigned = true;
    } else {
        QDomDocument doc;
        QString qsXmlError;
        if (!LoadXmlDocument(qsPath, &doc, &qsXmlError)) {
            *pqsError = QStringLiteral("neither a settings file nor a configuration profile (%1)").arg(qsXmlError);
            return false;
        }
        const QString qsRoot = doc.documentElement().tagName();
        if (qsRoot == QLatin1String("plist")) {
            source.kind = SettingsSource::Kind::Profile;
        } else if (qsRoot == QLatin1String("OrvexPDFEditor") || qsRoot == QLatin1String("OrvexPDFReader")) {
            source.bIsEditor = qsRoot == QLatin1String("OrvexPDFEditor");
            source.qsVersion = doc.documentElement().attribute(QStringLiteral("version"));
        } else {
            *pqsError = QStringLiteral("it is neither a settings file (root OrvexPDFEditor or OrvexPDFReader) nor a "
                                       "configuration profile (root plist), its root is <%1>")
                            .arg(qsRoot);
            return false;
        }
    }

    if (source.kind == SettingsSource::Kind::Profile) {
        const ProfileResult result = CProfileReader::ReadFileOfEitherEdition(qsPath, &source.data, &source.bIsEditor);
        if (!result.bOk) {
            *pqsError = result.qsReason;
            return false;
        }
    } else if (!CSettingsFile::Read(qsPath, &source.data, pqsError)) {
        return false;
    }
    *pSource = source;
    return true;
}
