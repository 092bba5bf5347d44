#pragma once

#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

#include <QList>
#include <QString>

// The compiled-in lists of the plugins each edition can load.
class CPluginsTemplate
{
public:
    CPluginsTemplate() = delete;

    // The plugins of the edition's template, in file order; empty when the template
    // cannot be read.
    static QList<EditorXmlPuginData_> Read(Edition edition);
    // The same for a template file at qsPath.
    static QList<EditorXmlPuginData_> ReadFile(const QString& qsPath);
};
