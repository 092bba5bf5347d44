// CCommon's package members: calls into the widget-free package engine, the settings
// of this run for the settings file.

#include "common/CCommon.h"

#include "package/CPackageEdits.h"
#include "package/CPackageTools.h"
#include "platform/PrivateTempDir.h"
#include "settings/CPluginsTemplate.h"
#include "settings/EditorXmlData.h"

// The flag becomes an Edition here, as in the other members that take bIsEditor, so the engine
// needs no knowledge of this run's mode.
bool CCommon::CheckPkg(QString pkgPath, bool bIsEditor)
{
    return CPackageTools::CheckPkg(pkgPath, Edition::FromIsEditor(bIsEditor));
}

// Only bOk is passed on, as in the other members that return it; a caller that needs more of the
// engine's result has to call the engine itself.
bool CCommon::ExpandPkg(QString pkgPath, QString destDir)
{
    return CPackageTools::ExpandPkg(pkgPath, destDir).bOk;
}

bool CCommon::FlattenUnPkg(QString srcDir, QString outPkg)
{
    return CPackageTools::FlattenUnPkg(srcDir, outPkg).bOk;
}

QString CCommon::GetAppVersion(QString pkgPath, bool bIsEditor)
{
    return CPackageTools::GetAppVersion(pkgPath, Edition::FromIsEditor(bIsEditor));
}

bool CCommon::EditorXmlConfigfileToPkg(QString pkgPath, bool bIsEditor, const QString& qsXmlPath)
{
    // Without a chosen path the file goes to the private temporary folder, where no
    // other user can plant or read it.
    QString qsFile = qsXmlPath;
    // A chosen path is used as it stands.
    if (qsFile.isEmpty()) {
        const QString qsTempDir = PrivateTempDir();
        // Stops here because an empty folder name would turn the path into "/ProfStore.xml", at
        // the root of the disk.
        if (qsTempDir.isEmpty())
            return false;
        qsFile = qsTempDir + QStringLiteral("/ProfStore.xml");
    }
    // The settings come from the global model and not from a parameter, so it must hold the wanted
    // values before this call.
    return CPackageEdits::ConfigfileToPkg(pkgPath, Edition::FromIsEditor(bIsEditor), g_editorXmlData, qsFile).bOk;
}

bool CCommon::EditorXmlAddfileToPkg(QString xmlFile, QString pkgPath, bool bIsEditor)
{
    return CPackageEdits::AddfileToPkg(xmlFile, pkgPath, Edition::FromIsEditor(bIsEditor)).bOk;
}

// Path, key, value and package path share one type, so swapped arguments would still compile; the
// order here must match the engine's.
bool CCommon::RegistryToPkg(QString path, QString key, QString value, QString pkgPath, bool bIsEditor)
{
    return CPackageEdits::RegistryToPkg(path, key, value, pkgPath, Edition::FromIsEditor(bIsEditor)).bOk;
}

bool CCommon::SetDefaultPDF(QString pkgPath)
{
    return CPackageEdits::SetDefaultPDF(pkgPath).bOk;
}

QList<EditorXmlPuginData_> CCommon::EditorXmlReadPluginsTemplate(bool bIsEditor)
{
    return CPluginsTemplate::Read(Edition::FromIsEditor(bIsEditor));
}

QList<EditorXmlPuginData_> CCommon::EditorXmlReadPluginsTemplateFile(const QString& qsPath)
{
    return CPluginsTemplate::ReadFile(qsPath);
}
