#include "profile/OrvexPDFConfigGenerator.h"

#include "formats/CPropertyList.h"
#include "platform/CommandRunner.h"
#include "platform/LogCategories.h"
#include "platform/ToolLocations.h"
#include "profile/ProfileLog.h"
#include "profile/PropertyListBridge.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"

#include <QVariantList>

#include <limits>

const QString kProfileErrorDomain = QStringLiteral("com.orvex-software.Orvex.PDF");

namespace {

// Clamps in 64 bits before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int ClampToInt(qlonglong nValue)
{
    return int(qBound(qlonglong(std::numeric_limits<int>::min()), nValue, qlonglong(std::numeric_limits<int>::max())));
}

// The integer of a value: a number's value (a real cut towards zero, clamped to
// the int range), for a string its leading decimal integer after leading white
// space (optional sign; 0 when there is none), 0 for anything else.
int IntegerOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return ClampToInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Compared as unsigned: a value above the signed 64-bit range would turn negative on its
        // way through toLongLong and be clamped to the wrong end.
        return value.toULongLong() > qulonglong(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : int(value.toULongLong());
    case QMetaType::Double: {
        const double dValue = value.toDouble();
        // NaN alone differs from itself. It has to leave here, because clamping does not catch it
        // and converting it to int is undefined.
        if (dValue != dValue)
            return 0;
        // The clamp comes before the conversion, since converting a double outside the int range
        // is undefined. Within the range the fraction is dropped: -2.9 gives -2.
        return int(qBound(double(std::numeric_limits<int>::min()), dValue, double(std::numeric_limits<int>::max())));
    }
    case QMetaType::QString: {
        const QString qsText = value.toString();
        int nPos = 0;
        while (nPos < qsText.size() && qsText.at(nPos).isSpace())
            ++nPos;
        const bool bNegative = nPos < qsText.size() && qsText.at(nPos) == QLatin1Char('-');
        if (nPos < qsText.size() && (qsText.at(nPos) == QLatin1Char('-') || qsText.at(nPos) == QLatin1Char('+')))
            ++nPos;
        // For "  -12abc" the spaces and the sign are passed, the digits build 1 and then 12, the
        // "a" ends the loop and -12 is returned; "abc" gives 0. The guard in the loop is tested
        // before multiplying, so nValue never exceeds 2147483647 * 10 + 9, which fits 64 bits
        // however long the text is.
        qlonglong nValue = 0;
        for (; nPos < qsText.size() && qsText.at(nPos) >= QLatin1Char('0') && qsText.at(nPos) <= QLatin1Char('9');
             ++nPos) {
            // Past the int range the value only needs to stay beyond it.
            if (nValue <= std::numeric_limits<int>::max())
                nValue = nValue * 10 + (qsText.at(nPos).unicode() - '0');
        }
        return ClampToInt(bNegative ? -nValue : nValue);
    }
    default:
        return 0;
    }
}

// The string of a value: a string itself, a number in decimal, empty for anything else.
QString StringOf(const QVariant& value)
{
    // A missing key arrives as an invalid value and gives an empty string, and so does a boolean,
    // a list or a dictionary.
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return QString();
    }
}

// How a run of the profiles tool that did not succeed ended, in words: its exit status and
// the first line of its error output (cut, it comes from outside), or why it did not run.
QString CommandFailure(const CommandResult& result)
{
    if (!result.bStarted || result.nExitCode < 0)
        return result.qsError;
    const QString qsMessage =
        QString::fromUtf8(result.baStdErr).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed().left(200);
    const QString qsStatus =
        QStringLiteral("the program %1 ended with exit status %2").arg(ToolName(Tool::Profiles)).arg(result.nExitCode);
    return qsMessage.isEmpty() ? qsStatus : qsStatus + QStringLiteral(": ") + qsMessage;
}

bool HasPayloadFor(const QVariantMap& profile, bool bIsEditor)
{
    const QVariantList items = profile.value(QStringLiteral("ProfileItems")).toList();
    for (const QVariant& item : items) {
        if (OrvexPDFConfigGenerator::IsEditionPayload(item.toMap(), bIsEditor))
            return true;
    }
    return false;
}

// Copies the five identity values, read under the given keys, into the model.
void SetProfileInfo(EditorXmlProfileInfo& info, const QVariantMap& source, const QString& qsDisplayNameKey,
                    const QString& qsIdentifierKey, const QString& qsUuidKey, const QString& qsOrganizationKey,
                    const QString& qsDescriptionKey)
{
    info.m_qsDisplayName = StringOf(source.value(qsDisplayNameKey));
    info.m_qsIdentifier = StringOf(source.value(qsIdentifierKey));
    // Without a UUID the profile could not be installed again under it.
    info.m_qsUUID = OrvexPDFConfigGenerator::UsableUUID(StringOf(source.value(qsUuidKey)));
    info.m_qsOrganization = StringOf(source.value(qsOrganizationKey));
    info.m_qsDescription = StringOf(source.value(qsDescriptionKey));
    // The identifier and the UUID name the profile; the three texts are told by their size.
    qCDebug(lcProfile).noquote() << QStringLiteral("Profile Name: %1").arg(SizeForLog(info.m_qsDisplayName));
    qCDebug(lcProfile).noquote() << QStringLiteral("Profile Identifier: %1").arg(info.m_qsIdentifier);
    qCDebug(lcProfile).noquote() << QStringLiteral("Profile UUID: %1").arg(info.m_qsUUID);
    qCDebug(lcProfile).noquote() << QStringLiteral("Profile Organization: %1").arg(SizeForLog(info.m_qsOrganization));
    qCDebug(lcProfile).noquote() << QStringLiteral("Profile Description: %1").arg(SizeForLog(info.m_qsDescription));
}

// Stores one value of a profile's Preference into the model.
void ReadValue(const PreferenceKey& key, const QVariant& value, EditorXmlData& data)
{
    switch (key.kind) {
    case PreferenceKey::Kind::Flag:
        // An absent value counts as 0 and clears the flag; in the same way a text becomes empty
        // and the attachment mode 0.
        data.*key.pbFlag = IntegerOf(value) != 0;
        break;
    case PreferenceKey::Kind::Text:
    case PreferenceKey::Kind::ListMode:
        data.*key.pqsText = StringOf(value);
        break;
    case PreferenceKey::Kind::AipPolicy: {
        // An absent value and an empty string both mean "no policy", stored as false and -1. The
        // text "0" is a policy of value 0, which is why the flag is kept beside the number.
        const bool bNoValue =
            !value.isValid() || (value.userType() == QMetaType::QString && value.toString().isEmpty());
        data.m_bHasMIPCheckPolicy = !bNoValue;
        data.m_nMIPCheckPolicyOnDocSave = bNoValue ? -1 : IntegerOf(value);
        break;
    }
    case PreferenceKey::Kind::AttachmentPerms:
        data.m_nFileAttachmentsMode = IntegerOf(value);
        break;
    }
}

} // namespace

QList<QVariantMap> OrvexPDFConfigGenerator::parsePlistXML(const QString& xml, ProfileError* error)
{
    QString qsReason;
    // The profiles command of macOS prints an empty line before the listing, which an
    // XML reader refuses before the declaration, and some versions a line of text after it.
    int nStart = 0;
    while (nStart < xml.size() && xml.at(nStart).isSpace())
        ++nStart;
    const QVariant root = CPropertyList::Parse(xml.mid(nStart).toUtf8(), &qsReason, CPropertyList::AfterRoot::AnyText);
    if (!root.isValid()) {
        qCWarning(lcProfile).noquote() << QStringLiteral("parsePlistXML failure: %1").arg(qsReason);
        if (error)
            *error = ProfileError{kProfileErrorDomain, ProfileError::PropertyListUnreadable, qsReason};
        return QList<QVariantMap>();
    }

    // A root that is no dictionary lists nothing; so do values of other kinds.
    QList<QVariantMap> profiles;
    const QVariantMap listing = root.toMap();
    for (const QVariant& value : listing) {
        if (value.userType() == QMetaType::QVariantList) {
            const QVariantList list = value.toList();
            for (const QVariant& item : list) {
                if (item.userType() == QMetaType::QVariantMap)
                    profiles.append(item.toMap());
            }
        } else if (value.userType() == QMetaType::QVariantMap) {
            profiles.append(value.toMap());
        }
    }
    if (!profiles.isEmpty())
        return profiles;

    if (error)
        *error = ProfileError{kProfileErrorDomain, ProfileError::NoProfileInfo, QStringLiteral("no profile info")};
    qCWarning(lcProfile).noquote() << "no profile info";
    return QList<QVariantMap>();
}

QList<QVariantMap> OrvexPDFConfigGenerator::loadSystemProfiles(ProfileError* error)
{
    CommandOptions options;
    options.output = CommandOptions::Output::Capture;
    const CommandResult result =
        RunCommand(ToolPath(Tool::Profiles),
                   {QStringLiteral("show"), QStringLiteral("-output"), QStringLiteral("stdout-xml"),
                    QStringLiteral("-type"), QStringLiteral("configuration")},
                   options);
    if (!result.bSuccess) {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("Command failed with error: %1").arg(QString::fromUtf8(result.baStdErr).trimmed());
        if (error)
            *error = ProfileError{kProfileErrorDomain, ProfileError::CommandFailed, CommandFailure(result)};
        return QList<QVariantMap>();
    }

    const QString qsListing = QString::fromUtf8(result.baStdOut);
    qCDebug(lcProfile).noquote() << QStringLiteral("profiles content: %1").arg(SizeForLog(result.baStdOut));
    ProfileError parseError;
    const QList<QVariantMap> profiles = parsePlistXML(qsListing, &parseError);
    if (profiles.isEmpty()) {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("Error parsing system profiles: %1").arg(parseError.m_qsDescription);
        if (error)
            *error = parseError;
    }
    return profiles;
}

bool OrvexPDFConfigGenerator::ImportProfiles(EditorXmlData* data, const QList<QVariantMap>& profiles, bool bIsEditor)
{
    if (!data || profiles.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Invalid input data or profiles.";
        return false;
    }

    const QString qsBundleId = TargetBundleIdentifier(bIsEditor);
    for (const QVariantMap& profile : profiles) {
        qCDebug(lcProfile).noquote() << "profile in profiles :"
                                     << ProfileForLog(profile, QStringLiteral("ProfileIdentifier"),
                                                      QStringLiteral("ProfileItems"));
        if (!HasPayloadFor(profile, bIsEditor))
            continue;

        data->ClearImportedLists();
        SetProfileInfo(data->m_profileInfo, profile, QStringLiteral("ProfileDisplayName"),
                       QStringLiteral("ProfileIdentifier"), QStringLiteral("ProfileUUID"),
                       QStringLiteral("ProfileOrganization"), QStringLiteral("ProfileDescription"));
        // The edition's payloads, in order: a profile may carry payloads of other
        // applications, whose keys would be read as ours. A PayloadContent that is no
        // dictionary holds no settings.
        const QVariantList items = profile.value(QStringLiteral("ProfileItems")).toList();
        for (const QVariant& item : items) {
            const QVariantMap payload = item.toMap();
            const QVariant content = payload.value(QStringLiteral("PayloadContent"));
            if (IsEditionPayload(payload, bIsEditor) && content.userType() == QMetaType::QVariantMap)
                FillContent(*data, content.toMap());
        }
        return true;
    }

    qCWarning(lcProfile).noquote() << QStringLiteral("No matching profile found for bundle ID: %1").arg(qsBundleId);
    return false;
}

bool OrvexPDFConfigGenerator::ImportProfile(EditorXmlData* data, const QVariantMap& profile, bool bIsEditor,
                                            QString* pqsReason)
{
    if (!data || profile.isEmpty()) {
        qCWarning(lcProfile).noquote() << "Invalid input data or profiles.";
        if (pqsReason)
            *pqsReason = QStringLiteral("it holds no settings");
        return false;
    }

    const Edition edition = Edition::FromIsEditor(bIsEditor);
    const QString qsBundleId = edition.BundleIdentifier();
    const QVariantList payloads = profile.value(QStringLiteral("PayloadContent")).toList();
    const QVariantMap firstPayload = payloads.value(0).toMap();
    const QString qsPayloadId = StringOf(firstPayload.value(QStringLiteral("PayloadIdentifier")));
    if (payloads.isEmpty() || qsPayloadId != qsBundleId) {
        qCWarning(lcProfile).noquote() << QStringLiteral("No matching profile found for bundle ID: %1").arg(qsBundleId);
        if (pqsReason)
            *pqsReason = qsPayloadId == edition.Other().BundleIdentifier()
                             ? QStringLiteral("it is a profile of %1").arg(edition.Other().DisplayName())
                             : QStringLiteral("it holds no settings of %1").arg(edition.DisplayName());
        return false;
    }

    SetProfileInfo(data->m_profileInfo, profile, QStringLiteral("PayloadDisplayName"),
                   QStringLiteral("PayloadIdentifier"), QStringLiteral("PayloadUUID"),
                   QStringLiteral("PayloadOrganization"), QStringLiteral("PayloadDescription"));
    data->ClearImportedLists();
    FillContent(*data, firstPayload);
    return true;
}

void OrvexPDFConfigGenerator::FillContent(EditorXmlData& data, const QVariantMap& content)
{
    // Preferences the payload does not name keep the model's values, and names without a row in
    // the key table are passed over. If a name occurs twice, the later entry stands.
    const QVariantList preferences = content.value(QStringLiteral("Preferences")).toList();
    for (const QVariant& entry : preferences) {
        const QVariantMap preference = entry.toMap().value(QStringLiteral("Preference")).toMap();
        const QString qsText = StringOf(preference.value(QStringLiteral("Text")));
        // All rows of a named preference are read, including those whose attribute it lacks. A
        // preference that holds nothing but its "Text" therefore resets its fields to false, 0 or
        // empty instead of leaving them alone.
        for (const PreferenceKey& key : PreferenceKeys()) {
            if (key.qsText == qsText)
                ReadValue(key, preference.value(key.qsAttribute), data);
        }
    }

    const QVariantList plugins = content.value(QStringLiteral("Plugins")).toList();
    for (const QVariant& entry : plugins) {
        const QVariantMap plugin = entry.toMap().value(QStringLiteral("Plugin")).toMap();
        // Entries with another "Text" are ignored; without a matching one the model keeps its
        // array.
        if (StringOf(plugin.value(QStringLiteral("Text"))) == QLatin1String("Plugin"))
            data.m_qsUnloadPluginArray = StringOf(plugin.value(QStringLiteral("UnloadPluginArray")));
    }

    // A tree the payload does not hold leaves the model's tree, and so its page, as it
    // was: the bridge would turn it into an empty element, which empties the page. The
    // model keeps copies of its own: the bridge's document ends here.
    const QVariant ribbonUI =
        content.value(QStringLiteral("RibbonSetRibbonCategory")).toMap().value(QStringLiteral("RibbonUI"));
    // Tests whether the key is there, not whether it holds anything: an empty dictionary is valid
    // and still replaces the tree.
    if (ribbonUI.isValid())
        data.SetRibbonUI(QDomElementFromNSDictionary(QStringLiteral("RibbonUI"), ribbonUI));
    const QVariant quickAccessBar =
        content.value(QStringLiteral("RibbonSetTabElements")).toMap().value(QStringLiteral("QuickAccessBar"));
    // Judged apart from the ribbon, so a payload may bring one tree and leave the other as it was.
    if (quickAccessBar.isValid())
        data.SetQuickAccessBar(QDomElementFromNSDictionary(QStringLiteral("QuickAccessBar"), quickAccessBar));
}
