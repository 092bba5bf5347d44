#include "common/CCommon.h"

#include "package/PackageLayout.h"
#include "package/ScriptEdit.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"

#include <QDomDocument>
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

bool CCommon::EditorXmlAddfileToPkg(QString xmlFile, QString pkgPath, bool bIsEditor)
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

bool CCommon::RegistryToPkg(QString path, QString key, QString value, QString pkgPath, bool bIsEditor)
{
    const QString qsScripts = InstallScriptsFolder(pkgPath, bIsEditor, true);
    const QString qsEntry = QStringLiteral("%1/%2:%3;").arg(path, key, value);
    // The entry goes in front of the quoted list, on the first assignment of each line.
    return ReplaceInScript(qsScripts + kPostinstall, QByteArrayLiteral("plistValue=\""),
                           QByteArrayLiteral("plistValue=\"") + qsEntry.toUtf8(), ReplaceScope::FirstOnEachLine);
}

bool CCommon::SetDefaultPDF(QString pkgPath)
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

bool CCommon::EditorXmlConfigfileToPkg(QString pkgPath, bool bIsEditor, const QString& qsXmlPath)
{
    const QString qsVersion = GetAppVersion(pkgPath, bIsEditor);

    QDomDocument doc;
    EditorXmlCreateEmptyXml(doc, bIsEditor);
    EditorXmlSavePreferences(doc, qsVersion);
    EditorXmlSavePlugins(doc);
    EditorXmlSaveInstallation(doc, qsVersion);
    EditorXmlSaveRibbonSet(doc);

    // Without a chosen path the file goes to the private temporary folder, where no
    // other user can plant or read it.
    QString qsFile = qsXmlPath;
    if (qsFile.isEmpty()) {
        const QString qsTempDir = PrivateTempDir();
        if (qsTempDir.isEmpty())
            return false;
        qsFile = qsTempDir + QStringLiteral("/ProfStore.xml");
    }
    if (!EditorXmlWriteFile(doc, qsFile))
        return false;

    const bool bOk = EditorXmlAddfileToPkg(qsFile, pkgPath, bIsEditor);
    qCDebug(lcPackage).noquote() << "xmlFilePath : " << qsFile;
    return bOk;
}
