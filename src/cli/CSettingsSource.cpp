/*
 * Tells what a file is by its content, not by its name, and reads it into one SettingsSource. The
 * tests go in order: a xar start means a package, signed data means a profile, and otherwise the
 * root element of the XML decides between a profile and a settings file. The reader for that kind
 * then fills a local source, which is copied to the caller only after the whole read has
 * succeeded, so a failure leaves *pSource as it was.
 */
#include "cli/CSettingsSource.h"

#include "cli/CliSupport.h"
#include "formats/CXarReader.h"
#include "package/CPackageInspector.h"
#include "profile/CProfileReader.h"
#include "settings/CSettingsFile.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {

// The settings of a package, as the install scripts of its product package carry them.
bool ReadPackage(const QString& qsPath, CSettingsSource::VendorPackage vendor, SettingsSource* pSource,
                 QString* pqsError)
{
    PackageReport report;
    if (!CPackageInspector::Inspect(qsPath, &report, pqsError))
        return false;
    // A successful inspection is not enough: the report can still carry a refusal, and its text
    // becomes the reason.
    if (!report.qsRefusal.isEmpty()) {
        *pqsError = report.qsRefusal;
        return false;
    }
    const std::optional<Edition> edition = report.NamedEdition();
    // There is no single edition when the titles name both or neither. Once that is known,
    // bNamesEditor alone tells the two apart: if the editor is named here, the reader must be
    // named as well.
    if (!edition) {
        const QString qsEditor = Edition(Edition::Editor).DisplayName();
        const QString qsReader = Edition(Edition::Reader).DisplayName();
        *pqsError = report.bNamesEditor ? QStringLiteral("its titles name both %1 and %2").arg(qsEditor, qsReader)
                                        : QStringLiteral("it installs neither %1 nor %2").arg(qsEditor, qsReader);
        return false;
    }
    pSource->edition = *edition;
    pSource->kind = SettingsSource::Kind::Package;
    pSource->qsVersion = report.qsVersion;
    if (!report.IsCustomized()) {
        if (vendor == CSettingsSource::VendorPackage::Refused) {
            *pqsError = QStringLiteral("it carries no settings of this tool: no ProfStore.xml that its install "
                                       "script puts in place (a vendor package, not one customized by this tool)");
            return false;
        }
        // The data stays as it was constructed, so the caller gets default settings together with
        // the edition and version of this package.
        pSource->bVendorPackage = true;
        return true;
    }
    // This fails even when the caller accepts defaults for a vendor package, so that defaults
    // never pass for the settings of a customized one.
    if (!report.bSettingsRead) {
        *pqsError = QStringLiteral("its ProfStore.xml cannot be read: %1").arg(report.qsSettingsError);
        return false;
    }
    // The two edits of the install script beside ProfStore.xml are what the package does.
    pSource->data = report.settings;
    // These two must follow the copy of report.settings, which would overwrite them; what the
    // install script does wins over what ProfStore.xml says.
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
    // Leaves the switch for the return at the end, which also gives the function a result after
    // the last case. With no default label, a compiler can point out a kind added later and not
    // handled here.
    case Kind::SettingsFile:
        break;
    }
    return QStringLiteral("the settings file %1").arg(qsPath);
}

bool CSettingsSource::IsPackage(const QString& qsPath)
{
    return CXarReader::StartsAsXar(qsPath);
}

bool CSettingsSource::Read(const QString& qsPath, SettingsSource* pSource, QString* pqsError, VendorPackage vendor)
{
    const QFileInfo info(qsPath);
    // QFileInfo follows symbolic links: a link to a regular file is read, a link whose target is
    // gone counts as no such file, and a folder fails the next test.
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
    // Has to come before the XML is loaded, because signed data is a wrapper and not plain XML, so
    // the loader would turn it down. It is taken for a profile without a look inside; the profile
    // reader below has the last word.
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
        // A settings root gives the edition at once. For a plist the edition stays open until the
        // profile reader has found it in the payload.
        const std::optional<Edition> edition = Edition::FromSettingsRoot(qsRoot);
        if (qsRoot == QLatin1String("plist")) {
            source.kind = SettingsSource::Kind::Profile;
        } else if (edition) {
            source.edition = *edition;
            source.qsVersion = doc.documentElement().attribute(QStringLiteral("version"));
        } else {
            *pqsError =
                QStringLiteral("it is neither a settings file (root %1 or %2) nor a configuration profile "
                               "(root plist), its root is <%3>")
                    .arg(Edition(Edition::Editor).SettingsRoot(), Edition(Edition::Reader).SettingsRoot(), qsRoot);
            return false;
        }
    }

    // The document loaded above only served to tell the kind; the file is now read again by the
    // reader for that kind. The profile reader fills in the edition as well as the data, while for
    // a settings file the root has already set it.
    if (source.kind == SettingsSource::Kind::Profile) {
        const ProfileResult result = CProfileReader::ReadFileOfEitherEdition(qsPath, &source.data, &source.edition);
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
