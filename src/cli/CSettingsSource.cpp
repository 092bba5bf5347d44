#include "cli/CSettingsSource.h"

#include "profile/CProfileReader.h"
#include "settings/CSettingsFile.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QFileInfo>

QString SettingsSource::Description(const QString& qsPath) const
{
    return (kind == Kind::Profile ? QStringLiteral("the profile %1") : QStringLiteral("the settings file %1"))
        .arg(qsPath);
}

bool CSettingsSource::Read(const QString& qsPath, SettingsSource* pSource, QString* pqsError)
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
