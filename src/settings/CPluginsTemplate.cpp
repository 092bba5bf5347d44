#include "settings/CPluginsTemplate.h"

#include "platform/LogCategories.h"
#include "settings/EditorXmlData.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// A template lists a few dozen plugins in a few kilobytes; a file far larger
// than that is not a template and is not read into memory.
constexpr qint64 kMaxTemplateSize = qint64(1024) * 1024;

} // namespace

QList<EditorXmlPuginData_> CPluginsTemplate::Read(Edition edition)
{
    return ReadFile(edition.PluginsTemplate());
}

QList<EditorXmlPuginData_> CPluginsTemplate::ReadFile(const QString& qsPath)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings).noquote() << "Cannot open the plugin list template" << qsPath << ":"
                                        << file.errorString();
        return {};
    }
    if (file.size() > kMaxTemplateSize) {
        qCWarning(lcSettings).noquote() << "The plugin list template" << qsPath << "is too large:" << file.size()
                                        << "bytes";
        return {};
    }

    // The whole document is parsed before anything is returned, so a malformed
    // template gives no plugins rather than the part before the fault.
    QList<EditorXmlPuginData_> listPlugins;
    QXmlStreamReader reader(&file);
    if (reader.readNextStartElement()) {
        while (reader.readNextStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            EditorXmlPuginData_ plugin;
            plugin.m_qsName = attributes.value(QLatin1String("Name")).toString();
            plugin.m_qsPIPath = attributes.value(QLatin1String("PIPath")).toString();
            plugin.m_qsDescription = attributes.value(QLatin1String("Description")).toString();
            if (!plugin.m_qsName.isEmpty() && !plugin.m_qsPIPath.isEmpty())
                listPlugins.append(plugin);
            reader.skipCurrentElement();
        }
    }
    // Reading on to the end also catches content after the root element.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        qCWarning(lcSettings).noquote() << "The plugin list template" << qsPath << "is not well-formed XML at line"
                                        << reader.lineNumber() << ":" << reader.errorString();
        return {};
    }
    return listPlugins;
}
