#pragma once

#include "common/CCommon.h"
#include "common/ICutsomizationHandler.h"
#include "package/PackageBuildResult.h"
#include "package/VendorSignature.h"
#include "platform/ToolLocations.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopedPointer>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class CWaitingIndicator;
class QAction;
class IWebViewHandler;
class QButtonGroup;
class QMenu;
class QSplitter;
class QStackedLayout;
class QThread;
class QToolButton;
class tab_import_xml;
class tab_welcome;
class tab_welcome_profile;
struct EditorXmlData;
struct PreferenceKey;

namespace Ui {
class DlgCustomizationTool_v2;
}

// The main window: toolbar, category bar, and the stack of start pages and pages.
class DlgCustomizationTool_v2 : public QDialog
{
    Q_OBJECT

public:
    DlgCustomizationTool_v2(bool bIsEditor, ZRK_CONFIGTYPE configType, QWidget* parent = nullptr);
    ~DlgCustomizationTool_v2() override;

    // Adds a top-level page when it belongs to this edition and mode.
    bool Register(const std::shared_ptr<ICutsomizationHandler>& handler);
    QToolButton* CreateTabButton(const std::shared_ptr<ICutsomizationHandler>& handler);
    bool InitTabWidgets();
    bool UpdateTabWidgets();
    void RefreshStackLayoutWidget();
    void EnableButtons(bool enable);
    QSplitter* Splitter();
    void ShowAboutQMX();
    // The help page name for the page on show, "Welcome.html" when it names none.
    QString InfoName();
    // Opens or collapses the information panel beside the page on show; false when
    // that page cannot hold it.
    bool ShowInfomation(bool bShow);
    void ShowUserGuide();

    // Brings the settings model up to date from the pages before a save.
    void ReloadEditorXmlData();
    QString EditorXmlGetPluginList();
    // The first page, in ascending id order, whose answer for qsName converts to T.
    template <typename T>
    T GetHandlerProperty(const QString& qsName, bool* pbOk = nullptr);

    // The package build, run on the worker thread; its result goes to pCustom's m_bBuildFailed.
    static void Process(DlgCustomizationTool_v2* pCustom, QString qsOldPkg, QString qsNewPkg, const QString& qsXmlPath);

    static EditorXmlData* m_pEditorXmlData;

public slots:
    bool on_fileloaded(QString filepath);
    bool on_profileload(QString filepath);
    void On_SavePackage();
    void On_SaveProfile();
    void On_ReloadInformation();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape would reject the dialog, end the run and lose every edit; it does nothing
    // here. Closing the window still ends the run.
    void keyPressEvent(QKeyEvent* event) override;
    // Closed during a build or a signing, the window stops it: its program is stopped, its
    // folders go, an existing output stays as it was, and no result is shown.
    void closeEvent(QCloseEvent* event) override;

private:
    void InitToolTips(ZRK_CONFIGTYPE configType);
    // Open, Save, Close, Quit and the user guide on the platform's standard keys, with
    // About in a menu bar where the desktop shows one at the top of the screen.
    void InitActions(QAction* pUserGuide, QAction* pAbout);
    // Save's button and key go together.
    void SetSaveEnabled(bool bEnabled);
    // The menu of the Open button: the file of the mode, and what the start pages offer
    // besides (a settings file in package mode, once a package is open; Retrieve in
    // profile mode), so that both stay reachable after the start page is left.
    void InitOpenMenu(ZRK_CONFIGTYPE configType);
    void InitWelcomeTab();
    void OpenFile();
    void ImportSettingsFile();
    void Save();
    void OnPackageBuilt(const QString& qsNewPkg, const QString& qsXmlPath);
    // After a build: offers the installer identities and, when one is chosen, signs the
    // new package on the worker thread; the result message follows either way.
    void OfferPackageSigning(const QString& qsNewPkg, const QString& qsXmlPath);
    void OnPackageSigned(const QString& qsNewPkg, const QString& qsXmlPath);
    // The result of a package that was written: its message names the package and the
    // settings copy, when there is one, and offers to show the package.
    void ShowPackageResult(QMessageBox::Icon icon, const QString& qsSentence, const QString& qsNewPkg,
                           const QString& qsXmlPath);
    void ShowPackageCreated(const QString& qsNewPkg, const QString& qsXmlPath, bool bSigned);
    void StartWorker(std::function<void()> work, std::function<void()> finished);
    void OnSettingsFileChosen(const QString& qsPath);
    // Steps of ReloadEditorXmlData: one value of the preference table, and the plugin
    // list with the pages' own saving.
    void GatherValue(const PreferenceKey& key);
    void SavePluginsAndPages();
    // True when every tool exists; otherwise one warning names the first missing program.
    bool ToolsAvailable(std::initializer_list<Tool> tools);
    // True when a file may be saved at qsPath (nothing is there, or a regular file);
    // otherwise one warning says what is there and that nothing was saved.
    bool OutputReplaceable(const QString& qsPath);
    // The sentence naming the first of tools that is missing or cannot be run (its
    // path is logged), or an empty string when all are there.
    QString MissingTool(std::initializer_list<Tool> tools) const;
    // Shows the page of m_nDefaultTabId, refreshes the help panel and enables the buttons.
    void ShowDefaultPage();
    // The status line: the edition and mode, and the loaded package (its file name,
    // version and signature) or the imported profile's identifier.
    void UpdateStatusLine();
    // The sentence of a refused or unchecked signature of the package qsPath.
    QString SignatureRefusal(const QString& qsPath, const VendorSignature& signature) const;
    // Checks the input package's signature again before a build: false, after a message,
    // when it is refused; for an unsigned or untrusted package asks, once for each state
    // of the loaded package, whether to go on.
    bool AcceptInputSignature();
    // After an import: one warning naming the imported login domains that the login
    // domain page left out (they would be lost at the next save).
    void WarnOfRefusedLoginDomains();

    QScopedPointer<Ui::DlgCustomizationTool_v2> m_ui;
    std::map<int, std::shared_ptr<ICutsomizationHandler>> m_mapHandlers;
    QStackedLayout* m_pStackLayout = nullptr;
    QPointer<tab_welcome> m_pWelcomeTab;
    QPointer<tab_import_xml> m_pImportXmlTab;
    QPointer<tab_welcome_profile> m_pWelcomeProfileTab;
    // The one information panel, moved between the pages' splitters, and the user guide:
    // web views of the web view library (HelpViews()), made when first shown.
    QPointer<QWidget> m_pInfoWebView;
    QPointer<QWidget> m_pUserGuide;
    // URL last loaded into the information panel.
    QString m_qsInfoUrl;
    QPointer<QButtonGroup> m_pButtonGroup;
    QPointer<QMenu> m_pAboutMenu;
    QAction* m_pSaveAction = nullptr;
    QPointer<QMenu> m_pOpenMenu;
    bool m_bEditor;
    bool m_bTabsInited = false;
    QString m_qsPkgPath;
    // The loaded package's version and signature, and whether the administrator chose to
    // build from it although it is unsigned or not trusted.
    QString m_qsPkgVersion;
    VendorSignature m_pkgSignature;
    bool m_bUnverifiedAccepted = false;
    QPointer<CWaitingIndicator> m_pWaiting;
    QPointer<QThread> m_pWorkThread;
    int m_bBuildFailed = 1;
    // Result of the last signing of a built package, written by the worker.
    PackageBuildResult m_signResult;
    int m_nDefaultTabId;
    // Handlers of the two help web views; they outlive the views.
    std::vector<std::unique_ptr<IWebViewHandler>> m_vecWebViewHandlers;
};

template <typename T>
T DlgCustomizationTool_v2::GetHandlerProperty(const QString& qsName, bool* pbOk)
{
    for (const auto& entry : m_mapHandlers) {
        const QVariant value = entry.second->GetProperty(qsName);
        if (value.isValid() && value.canConvert<T>()) {
            if (pbOk)
                *pbOk = true;
            return value.value<T>();
        }
    }
    if (pbOk)
        *pbOk = false;
    return T();
}
