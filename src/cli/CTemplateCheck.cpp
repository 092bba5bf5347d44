#include "cli/CTemplateCheck.h"

#include "cli/CliSupport.h"
#include "settings/CPluginsTemplate.h"
#include "settings/CRibbonTemplate.h"
#include "settings/EditorXmlData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>

namespace {

QSet<QString> RibbonNames(Edition edition)
{
    QSet<QString> names;
    QDomDocument doc;
    if (!CRibbonTemplate::Load(CRibbonTemplate::DefaultPath(), &doc))
        return names;
    VisitElements(
        doc.documentElement(),
        [edition](const QDomElement& element) { return CRibbonTemplate::IsInEdition(element, edition); },
        [&names](const QDomElement& element) { names.insert(element.attribute(QStringLiteral("Name"))); });
    return names;
}

} // namespace

QStringList CTemplateCheck::UnknownNames(const EditorXmlData& data, Edition edition)
{
    QStringList qslWarnings;
    QSet<QString> reported;
    const auto report = [&](const QString& qsKind, const QString& qsName) {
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
            if (element.hasAttribute(QStringLiteral("Text")) && !ribbonNames.contains(qsName))
                report(QStringLiteral("the ribbon item"), qsName);
        });
    if (!data.m_domQuickAccessBar.isNull())
        VisitElements(data.m_domQuickAccessBar, {}, [&](const QDomElement& element) {
            for (const QString& qsAttribute :
                 {QStringLiteral("action"), QStringLiteral("page"), QStringLiteral("group")}) {
                const QString qsName = element.attribute(qsAttribute);
                if (element.hasAttribute(qsAttribute) && qsName != QLatin1String("Other") &&
                    !ribbonNames.contains(qsName))
                    report(QStringLiteral("the Quick Access Toolbar %1").arg(qsAttribute), qsName);
            }
        });
    return qslWarnings;
}
