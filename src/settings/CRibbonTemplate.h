#pragma once

#include "settings/Edition.h"

#include <QString>
#include <QVector>

// One element of the ribbon template, with the attributes the Ribbon Set pages read.
struct RibbonElement
{
    QString qsTag; // "TabElements", "Category", "Panel", "Control", "SubItem"
    QString qsName;
    QString qsTitle;
    // Marked as one edition's alone, by the attribute Edition::RibbonOnlyAttribute() names
    // (OnlyEditor="1", OnlyReader="1").
    bool bOnlyEditor = false;
    bool bOnlyReader = false;
    QVector<RibbonElement> children;

    // Whether the element exists in the edition: the reader edition drops elements
    // marked OnlyEditor, the editor edition those marked OnlyReader; the caller skips
    // the element's subtree too.
    bool IsInEdition(Edition edition) const { return edition.IsEditor() ? !bOnlyReader : !bOnlyEditor; }
};

// The ribbon template both Ribbon Set trees are built from: the target application's
// Quick Access Toolbar and ribbon tabs, compiled in as a resource. It is parsed once
// (QXmlStreamReader, into these elements rather than a DOM) for both trees. The reading
// is bounded as for any XML (size, depth, elements; no document type declaration).
class CRibbonTemplate
{
public:
    // ":/EditorXml/EditorXml/RibbonOstrelUI_Init.xml".
    static QString DefaultPath();

    // Reads the template at qsPath. False, with the reason logged and no elements, when
    // it cannot be read or parsed or its root element is not RibbonUI.
    bool Load(const QString& qsPath);
    // The template at qsPath; without elements when Load fails.
    static CRibbonTemplate Loaded(const QString& qsPath);
    // The children of the RibbonUI element, in their order.
    const QVector<RibbonElement>& Elements() const { return m_elements; }

private:
    QVector<RibbonElement> m_elements;
};
