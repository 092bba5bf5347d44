#pragma once

#include "settings/Edition.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <optional>

class QDomElement;
class QDomNamedNodeMap;
class QStringList;
struct EditorXmlData;

// The settings file ProfStore.xml: building it from a settings model, serializing and
// writing it, and reading it back into a model. The steps are called in this order:
// CreateEmptyXml, SavePreferences, SavePlugins, SaveInstallation, SaveRibbonSet; Build
// runs them all.
class CSettingsFile
{
public:
    CSettingsFile() = delete;

    // The format version every file carries in its root's XMLversion.
    static QString FormatVersion();

    static void CreateEmptyXml(QDomDocument& doc, const EditorXmlData& data, Edition edition);
    static void SavePreferences(QDomDocument& doc, const EditorXmlData& data, const QString& qsVersion);
    // Fills the value attributes the element already has, for the preference named qsName
    // (compared without regard to case).
    static void FillPreValue(const QString& qsName, QDomNamedNodeMap& attributes, const EditorXmlData& data);
    static void SavePlugins(QDomDocument& doc, const EditorXmlData& data);
    static void SaveInstallation(QDomDocument& doc, const QString& qsVersion);
    // Copies each of the model's ribbon trees that is there into its envelope of doc.
    static void SaveRibbonSet(QDomDocument& doc, const EditorXmlData& data);
    // The whole document for the model, the application version in the editor root.
    static QDomDocument Build(const EditorXmlData& data, Edition edition, const QString& qsVersion);

    // The bytes of the file: UTF-8 with an XML declaration, indent 4, empty elements
    // self-closing, attributes in a fixed order (Text first, then by name), so the same
    // document gives the same bytes in every run; characters XML 1.0 cannot carry are dropped.
    static QByteArray Serialize(const QDomDocument& doc);
    // Writes Serialize(doc) to qsPath through a temporary file renamed into place, so a
    // failure leaves any earlier file as it was.
    static bool WriteFile(const QDomDocument& doc, const QString& qsPath);

    // Debug line: the label, " element:", the element's tag and how many elements it holds
    // (not its attributes, which are settings).
    static void PrintDomElement(const QString& qsLabel, const QDomElement& element);

    // Reads a settings file into *pData; on false *pData is unchanged and *pqsReason,
    // when given, says why in words for the administrator ("it is not well-formed XML
    // (line 3, column 7): ..."). With an edition, a file with another root element than
    // the edition's (the other edition's, or none of ours) is refused too.
    static bool Read(const QString& qsPath, EditorXmlData* pData, QString* pqsReason = nullptr,
                     std::optional<Edition> edition = std::nullopt);
};

// Appends an element named qsTag to parent, with an attribute for every item of the
// form "name:value" (exactly one colon; other items are skipped).
void CreateItem(QString qsTag, QStringList& items, QDomDocument& doc, QDomElement& parent);
