/*
 * Builds the XML property-list text of a profile from the settings model, and holds the identifier
 * and UUID helpers that the import uses too. generateProfile nests the data from the inside out:
 * preferences, plugins and the two ribbon trees go into one payload, the payload into the profile
 * dictionary, and that into the serialiser. The values take the forms that FillContent reads back,
 * so a change of key or form here needs the same change there. The model is only read.
 */
#include "profile/OrvexPDFConfigGenerator.h"

#include "formats/CPropertyList.h"
#include "platform/LogCategories.h"
#include "profile/PropertyListBridge.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"

#include <QRegularExpression>
#include <QUuid>
#include <QVariantList>

namespace {

// Flags are written as text, not as property-list booleans. The import takes the leading integer
// of a string, so "1" reads back as on and "0" as off.
QString Flag(bool bOn)
{
    return bOn ? QStringLiteral("1") : QStringLiteral("0");
}

// The profile's value for one value of the model.
QVariant ProfileValue(const PreferenceKey& key, const EditorXmlData& data)
{
    // Each key holds a pointer to the model member it stands for, so a new flag or text preference
    // needs a key but no new case. A kind without a case would give an invalid value.
    switch (key.kind) {
    case PreferenceKey::Kind::Flag:
        return Flag(data.*key.pbFlag);
    case PreferenceKey::Kind::Text:
    case PreferenceKey::Kind::ListMode:
        return data.*key.pqsText;
    case PreferenceKey::Kind::AipPolicy:
        // An empty string stands for "no policy", which keeps it apart from a policy of 0: on
        // import the empty string clears m_bHasMIPCheckPolicy and sets the number to -1, while 0
        // sets the flag and stays 0.
        return data.m_bHasMIPCheckPolicy ? QVariant(qlonglong(data.m_nMIPCheckPolicyOnDocSave)) : QVariant(QString());
    case PreferenceKey::Kind::AttachmentPerms:
        return QString::number(data.m_nFileAttachmentsMode);
    }
    return QVariant();
}

// One entry per preference, in file order: {Preference: {Text: name, ...values}}.
QVariantList Preferences(const EditorXmlData& data)
{
    // Keys that share a name are gathered into one entry. Two keys named N with the attributes A
    // and B give {Text: N, A: ..., B: ...}. No key may use the attribute "Text", since insert
    // would then replace the name the import looks up.
    QVariantList preferences;
    for (const QString& qsName : PreferenceNames()) {
        QVariantMap values{{QStringLiteral("Text"), qsName}};
        for (const PreferenceKey& key : PreferenceKeys()) {
            if (key.qsText == qsName)
                values.insert(key.qsAttribute, ProfileValue(key, data));
        }
        preferences.append(QVariantMap{{QStringLiteral("Preference"), values}});
    }
    return preferences;
}

} // namespace

QString OrvexPDFConfigGenerator::TargetBundleIdentifier(bool bIsEditor)
{
    return Edition::FromIsEditor(bIsEditor).BundleIdentifier();
}

QString OrvexPDFConfigGenerator::TargetPayloadType(bool bIsEditor)
{
    return Edition::FromIsEditor(bIsEditor).PayloadType();
}

QString OrvexPDFConfigGenerator::ProfilePayloadType()
{
    return QStringLiteral("Configuration");
}

bool OrvexPDFConfigGenerator::IsEditionPayload(const QVariantMap& payload, bool bIsEditor)
{
    // Strings only: QVariant would compare a number with a string by converting it.
    const auto IsText = [&payload](const QString& qsKey, const QString& qsText) {
        const QVariant value = payload.value(qsKey);
        return value.userType() == QMetaType::QString && value.toString() == qsText;
    };
    // Both must match. A missing key gives an invalid QVariant, which is no string, so such a
    // payload is turned down.
    return IsText(QStringLiteral("PayloadIdentifier"), TargetBundleIdentifier(bIsEditor)) &&
           IsText(QStringLiteral("PayloadType"), TargetPayloadType(bIsEditor));
}

QString OrvexPDFConfigGenerator::NewUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString OrvexPDFConfigGenerator::UsableUUID(const QString& qsUuid)
{
    // The pattern is anchored, so the whole text must match: a UUID in braces or with a trailing
    // space is replaced. A lower-case one passes and is returned unchanged, not put into upper
    // case.
    static const QRegularExpression reUuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (reUuid.match(qsUuid).hasMatch())
        return qsUuid;
    const QString qsNew = NewUUID();
    // An empty text means there was no UUID to lose, so it gets a new one without a warning.
    if (!qsUuid.isEmpty())
        qCWarning(lcProfile).noquote() << "The profile's UUID is not a UUID; it is replaced by" << qsNew;
    return qsNew;
}

QString OrvexPDFConfigGenerator::generateProfile(const EditorXmlData& data, bool bIsEditor, const ProfileFrame& frame)
{
    const Edition edition = Edition::FromIsEditor(bIsEditor);
    // A list with a single entry, in the same nesting as the preferences; the import takes the
    // array only from an entry whose Text is "Plugin".
    const QVariantList plugins{QVariantMap{
        {QStringLiteral("Plugin"), QVariantMap{{QStringLiteral("Text"), QStringLiteral("Plugin")},
                                               {QStringLiteral("UnloadPluginArray"), data.m_qsUnloadPluginArray}}}}};

    // The settings lie directly in the payload beside its Payload keys, which is why ImportProfile
    // hands the whole first payload to FillContent. With no UUID in the frame, two calls on the
    // same model give different text.
    const QVariantMap payload{
        {QStringLiteral("PayloadType"), edition.PayloadType()},
        {QStringLiteral("PayloadIdentifier"), edition.BundleIdentifier()},
        {QStringLiteral("PayloadUUID"), frame.qsPayloadUUID.isEmpty() ? NewUUID() : frame.qsPayloadUUID},
        // Apple's profile reference requires PayloadVersion in every payload.
        {QStringLiteral("PayloadVersion"), qlonglong(1)},
        {QStringLiteral("Preferences"), Preferences(data)},
        {QStringLiteral("Plugins"), plugins},
        {QStringLiteral("RibbonSetRibbonCategory"),
         QVariantMap{{QStringLiteral("RibbonUI"), QDomElementToNSDictionary(data.m_domRibbonUI)}}},
        {QStringLiteral("RibbonSetTabElements"),
         QVariantMap{{QStringLiteral("QuickAccessBar"), QDomElementToNSDictionary(data.m_domQuickAccessBar)}}},
    };

    // The display name comes from the edition, not from the model's m_qsDisplayName, while the
    // identifier and the UUID are taken from the model as they stand, with no replacement for
    // empty ones.
    const QString qsEdition = edition.DisplayName();
    QVariantMap profile{
        {QStringLiteral("PayloadType"), ProfilePayloadType()},
        {QStringLiteral("PayloadVersion"), qlonglong(1)},
        {QStringLiteral("PayloadIdentifier"), data.m_profileInfo.m_qsIdentifier},
        {QStringLiteral("PayloadUUID"), data.m_profileInfo.m_qsUUID},
        {QStringLiteral("PayloadDisplayName"), qsEdition},
        {QStringLiteral("PayloadContent"), QVariantList{payload}},
        {QStringLiteral("PayloadOrganization"),
         frame.qsOrganization.isEmpty() ? QStringLiteral("Orvex Software Inc.") : frame.qsOrganization},
        {QStringLiteral("PayloadDescription"),
         !frame.qsDescription.isEmpty()
             ? frame.qsDescription
             : QStringLiteral("The configuration info will apply to %1, only for Subscription versions 2025.1+, "
                              "and Classic 13.1.8+.")
                   .arg(qsEdition)},
    };
    // Without a scope macOS installs a profile opened by hand for the user who opens it.
    if (!frame.qsScope.isEmpty())
        profile.insert(QStringLiteral("PayloadScope"), frame.qsScope);
    // Written only when set; a profile without the key can be removed.
    if (frame.bRemovalDisallowed)
        profile.insert(QStringLiteral("PayloadRemovalDisallowed"), true);

    QString qsError;
    const QByteArray baProfile = CPropertyList::Serialize(profile, &qsError);
    // An empty result means failure, here and for the caller: CProfileWriter::Build turns the
    // empty string into BadInput and takes its reason from what was logged.
    if (baProfile.isEmpty()) {
        qCWarning(lcProfile).noquote() << QStringLiteral("Error generating mobileconfig: %1").arg(qsError);
        return QString();
    }
    return QString::fromUtf8(baProfile);
}
