// CCommon's settings-file members: the steps on the settings of this run, in the
// widget-free CSettingsFile.

#include "common/CCommon.h"

#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"

void CCommon::EditorXmlCreateEmptyXml(QDomDocument& doc, bool bIsEditor)
{
    // The bare flag becomes an Edition value here, so CSettingsFile works with editions while the
    // callers of CCommon go on passing a bool.
    CSettingsFile::CreateEmptyXml(doc, g_editorXmlData, Edition::FromIsEditor(bIsEditor));
}

void CCommon::EditorXmlSavePreferences(QDomDocument& doc, QString qsVersion)
{
    CSettingsFile::SavePreferences(doc, g_editorXmlData, qsVersion);
}

// The map shares its nodes with the element it was taken from, as QDom handles do, so a value
// changed through it changes the document too.
void CCommon::EditorXmlFillPreValue(QString qsName, QDomNamedNodeMap& attributes)
{
    CSettingsFile::FillPreValue(qsName, attributes, g_editorXmlData);
}

void CCommon::EditorXmlSavePlugins(QDomDocument& doc)
{
    CSettingsFile::SavePlugins(doc, g_editorXmlData);
}

// Unlike the other steps that write into doc, this one is given no settings: the caller's version
// is the only input besides the document.
void CCommon::EditorXmlSaveInstallation(QDomDocument& doc, QString qsVersion)
{
    CSettingsFile::SaveInstallation(doc, qsVersion);
}

void CCommon::EditorXmlSaveRibbonSet(QDomDocument& doc)
{
    CSettingsFile::SaveRibbonSet(doc, g_editorXmlData);
}

QByteArray CCommon::EditorXmlSerialize(const QDomDocument& doc)
{
    return CSettingsFile::Serialize(doc);
}

bool CCommon::EditorXmlWriteFile(const QDomDocument& doc, const QString& qsPath)
{
    return CSettingsFile::WriteFile(doc, qsPath);
}

void CCommon::printDomElement(const QString& qsLabel, const QDomElement& element)
{
    CSettingsFile::PrintDomElement(qsLabel, element);
}

// g_editorXmlData is not passed on here; the target is whatever object the caller names.
bool CCommon::ParseXml(const QString& qsPath, EditorXmlData* pData)
{
    return CSettingsFile::Read(qsPath, pData);
}
