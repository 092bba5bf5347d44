/*
 * Looks up the names used in the settings among those the edition's templates offer, and returns a
 * warning for each one not found. The known names are gathered into sets first; then the plugin
 * list, the ribbon tree and the toolbar tree are walked in turn, and all three report through one
 * lambda that drops repeats.
 */
#include "cli/CTemplateCheck.h"

#include "cli/CliSupport.h"
#include "settings/CPluginsTemplate.h"
#include "settings/CRibbonTemplate.h"
#include "settings/EditorXmlData.h"

#include <QDomElement>
#include <QSet>

namespace {

// The names of the template's elements that exist in the edition, below ones that do.
void AddRibbonNames(const QVector<RibbonElement>& elements, Edition edition, QSet<QString>* pNames)
{
    for (const RibbonElement& element : elements) {
        if (!element.IsInEdition(edition))
            continue;
        // The names go into one flat set without their paths, so a name counts as known wherever
        // in the ribbon it stands. That also lets the toolbar check use the same set.
        pNames->insert(element.qsName);
        AddRibbonNames(element.children, edition, pNames);
    }
}

QSet<QString> RibbonNames(Edition edition)
{
    QSet<QString> names;
    AddRibbonNames(CRibbonTemplate::Loaded(CRibbonTemplate::DefaultPath()).Elements(), edition, &names);
    return names;
}

} // namespace

QStringList CTemplateCheck::UnknownNames(const EditorXmlData& data, Edition edition)
{
    QStringList qslWarnings;
    QSet<QString> reported;
    const auto report = [&](const QString& qsKind, const QString& qsName) {
        // The kind is part of the key: a name unknown both as a ribbon item and as a toolbar
        // action is reported once for each, while a second ribbon item of that name adds nothing.
        if (reported.contains(qsKind + qsName))
            return;
        reported.insert(qsKind + qsName);
        qslWarnings << QStringLiteral("%1 \"%2\" is not one of %3; it is written as it is")
                           .arg(qsKind, qsName, edition.DisplayName());
    };

    QSet<QString> plugins;
    for (const EditorXmlPuginData_& plugin : CPluginsTemplate::Read(edition))
        plugins.insert(plugin.m_qsPIPath);
    for (const QString& qsPlugin : data.m_qsUnloadPluginArray.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!plugins.contains(qsPlugin))
            report(QStringLiteral("the plugin"), qsPlugin);
    }

    const QSet<QString> ribbonNames = RibbonNames(edition);
    if (!data.m_domRibbonUI.isNull())
        VisitElements(data.m_domRibbonUI, {}, [&](const QDomElement& element) {
            const QString qsName = element.attribute(QStringLiteral("Text"));
            // Asking for the attribute tells a missing Text from an empty one: an element without
            // it is passed over, an empty name is looked up like the others.
            if (element.hasAttribute(QStringLiteral("Text")) && !ribbonNames.contains(qsName))
                report(QStringLiteral("the ribbon item"), qsName);
        });
    if (!data.m_domQuickAccessBar.isNull())
        VisitElements(data.m_domQuickAccessBar, {}, [&](const QDomElement& element) {
            for (const QString& qsAttribute :
                 {QStringLiteral("action"), QStringLiteral("page"), QStringLiteral("group")}) {
                const QString qsName = element.attribute(qsAttribute);
                // "Other" passes without a lookup in all three attributes, and an attribute the
                // element does not have gives no warning.
                if (element.hasAttribute(qsAttribute) && qsName != QLatin1String("Other") &&
                    !ribbonNames.contains(qsName))
                    report(QStringLiteral("the Quick Access Toolbar %1").arg(qsAttribute), qsName);
            }
        });
    return qslWarnings;
}
