/*
 * Changes the install scripts of an unpacked installer package so that installing it also puts a
 * settings file in place, runs duti and sets preference entries. Each edit opens the scripts for
 * itself, reads the postinstall, changes the text in memory with ReplacedInScript and writes it
 * back with the mode it was read with. Customize chains the edits: an earlier customization is
 * undone, then the settings file goes in, then duti and the login entry if the data asks for them.
 * The steps share only the files on disk, so each sees what the one before it wrote, and the first
 * failure ends the chain.
 */
#include "package/CPackageEdits.h"

#include "package/CInstallScripts.h"
#include "package/CPackageTools.h"
#include "package/PackageLayout.h"
#include "package/ScriptEdit.h"
#include "platform/LogCategories.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"

#include <QFile>

using EntryType = CConfinedDir::EntryType;

namespace {

// The install script copies ProfStore.xml into place and runs duti, which everyone
// may therefore execute.
constexpr mode_t kSettingsFileMode = 0644;
// 0555 lets owner, group and others read and execute and gives nobody the write bit; 0644 above
// leaves the owner the write bit and nobody the execute bit.
constexpr mode_t kDutiMode = 0555;

// On and nowhere off, as a customization by this tool leaves it.
bool IsSwitchedOn(const QByteArray& baScript, const ScriptFlag& flag)
{
    // Both tests are needed because SwitchOn replaces every off text: a script with one flag on
    // and another still off was not left by it, and UndoCustomization then does not touch it.
    return baScript.contains(flag.baOn) && !baScript.contains(flag.baOff);
}

// A failed edit: the step in words, then the edit's own reason; its kind stays.
PackageBuildResult StepFailed(const char* pszDebugLine, const QString& qsStep, const PackageBuildResult& result)
{
    qCDebug(lcPackage) << pszDebugLine;
    // The failure kind must survive the new wording: CPackageInspector reports BadInput as a
    // package that a build refuses and another failure as an inspection that went wrong.
    return PackageBuildResult{false, result.failure, QStringLiteral("%1: %2").arg(qsStep, result.qsReason)};
}

// The missing text is quoted in the reason: SwitchOn passes the off text of its flag,
// RegistryToPkg the start of the preference list.
PackageBuildResult UnknownScript(const QByteArray& baMissing)
{
    const QString qsReason =
        QStringLiteral(
            "the installer's postinstall does not contain %1, so it is not an install script this tool knows")
            .arg(QString::fromUtf8(baMissing));
    qCWarning(lcPackage).noquote() << qsReason;
    return PackageBuildResult::BadInput(qsReason);
}

PackageBuildResult LinkRefused(const QString& qsName)
{
    const QString qsReason = QStringLiteral("%1 in the install scripts is a symbolic link").arg(qsName);
    qCWarning(lcPackage).noquote() << qsReason;
    return PackageBuildResult::BadInput(qsReason);
}

// The install scripts of the package, opened for an edit.
PackageBuildResult OpenScripts(CInstallScripts* pScripts, const QString& qsPkgPath, Edition edition, bool bLookDeeper)
{
    // The caller owns *pScripts and keeps it for the whole edit. With bLookDeeper false, qsPkgPath
    // has to be the product package itself.
    if (!pScripts->Open(qsPkgPath, edition, bLookDeeper))
        return PackageBuildResult::BadInput(pScripts->ErrorString());
    qCDebug(lcPackage).noquote() << "qsTemp:" << pScripts->Path();
    return PackageBuildResult::Succeeded();
}

// What type qsName has in the scripts; a link there is refused.
PackageBuildResult ExamineNoLink(CInstallScripts& scripts, const QString& qsName, EntryType* pType)
{
    if (!scripts.Examine(qsName, pType))
        return PackageBuildResult::BadInput(scripts.ErrorString());
    // The type is handed back even when a link is refused, so callers test bOk before they go by
    // it.
    return *pType == EntryType::Symlink ? LinkRefused(qsName) : PackageBuildResult::Succeeded();
}

// A file the tool adds must not be there yet: copies never overwrite.
PackageBuildResult CheckAbsent(CInstallScripts& scripts, const QString& qsName)
{
    EntryType type = EntryType::Missing;
    PackageBuildResult result = ExamineNoLink(scripts, qsName, &type);
    // A link has already failed in ExamineNoLink. What goes on from here is a file or another kind
    // of entry under that name, and either blocks the add; after UndoCustomization it is one that
    // the undo did not recognize.
    if (!result.bOk || type == EntryType::Missing)
        return result;
    const QString qsReason =
        QStringLiteral("the install scripts already hold a %1 that is not from a customization by this tool")
            .arg(qsName);
    qCWarning(lcPackage).noquote() << qsReason;
    return PackageBuildResult::BadInput(qsReason);
}

// The mode read here has to go back into WritePostinstall, so that the rewritten script keeps its
// permission bits.
PackageBuildResult ReadPostinstall(CInstallScripts& scripts, QByteArray* pbaScript, mode_t* pnMode)
{
    return scripts.Read(kPostinstall, pbaScript, pnMode) ? PackageBuildResult::Succeeded()
                                                         : PackageBuildResult::BadInput(scripts.ErrorString());
}

// A failed write is WorkFailed, unlike a failed read: by now the package's content has been
// accepted.
PackageBuildResult WritePostinstall(CInstallScripts& scripts, const QByteArray& baScript, mode_t nMode)
{
    return scripts.Rewrite(kPostinstall, baScript, nMode) ? PackageBuildResult::Succeeded()
                                                          : PackageBuildResult::WorkFailed(scripts.ErrorString());
}

// Switches the flag on in *pbaScript; a flag switched on already counts as found.
PackageBuildResult SwitchOn(const ScriptFlag& flag, QByteArray* pbaScript)
{
    int nCount = 0;
    // The edit goes into a copy, so *pbaScript keeps its old text on failure. With two off texts
    // nCount is 2 and both are switched; with none, an on text already there is enough; with
    // neither, the script is unknown.
    const QByteArray baEdited =
        ReplacedInScript(*pbaScript, flag.baOff, flag.baOn, ReplaceScope::EveryOccurrence, &nCount);
    if (nCount == 0 && !pbaScript->contains(flag.baOn))
        return UnknownScript(flag.baOff);
    *pbaScript = baEdited;
    return PackageBuildResult::Succeeded();
}

// Adds the file qsName and switches its flag on: everything is checked before
// anything is written.
PackageBuildResult AddWithFlag(CInstallScripts& scripts, const QString& qsName, const QByteArray& baContent,
                               mode_t nMode, const ScriptFlag& flag, const char* pszCopyFailed)
{
    PackageBuildResult result = CheckAbsent(scripts, qsName);
    if (!result.bOk) {
        qCDebug(lcPackage) << pszCopyFailed;
        return result;
    }
    QByteArray baScript;
    mode_t nScriptMode = 0;
    // The script is read and switched in memory before the file is added, so a postinstall without
    // the flag is refused while the package is still unchanged.
    result = ReadPostinstall(scripts, &baScript, &nScriptMode);
    if (result.bOk)
        result = SwitchOn(flag, &baScript);
    if (!result.bOk)
        return result;
    // The file goes in before the script is rewritten: if it cannot be added, the postinstall on
    // disk does not yet ask for it.
    if (!scripts.Add(qsName, baContent, nMode)) {
        qCDebug(lcPackage) << pszCopyFailed;
        return PackageBuildResult::WorkFailed(scripts.ErrorString());
    }
    return WritePostinstall(scripts, baScript, nScriptMode);
}

} // namespace

// ":/duti" lives in a resource collection of its own, chosen at build time, and is
// registered at its first use here, its only user.
// Q_INIT_RESOURCE names a global function, so this stays outside the anonymous namespace.
static void registerDutiResource()
{
    // The initializer of a local static runs once, even with several threads calling, so later
    // calls cost nothing.
    static const bool s_bRegistered = []() {
        Q_INIT_RESOURCE(duti);
        return true;
    }();
    Q_UNUSED(s_bRegistered);
}

// The settings are read into memory before the package is opened, so an unreadable settings file
// leaves the package as it was. The copy gets kSettingsFileMode, not the mode of xmlFile.
PackageBuildResult CPackageEdits::AddfileToPkg(const QString& xmlFile, const QString& pkgPath, Edition edition)
{
    QFile settings(xmlFile);
    // The size is tested before the read, so a file above the limit is not loaded; size() is asked
    // only once the file is open.
    const bool bReadable = settings.open(QIODevice::ReadOnly) && settings.size() <= kXmlMaxFileSize;
    // One byte more than its size is asked for, so a file that grows is noticed.
    const QByteArray baSettings = bReadable ? settings.read(settings.size() + 1) : QByteArray();
    if (!bReadable || settings.error() != QFileDevice::NoError || baSettings.size() > kXmlMaxFileSize) {
        const QString qsReason = QStringLiteral("the settings file %1 cannot be read").arg(xmlFile);
        qCWarning(lcPackage).noquote() << qsReason << ":" << settings.errorString();
        qCDebug(lcPackage) << "CCommon::EditorXmlAddfileToPkg: copy xml file fail!";
        // WorkFailed, not BadInput: the trouble is with the settings file and says nothing about
        // the package.
        return PackageBuildResult::WorkFailed(qsReason);
    }

    CInstallScripts scripts;
    const PackageBuildResult result = OpenScripts(&scripts, pkgPath, edition, true);
    if (!result.bOk)
        return result;
    return AddWithFlag(scripts, kSettingsFile, baSettings, kSettingsFileMode, kSettingsCopyFlag,
                       "CCommon::EditorXmlAddfileToPkg: copy xml file fail!");
}

QString CPackageEdits::RegistryEntry(const QString& path, const QString& key, const QString& value)
{
    // Path "a/b", key "k" and value "1" give "a/b/k:1;". The closing semicolon parts the entry
    // from the one behind it. The three-argument arg() fills all places in one pass, so a "%1"
    // inside a value stays as it is. UndoCustomization finds the entry by this exact text.
    return QStringLiteral("%1/%2:%3;").arg(path, key, value);
}

PackageBuildResult CPackageEdits::RegistryToPkg(const QString& path, const QString& key, const QString& value,
                                                const QString& pkgPath, Edition edition)
{
    CInstallScripts scripts;
    PackageBuildResult result = OpenScripts(&scripts, pkgPath, edition, true);
    QByteArray baScript;
    mode_t nMode = 0;
    if (result.bOk)
        result = ReadPostinstall(scripts, &baScript, &nMode);
    if (!result.bOk)
        return result;
    // The entry goes in front of the quoted list, on the first assignment of each line.
    int nCount = 0;
    // A list "old;" becomes "path/key:value;old;". Entries already there are not compared, so a
    // second call with the same values puts the entry in twice; Customize avoids that by undoing
    // first.
    const QByteArray baEdited =
        ReplacedInScript(baScript, kPlistValue, kPlistValue + RegistryEntry(path, key, value).toUtf8(),
                         ReplaceScope::FirstOnEachLine, &nCount);
    if (nCount == 0)
        return UnknownScript(kPlistValue);
    return WritePostinstall(scripts, baEdited, nMode);
}

PackageBuildResult CPackageEdits::SetDefaultPDF(const QString& pkgPath)
{
    // pkgPath is the product package itself: no edition's package is looked for below it.
    CInstallScripts scripts;
    const PackageBuildResult result = OpenScripts(&scripts, pkgPath, Edition::Editor, false);
    if (!result.bOk) {
        qCDebug(lcPackage) << "SetDefaultPDF: copy duti fail!";
        return result;
    }
    // This has to come before the open below: until the collection is registered, ":/duti" names
    // nothing.
    registerDutiResource();
    QFile duti(QStringLiteral(":/duti"));
    if (!duti.open(QIODevice::ReadOnly)) {
        qCDebug(lcPackage) << "SetDefaultPDF: copy duti fail!";
        return PackageBuildResult::WorkFailed(QStringLiteral("duti cannot be read from the tool's resources"));
    }
    return AddWithFlag(scripts, kDuti, duti.readAll(), kDutiMode, kDefaultViewerFlag, "SetDefaultPDF: copy duti fail!");
}

PackageBuildResult CPackageEdits::ConfigfileToPkg(const QString& pkgPath, Edition edition, const EditorXmlData& data,
                                                  const QString& qsXmlPath)
{
    // The version is taken from the package, as Build needs it for the settings model. The file is
    // then written to qsXmlPath and read back from there by AddfileToPkg; it stays at that path
    // afterwards.
    const QString qsVersion = CPackageTools::GetAppVersion(pkgPath, edition);
    if (!CSettingsFile::WriteFile(CSettingsFile::Build(data, edition, qsVersion), qsXmlPath))
        return PackageBuildResult::WorkFailed(QStringLiteral("the settings file cannot be written"));
    const PackageBuildResult result = AddfileToPkg(qsXmlPath, pkgPath, edition);
    qCDebug(lcPackage).noquote() << "xmlFilePath : " << qsXmlPath;
    return result;
}

PackageBuildResult CPackageEdits::UndoCustomization(const QString& pkgPath, Edition edition,
                                                    const QStringList& qslEntries)
{
    CInstallScripts scripts;
    PackageBuildResult result = OpenScripts(&scripts, pkgPath, edition, true);
    EntryType settingsType = EntryType::Missing;
    if (result.bOk)
        result = ExamineNoLink(scripts, kSettingsFile, &settingsType);
    // A success with no regular settings file means that there is nothing to undo, and the caller
    // sees bOk.
    if (!result.bOk || settingsType != EntryType::File)
        return result;
    QByteArray baScript;
    mode_t nMode = 0;
    result = ReadPostinstall(scripts, &baScript, &nMode);
    // A settings file whose flag is not on is not taken for ours and stays; adding a new one later
    // then fails in CheckAbsent.
    if (!result.bOk || !IsSwitchedOn(baScript, kSettingsCopyFlag))
        return result;

    EntryType dutiType = EntryType::Missing;
    // A link named duti is refused even if its flag is off, and before anything has been changed.
    result = ExamineNoLink(scripts, kDuti, &dutiType);
    if (!result.bOk)
        return result;
    // Without both the file and its flag, duti and the flag's text are left alone.
    const bool bOurDuti = dutiType == EntryType::File && IsSwitchedOn(baScript, kDefaultViewerFlag);
    if (bOurDuti)
        baScript = ReplacedInScript(baScript, kDefaultViewerFlag.baOn, kDefaultViewerFlag.baOff,
                                    ReplaceScope::EveryOccurrence);
    // An entry is found only directly behind kPlistValue. As RegistryToPkg puts new entries in
    // front, several entries must be listed with the latest added first. An entry that is absent
    // is no error, since the login entry is optional.
    for (const QString& qsEntry : qslEntries)
        baScript =
            ReplacedInScript(baScript, kPlistValue + qsEntry.toUtf8(), kPlistValue, ReplaceScope::FirstOnEachLine);
    baScript =
        ReplacedInScript(baScript, kSettingsCopyFlag.baOn, kSettingsCopyFlag.baOff, ReplaceScope::EveryOccurrence);

    qCDebug(lcPackage) << "The package was customized before: its settings file, duti and flags are taken back";
    // Until here only baScript in memory has changed. duti is removed only if bOurDuti holds.
    if (!scripts.Remove(kSettingsFile) || (bOurDuti && !scripts.Remove(kDuti)))
        return PackageBuildResult::WorkFailed(scripts.ErrorString());
    return WritePostinstall(scripts, baScript, nMode);
}

PackageBuildResult CPackageEdits::Customize(const QString& pkgPath, Edition edition, const EditorXmlData& data,
                                            const QString& qsXmlPath)
{
    // A package this tool customized before goes back to the vendor's state first, so
    // the new settings replace the old ones as a whole.
    PackageBuildResult result =
        UndoCustomization(pkgPath, edition, {RegistryEntry(kLoginPath, kLoginKey, kLoginValue)});
    if (!result.bOk) {
        qCDebug(lcPackage) << "UndoCustomization fail!";
        return result;
    }
    result = ConfigfileToPkg(pkgPath, edition, data, qsXmlPath);
    if (!result.bOk)
        return StepFailed("EditorXmlConfigfileToPkg fail!",
                          QStringLiteral("the settings file cannot be added to the package"), result);
    if (data.m_bSetAsDefaultViewer) {
        // SetDefaultPDF does not search below pkgPath, so pkgPath has to be the product package
        // itself, even though the other steps look deeper.
        result = SetDefaultPDF(pkgPath);
        if (!result.bOk)
            return StepFailed("SetDefaultPDF fail!", QStringLiteral("duti cannot be added to the package"), result);
    }
    if (data.m_bIManageUseOAuth2) {
        // If this last step fails, the settings file and, if asked for, duti are already in the
        // package with their flags on; a later Customize finds them and takes them back first.
        result = RegistryToPkg(kLoginPath, kLoginKey, kLoginValue, pkgPath, edition);
        if (!result.bOk)
            return StepFailed("set iManageLogin fail!", QStringLiteral("the iManage login method cannot be set"),
                              result);
    }
    return PackageBuildResult::Succeeded();
}
