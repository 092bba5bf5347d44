#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QWidget;
struct EditorXmlPuginData_;
class QByteArray;
class QDomDocument;
class QDomElement;
class QDomNamedNodeMap;
class QStringList;
struct EditorXmlData;

enum ZRK_APPTYPE : qint32
{
    APPTYPE_EDITOR = 0,
    APPTYPE_READER = 1,
};

enum ZRK_CONFIGTYPE : qint32
{
    CONFIGTYPE_PACKAGE = 0,
    CONFIGTYPE_PROFILE = 1,
};

// Static helpers of the widgets: the edition and mode of this run, ReLayout, and the
// settings-file, plugin-template and package members, which call the widget-free
// engine (CSettingsFile, CPluginsTemplate, CPackageTools, CPackageEdits) with the
// settings of this run. The engine, the command line and the stand-ins never use it.
class CCommon
{
public:
    CCommon() = delete;

    // Edition and mode of this run, written once by the main window.
    static ZRK_CONFIGTYPE GetZRKConfigType();
    static void SetZRKConfigType(ZRK_CONFIGTYPE configType);
    static ZRK_APPTYPE GetZRKAppType();
    static void SetZRKAppType(ZRK_APPTYPE appType);

    // Directory of the running executable.
    static QString GetAppDirPath();

    // Hides the widgets of `widget` marked editor-only when bIsEditor is false.
    static void ReLayout(QWidget* widget, bool bIsEditor);

    // Plugin list templates.
    // The plugins of the edition's template, in file order; empty when the
    // template cannot be read.
    static QList<EditorXmlPuginData_> EditorXmlReadPluginsTemplate(bool bIsEditor);
    // The same for a template file at qsPath.
    static QList<EditorXmlPuginData_> EditorXmlReadPluginsTemplateFile(const QString& qsPath);

    // Installer packages: checking, expanding and flattening.
    static bool CheckPkg(QString pkgPath, bool bIsEditor);
    static bool ExpandPkg(QString pkgPath, QString destDir);
    static bool FlattenUnPkg(QString srcDir, QString outPkg);
    static QString GetAppVersion(QString pkgPath, bool bIsEditor);

    // Edits of an expanded product package's install scripts.
    static bool EditorXmlConfigfileToPkg(QString pkgPath, bool bIsEditor, const QString& qsXmlPath);
    static bool EditorXmlAddfileToPkg(QString xmlFile, QString pkgPath, bool bIsEditor);
    static bool RegistryToPkg(QString path, QString key, QString value, QString pkgPath, bool bIsEditor);
    static bool SetDefaultPDF(QString pkgPath);

    // Settings file ProfStore.xml.
    // The writer fills doc from g_editorXmlData. Called in this order:
    // EditorXmlCreateEmptyXml, EditorXmlSavePreferences, EditorXmlSavePlugins,
    // EditorXmlSaveInstallation, EditorXmlSaveRibbonSet (which copies the model's
    // ribbon trees into doc).
    static void EditorXmlCreateEmptyXml(QDomDocument& doc, bool bIsEditor);
    static void EditorXmlSavePreferences(QDomDocument& doc, QString qsVersion);
    static void EditorXmlFillPreValue(QString qsName, QDomNamedNodeMap& attributes);
    static void EditorXmlSavePlugins(QDomDocument& doc);
    static void EditorXmlSaveInstallation(QDomDocument& doc, QString qsVersion);
    static void EditorXmlSaveRibbonSet(QDomDocument& doc);
    // The bytes of the file: UTF-8 with an XML declaration, indent 4, empty elements
    // self-closing; characters XML 1.0 cannot carry are dropped.
    static QByteArray EditorXmlSerialize(const QDomDocument& doc);
    // Writes EditorXmlSerialize(doc) to qsPath through a temporary file renamed into
    // place, so a failure leaves any earlier file as it was.
    static bool EditorXmlWriteFile(const QDomDocument& doc, const QString& qsPath);
    // Debug dump: the label, " element:" and the element indented by 4.
    static void printDomElement(const QString& qsLabel, const QDomElement& element);
    // Reads a settings file into *pData; on false *pData is unchanged.
    static bool ParseXml(const QString& qsPath, EditorXmlData* pData);

private:
    static ZRK_CONFIGTYPE m_ConfigType;
    static ZRK_APPTYPE m_AppType;
};
