#include "package/CPackageEdits.h"

#include "package/CPackageCommands.h"
#include "package/PackageLayout.h"
#include "package/ScriptEdit.h"
#include "platform/LogCategories.h"
#include "settings/CSettingsFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kPostinstall = QStringLiteral("postinstall");

} // namespace

// ":/duti" lives in a resource collection of its own, chosen at build time, and is
// registered at its first use here, its only user.
// Q_INIT_RESOURCE names a global function, so this stays outside the anonymous namespace.
static void registerDutiResource()
{
    static const bool s_bRegistered = []() {
        Q_INIT_RESOURCE(duti);
        return true;
    }();
    Q_UNUSED(s_bRegistered);
}

bool CPackageEdits::AddfileToPkg(const QString& xmlFile, const QString& pkgPath, bool bIsEditor)
{
    const QString qsScripts = InstallScriptsFolder(pkgPath, bIsEditor, true);
    qCDebug(lcPackage).noquote() << "qsTemp:" << qsScripts;

    // QFile::copy never overwrites a settings file the package already carries.
    if (!QFile::copy(xmlFile, qsScripts + QStringLiteral("ProfStore.xml"))) {
        qCDebug(lcPackage) << "CCommon::EditorXmlAddfileToPkg: copy xml file fail!";
        return false;
    }
    return ReplaceInScript(qsScripts + kPostinstall, QByteArrayLiteral("editorXmlFileCopy=0"),
                           QByteArrayLiteral("editorXmlFileCopy=1"), ReplaceScope::EveryOccurrence);
}

bool CPackageEdits::RegistryToPkg(const QString& path, const QString& key, const QString& value, const QString& pkgPath,
                                  bool bIsEditor)
{
    const QString qsScripts = InstallScriptsFolder(pkgPath, bIsEditor, true);
    const QString qsEntry = QStringLiteral("%1/%2:%3;").arg(path, key, value);
    // The entry goes in front of the quoted list, on the first assignment of each line.
    return ReplaceInScript(qsScripts + kPostinstall, QByteArrayLiteral("plistValue=\""),
                           QByteArrayLiteral("plistValue=\"") + qsEntry.toUtf8(), ReplaceScope::FirstOnEachLine);
}

bool CPackageEdits::SetDefaultPDF(const QString& pkgPath)
{
    const QString qsScripts = InstallScriptsFolder(pkgPath, true, false);
    const QString qsDuti = qsScripts + QStringLiteral("duti");
    registerDutiResource();
    if (!QFileInfo(qsScripts).isDir() || !QFile::copy(QStringLiteral(":/duti"), qsDuti)) {
        qCDebug(lcPackage) << "SetDefaultPDF: copy duti fail!";
        return false;
    }
    // The install script runs duti, so everyone may execute it.
    const QFile::Permissions permissions =
        QFile::permissions(qsDuti) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    if (!QFile::setPermissions(qsDuti, permissions)) {
        qCDebug(lcPackage) << "SetDefaultPDF: copy duti fail!";
        return false;
    }
    return ReplaceInScript(qsScripts + kPostinstall, QByteArrayLiteral("setdefaultpdf=0"),
                           QByteArrayLiteral("setdefaultpdf=1"), ReplaceScope::EveryOccurrence);
}

bool CPackageEdits::ConfigfileToPkg(const QString& pkgPath, bool bIsEditor, const EditorXmlData& data,
                                    const QString& qsXmlPath)
{
    const QString qsVersion = CPackageCommands::GetAppVersion(pkgPath, bIsEditor);
    if (!CSettingsFile::WriteFile(CSettingsFile::Build(data, bIsEditor, qsVersion), qsXmlPath))
        return false;
    const bool bOk = AddfileToPkg(qsXmlPath, pkgPath, bIsEditor);
    qCDebug(lcPackage).noquote() << "xmlFilePath : " << qsXmlPath;
    return bOk;
}
