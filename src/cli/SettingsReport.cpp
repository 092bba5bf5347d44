/*
 * Describes a settings model as JSON and turns that JSON into text lines. SettingsJson takes the
 * preferences from the document CSettingsFile::Build makes and the remaining entries straight from
 * the model. SettingsLines sees only the finished object, so both forms show the same values; the
 * key constants below tie them together.
 */
#include "cli/SettingsReport.h"

#include "cli/CliSupport.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QJsonArray>

namespace {

const QString kPreferences = QStringLiteral("preferences");
const QString kUnloadPlugins = QStringLiteral("unloadPlugins");
const QString kDefaultViewer = QStringLiteral("setAsDefaultViewer");
const QString kRibbonHidden = QStringLiteral("ribbonHidden");
const QString kQuickAccessBar = QStringLiteral("quickAccessBar");

// The values of an attribute of the elements under root (parents first) that have it
// and, when qsFilter is set, whose attribute qsFilter is "1".
QJsonArray AttributeValues(const QDomElement& root, const QString& qsAttribute, const QString& qsFilter)
{
    QJsonArray values;
    // A tree that was never set gives an empty list, shown as "none" in the text form.
    if (root.isNull())
        return values;
    // Nothing is pruned, so a hidden item under a visible parent is still found. The root's own
    // attributes are not looked at.
    VisitElements(root, {}, [&](const QDomElement& element) {
        if (element.hasAttribute(qsAttribute) &&
            (qsFilter.isEmpty() || element.attribute(qsFilter) == QLatin1String("1")))
            values.append(element.attribute(qsAttribute));
    });
    return values;
}

// A key absent from the settings also arrives as an empty array and so reads "none".
QString JoinedOrNone(const QJsonArray& values)
{
    QStringList qslValues;
    for (const QJsonValue& value : values)
        qslValues << value.toString();
    return qslValues.isEmpty() ? QStringLiteral("none") : qslValues.join(QStringLiteral(", "));
}

} // namespace

QJsonObject SettingsJson(const EditorXmlData& data, Edition edition, bool bInstallOptions)
{
    QJsonObject preferences;
    // Reading back the built document keeps the report in step with the file: a change in how
    // Build writes a value needs no change here.
    const QDomDocument doc = CSettingsFile::Build(data, edition, QString());
    const QDomNodeList elements = doc.elementsByTagName(QStringLiteral("Preference"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomNamedNodeMap attributes = elements.at(i).attributes();
        QJsonObject values;
        for (int j = 0; j < attributes.size(); ++j) {
            const QDomAttr attribute = attributes.item(j).toAttr();
            // Text names the preference and becomes its key below, so it is kept out of the
            // values.
            if (attribute.name() != QLatin1String("Text"))
                values.insert(attribute.name(), attribute.value());
        }
        // Insert replaces, so of two preferences with the same Text the later one is reported.
        preferences.insert(elements.at(i).toElement().attribute(QStringLiteral("Text")), values);
    }

    // Empty parts of the plugin list are dropped: "a;;b;" gives a and b, and an empty string gives
    // an empty array.
    QJsonObject settings{
        {kPreferences, preferences},
        {kUnloadPlugins,
         QJsonArray::fromStringList(data.m_qsUnloadPluginArray.split(QLatin1Char(';'), Qt::SkipEmptyParts))},
        {kRibbonHidden, AttributeValues(data.m_domRibbonUI, QStringLiteral("Text"), QStringLiteral("Hidden"))},
        {kQuickAccessBar, AttributeValues(data.m_domQuickAccessBar, QStringLiteral("action"), QString())},
    };
    // Left out instead of set to false, so a reader can tell "not applicable" from "no";
    // SettingsLines relies on this.
    if (bInstallOptions)
        settings.insert(kDefaultViewer, data.m_bSetAsDefaultViewer);
    return settings;
}

QStringList SettingsLines(const QJsonObject& settings)
{
    QStringList qslLines;
    const QJsonObject preferences = settings.value(kPreferences).toObject();
    // QJsonObject iterates in key order, so the lines come sorted by name and not in the order of
    // the settings file.
    for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it) {
        QStringList qslValues;
        const QJsonObject values = it.value().toObject();
        // Attributes A and B of preference P give the line "P: A="1" B="2"", indented by four
        // spaces.
        for (auto value = values.constBegin(); value != values.constEnd(); ++value)
            qslValues << QStringLiteral("%1=\"%2\"").arg(value.key(), value.value().toString());
        qslLines << QStringLiteral("    %1: %2").arg(it.key(), qslValues.join(QLatin1Char(' ')));
    }
    qslLines << QStringLiteral("    plugins disabled: %1").arg(JoinedOrNone(settings.value(kUnloadPlugins).toArray()));
    if (settings.contains(kDefaultViewer))
        qslLines << QStringLiteral("    becomes the default PDF viewer: %1")
                        .arg(settings.value(kDefaultViewer).toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
    qslLines
        << QStringLiteral("    ribbon items hidden: %1").arg(JoinedOrNone(settings.value(kRibbonHidden).toArray()));
    qslLines
        << QStringLiteral("    Quick Access Toolbar: %1").arg(JoinedOrNone(settings.value(kQuickAccessBar).toArray()));
    return qslLines;
}
