#pragma once

#include "settings/Edition.h"

#include <QString>

class QDomDocument;
class QDomElement;

// The ribbon template both Ribbon Set trees are built from: the target
// application's Quick Access Toolbar and ribbon tabs, compiled in as a resource.
class CRibbonTemplate
{
public:
    CRibbonTemplate() = delete;

    // ":/EditorXml/EditorXml/RibbonOstrelUI_Init.xml".
    static QString DefaultPath();

    // Reads the template at qsPath into *pDoc. False, with the reason logged,
    // when it cannot be read or parsed or its root element is not RibbonUI.
    static bool Load(const QString& qsPath, QDomDocument* pDoc);

    // Whether an element of the template exists in the edition: the
    // reader edition drops elements marked OnlyEditor="1", the editor edition
    // those marked OnlyReader="1"; the caller skips the element's subtree too.
    static bool IsInEdition(const QDomElement& element, Edition edition);
};
