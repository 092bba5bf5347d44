#pragma once

#include "settings/Edition.h"

#include <QStringList>

struct EditorXmlData;

// Checks settings against the edition's templates: plugins to disable that the
// edition's plugin list does not hold, and ribbon and Quick Access Toolbar names that
// its ribbon template does not hold. Such names are written as they are; they are only
// reported.
class CTemplateCheck
{
public:
    CTemplateCheck() = delete;

    // One warning for each unknown name, in the order the settings hold them.
    static QStringList UnknownNames(const EditorXmlData& data, Edition edition);
};
