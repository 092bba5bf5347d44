/*
 * Compares two sets of settings by flattening each into lists of path and value, one list a page,
 * and then comparing the values under each path. The table in Pages() drives it: an entry says how
 * to list the items of a page, what stands for a missing item and which sides the page applies to.
 * Compare walks the table, and Lines turns its result into text. The settings are only read, and
 * pData of both sides must point to settings, because the item functions dereference it.
 */
#include "cli/CSettingsDiff.h"

#include "cli/CliSupport.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// The items of one page of one side, in order: path below the page, value.
using Items = QVector<QPair<QString, QString>>;

// One row of the comparison table. Since a page is data plus a function, a further page needs an
// entry in Pages() and a function that returns its Items, with no change to Compare.
struct Page
{
    // Which sides the page is compared for.
    enum class Sides
    {
        All,
        WithInstallOptions,
        Profiles,
    };

    QString qsName;
    // Goes in front of each item's path in the result. It has to be one name and a slash, because
    // Lines cuts the path after the first slash.
    QString qsPrefix;
    // The value of an item that a side does not hold.
    QString qsAbsent;
    // Set where the items come in the order the settings hold them, which can differ between two
    // sides. Unset where the code fixes the order, so that it is kept.
    bool bSorted;
    Sides sides;
    std::function<Items(const SettingsSide&)> items;

    // Judges one side alone, and Compare needs a yes for both. A settings file against a profile
    // therefore skips both Installation Options and Profile.
    bool Compares(const SettingsSide& side) const
    {
        return sides == Sides::All || (sides == Sides::WithInstallOptions && side.bInstallOptions) ||
               (sides == Sides::Profiles && side.bProfile);
    }
};

// Preferences with their own page are compared there.
bool IsLoginDomainPreference(const QString& qsText)
{
    // These two hold a mode and a joined list. The Login domains page splits the list, so that one
    // added domain shows as one difference.
    return qsText == QLatin1String("LoginDomain") || qsText == QLatin1String("LoginDomainList");
}

// Builds the document that a settings file for this side would hold and reads the attributes back,
// so the values compared are those that would be written, not the raw members. The result follows
// the key table, so both sides give the same paths in the same order; a preference or attribute
// the document lacks gives an empty value.
Items PreferenceItems(const SettingsSide& side)
{
    QMap<QString, QDomElement> preferences;
    const QDomDocument doc = CSettingsFile::Build(*side.pData, side.edition, QString());
    const QDomNodeList elements = doc.elementsByTagName(QStringLiteral("Preference"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        // Keyed by Text for the lookup below; a later element with the same Text would replace the
        // earlier one.
        preferences.insert(element.attribute(QStringLiteral("Text")), element);
    }
    Items items;
    for (const PreferenceKey& key : PreferenceKeys()) {
        if (!IsLoginDomainPreference(key.qsText))
            items << qMakePair(key.qsText + QLatin1Char('/') + key.qsAttribute,
                               preferences.value(key.qsText).attribute(key.qsAttribute));
    }
    return items;
}

Items LoginDomainItems(const SettingsSide& side)
{
    // Only "1" reads as allow; other text, an empty one included, reads as deny.
    Items items{qMakePair(QStringLiteral("mode"), side.pData->m_qsLoginDomainMode == QLatin1String("1")
                                                      ? QStringLiteral("allow")
                                                      : QStringLiteral("deny"))};
    // The list "a; b;" gives the items a and b: the empty end is skipped and the blank trimmed, so
    // spacing alone makes no difference.
    for (const QString& qsDomain : side.pData->m_qsLoginDomainList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        items << qMakePair(qsDomain.trimmed(), QStringLiteral("listed"));
    return items;
}

Items PluginItems(const SettingsSide& side)
{
    Items items;
    // Only disabled plugins become items. One that a single side disables is compared with the
    // page's absent value, giving "off" against "on".
    for (const QString& qsPlugin : side.pData->m_qsUnloadPluginArray.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        items << qMakePair(qsPlugin, QStringLiteral("off"));
    return items;
}

// An item of the ribbon tree by the Text names from its category down to it.
QString RibbonPath(const QDomElement& root, const QDomElement& element)
{
    QStringList qslNames;
    // Climbs from the element to the root, so each name found goes in front of the earlier ones.
    // The root's own name is left out and an element without Text adds no step: Print in an
    // unnamed group below Home gives Home/Print.
    for (QDomElement node = element; !node.isNull() && node != root; node = node.parentNode().toElement()) {
        if (node.hasAttribute(QStringLiteral("Text")))
            qslNames.prepend(node.attribute(QStringLiteral("Text")));
    }
    return qslNames.join(QLatin1Char('/'));
}

Items RibbonItems(const SettingsSide& side)
{
    Items items;
    const QDomElement root = side.pData->m_domRibbonUI;
    if (root.isNull())
        return items;
    VisitElements(root, {}, [&](const QDomElement& element) {
        // Only the element's own Hidden attribute counts, so a child of a hidden group still reads
        // as shown unless it is marked too.
        if (element.hasAttribute(QStringLiteral("Text")))
            items << qMakePair(RibbonPath(root, element),
                               element.attribute(QStringLiteral("Hidden")) == QLatin1String("1")
                                   ? QStringLiteral("hidden")
                                   : QStringLiteral("shown"));
    });
    return items;
}

Items QuickAccessItems(const SettingsSide& side)
{
    QMap<QString, QStringList> places;
    int nPlace = 0;
    if (!side.pData->m_domQuickAccessBar.isNull())
        VisitElements(side.pData->m_domQuickAccessBar, {}, [&](const QDomElement& element) {
            // The counter moves only for elements with an action, and an action that occurs twice
            // keeps both places: Save, Print, Save gives "1,3" for Save and "2" for Print. An
            // action inserted in front shifts the later ones, and each of them then differs.
            if (element.hasAttribute(QStringLiteral("action")))
                places[element.attribute(QStringLiteral("action"))] << QString::number(++nPlace);
        });
    Items items;
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        items << qMakePair(it.key(), it.value().join(QLatin1Char(',')));
    return items;
}

Items InstallationItems(const SettingsSide& side)
{
    return Items{qMakePair(QStringLiteral("setAsDefaultViewer"),
                           side.pData->m_bSetAsDefaultViewer ? QStringLiteral("yes") : QStringLiteral("no"))};
}

Items ProfileItems(const SettingsSide& side)
{
    const EditorXmlProfileInfo& info = side.pData->m_profileInfo;
    return Items{qMakePair(QStringLiteral("identifier"), info.m_qsIdentifier),
                 qMakePair(QStringLiteral("uuid"), info.m_qsUUID),
                 qMakePair(QStringLiteral("organization"), info.m_qsOrganization),
                 qMakePair(QStringLiteral("description"), info.m_qsDescription)};
}

const QVector<Page>& Pages()
{
    using Sides = Page::Sides;
    // Built on the first call and kept; the order of the entries is the order of the pages in the
    // result. The pages with an empty absent value list the same paths for both sides, so that
    // value never comes into play there.
    static const QVector<Page> pages{
        {QStringLiteral("Preferences"), QStringLiteral("preferences/"), QString(), false, Sides::All, PreferenceItems},
        {QStringLiteral("Login domains"), QStringLiteral("loginDomains/"), QStringLiteral("absent"), true, Sides::All,
         LoginDomainItems},
        {QStringLiteral("Plugins"), QStringLiteral("plugins/"), QStringLiteral("on"), true, Sides::All, PluginItems},
        {QStringLiteral("Ribbon"), QStringLiteral("ribbon/"), QStringLiteral("shown"), true, Sides::All, RibbonItems},
        {QStringLiteral("Quick Access Toolbar"), QStringLiteral("quickAccessBar/"), QStringLiteral("absent"), true,
         Sides::All, QuickAccessItems},
        {QStringLiteral("Installation Options"), QStringLiteral("installation/"), QString(), false,
         Sides::WithInstallOptions, InstallationItems},
        {QStringLiteral("Profile"), QStringLiteral("profile/"), QString(), false, Sides::Profiles, ProfileItems},
    };
    return pages;
}

// The first value of each path; a tree from outside may name an item twice.
QMap<QString, QString> FirstValues(const Items& items)
{
    QMap<QString, QString> values;
    for (const auto& item : items) {
        // QMap::insert would replace an earlier value, so the check keeps the first: a path seen
        // as hidden and then as shown stays hidden.
        if (!values.contains(item.first))
            values.insert(item.first, item.second);
    }
    return values;
}

} // namespace

QVector<SettingsDifference> CSettingsDiff::Compare(const SettingsSide& a, const SettingsSide& b)
{
    QVector<SettingsDifference> differences;
    for (const Page& page : Pages()) {
        if (!page.Compares(a) || !page.Compares(b))
            continue;
        const Items itemsA = page.items(a);
        const Items itemsB = page.items(b);
        const QMap<QString, QString> valuesA = FirstValues(itemsA);
        const QMap<QString, QString> valuesB = FirstValues(itemsB);
        QStringList qslPaths;
        QSet<QString> seen;
        // Gathers the paths of both sides without repeats, first those of a in their order, then
        // those only b holds: x, y and z, y give x, y, z.
        for (const Items* pItems : {&itemsA, &itemsB}) {
            for (const auto& item : *pItems) {
                if (!seen.contains(item.first)) {
                    seen.insert(item.first);
                    qslPaths << item.first;
                }
            }
        }
        // QString's own order goes by character codes and not by locale, so the list comes out the
        // same on every machine.
        if (page.bSorted)
            std::sort(qslPaths.begin(), qslPaths.end());
        for (const QString& qsPath : qAsConst(qslPaths)) {
            // A path that one side lacks takes the absent value there. A ribbon item shown on one
            // side and missing on the other is thus no difference, while a hidden one is.
            const QString qsA = valuesA.value(qsPath, page.qsAbsent);
            const QString qsB = valuesB.value(qsPath, page.qsAbsent);
            if (qsA != qsB)
                differences << SettingsDifference{page.qsName, page.qsPrefix + qsPath, qsA, qsB};
        }
    }
    return differences;
}

QStringList CSettingsDiff::Lines(const QVector<SettingsDifference>& differences)
{
    QStringList qslLines;
    QString qsPage;
    for (const SettingsDifference& difference : differences) {
        // A heading is added whenever the page changes, so the differences must come grouped by
        // page, as Compare gives them; a mixed order would repeat headings.
        if (difference.qsPage != qsPage) {
            qsPage = difference.qsPage;
            qslLines << qsPage;
        }
        // Taking the path from section 1 on drops the page prefix: preferences/StartPage/Mode
        // becomes StartPage/Mode. Passing the three texts in one arg call fills the places in a
        // single pass, so a %2 inside a value stays as it is.
        qslLines << QStringLiteral("  %1: \"%2\" -> \"%3\"")
                        .arg(difference.qsPath.section(QLatin1Char('/'), 1), difference.qsA, difference.qsB);
    }
    return qslLines;
}
