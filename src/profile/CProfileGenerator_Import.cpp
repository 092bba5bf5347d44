#include "profile/CProfileGenerator.h"

#include "platform/CPropertyList.h"
#include "platform/LogCategories.h"
#include "profile/OrvexPDFConfigGenerator.h"

#include <QFile>
#include <QVariantList>

bool CProfileGenerator::ImportProfile(const QString& path, EditorXmlData* data, bool bIsEditor, QString* pqsReason)
{
    const auto Fail = [pqsReason](const QString& qsReason) {
        if (pqsReason)
            *pqsReason = qsReason;
        return false;
    };
    if (!data || path.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Invalid filepath or EditorXmlData.";
        return Fail(QStringLiteral("no file was given"));
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcProfile).noquote() << "Failed to open file:" << path;
        return Fail(QStringLiteral("it cannot be opened: %1").arg(file.errorString()));
    }
    // One byte more than the reader accepts, so a larger file is refused by it
    // without being read whole.
    QByteArray baContent = file.read(qint64(CPropertyList::kMaxInputSize) + 1);
    file.close();

    // The text ends at the first zero byte; a signed (binary) profile so becomes a
    // fragment that is no property list.
    const int nZero = baContent.indexOf('\0');
    if (nZero >= 0)
        baContent.truncate(nZero);
    const QString qsText = QString::fromUtf8(baContent);

    QString qsError;
    const QVariant parsed = CPropertyList::Parse(qsText.toUtf8(), &qsError);
    if (parsed.isValid() && parsed.userType() != QMetaType::QVariantMap)
        qsError = QStringLiteral("the property list holds no dictionary");
    if (!qsError.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to parse profile :" << qsError;
        return Fail(qsError);
    }
    const QVariantMap profile = parsed.toMap();

    qCDebug(lcProfile).noquote().nospace() << "profile : " << profile << " ";
    return OrvexPDFConfigGenerator::ImportProfile(data, profile, bIsEditor, pqsReason);
}

bool CProfileGenerator::ImportProfile(EditorXmlData* data, bool bIsEditor)
{
    if (!data) {
        qCWarning(lcProfile).noquote() << "Invalid EditorXmlData.";
        return false;
    }

    const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::loadSystemProfiles();
    if (profiles.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to load system profiles.";
        return false;
    }
    return OrvexPDFConfigGenerator::ImportProfiles(data, profiles, bIsEditor);
}

QString CProfileGenerator::GetSysProfileIdentifier(QString& uuid, bool bIsEditor)
{
    const QList<QVariantMap> profiles = OrvexPDFConfigGenerator::loadSystemProfiles();
    if (profiles.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Failed to load system profiles.";
        return QString();
    }

    const QString qsBundleId = OrvexPDFConfigGenerator::TargetBundleIdentifier(bIsEditor);
    for (const QVariantMap& profile : profiles) {
        const QVariantList items = profile.value(QStringLiteral("ProfileItems")).toList();
        for (const QVariant& item : items) {
            if (item.toMap().value(QStringLiteral("PayloadIdentifier")).toString() != qsBundleId)
                continue;
            uuid = profile.value(QStringLiteral("ProfileUUID")).toString();
            const QString qsIdentifier = profile.value(QStringLiteral("ProfileIdentifier")).toString();
            if (!qsIdentifier.isEmpty())
                return qsIdentifier;
        }
    }

    qCWarning(lcProfile).noquote() << "No matching profile identifier found for bundle ID:" << qsBundleId;
    return QString();
}
