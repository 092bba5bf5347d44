/*
 * Drives the main window, in which settings are edited either for an installer package or for a
 * configuration profile, a mode fixed in the constructor. Handlers passed to Register supply the
 * pages and are kept in a map by page id; that same id is the id of the category button, so a
 * click leads back to the handler. Settings files and profiles are read into one shared settings
 * model, and the pages then take their values from it through ImportProperty. Pages are placed in
 * the stack when the first package passes its checks, or in profile mode when the window is first
 * shown. Until then m_bTabsInited is false and the start page stays in front.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "ui_DlgCustomizationTool_v2.h"

#include "common/CTabWidget.h"
#include "common/ICutsomizationHandler.h"
#include "common/StartPageFiles.h"
#include "common/ToolTipHtml.h"
#include "common/prompts/CPrompts.h"
#include "common/widgets/CWaitingIndicator.h"
#include "common/widgets/DlgAbout.h"
#include "package/CPackageInspector.h"
#include "package/CPackageTools.h"
#include "pages/start/tab_import_xml.h"
#include "pages/start/tab_welcome.h"
#include "pages/start/tab_welcome_profile.h"
#include "platform/COutputFile.h"
#include "platform/LogCategories.h"
#include "profile/CProfileGenerator.h"
#include "profile/CProfileReader.h"
#include "settings/CSettingsFile.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"
#include "settings/LoginDomains.h"
#include "webview/IWebViewHandler.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedLayout>
#include <QThread>
#include <QToolButton>

// One model for the whole program: the pointer is static and refers to a global, so the window
// neither creates nor deletes it.
EditorXmlData* DlgCustomizationTool_v2::m_pEditorXmlData = &g_editorXmlData;

namespace {

// Pages with a higher id get a category button but no place in the stack.
const int kMaxStackTabId = 5;

// The focus rule takes one pixel off each padding to make room for its 1px border (7 + 1 = 8 at
// the top, 13 + 1 = 14 on the left), so icon and text do not shift when a button gets the focus.
// Change both paddings together.
const char* const kCategoryButtonStyle =
    "QToolButton { padding: 8px 10px 8px 14px; background: #3F3954; border: none; color: #FFFFFF;"
    " font-family: \"SF Pro Text\"; font-size: 14px; font-weight: 400; }"
    "QToolButton:hover { background: #923094; }"
    "QToolButton:checked { background: #60557D; }"
    "QToolButton:disabled { color: rgb(110, 106, 126); }"
    "QToolButton:focus { border: 1px solid #FFFFFF; padding: 7px 9px 7px 13px; }"
    "QToolTip { background: #FFFFFF; color: #131313; min-width: 240px; }";

// Queued, so the button is repainted after its menu has closed. The menu had the mouse,
// so the button never saw it leave and would keep its hover image until the menu opens
// again.
void RepaintWhenMenuCloses(QMenu* pMenu, QToolButton* pButton)
{
    // The button is the context object, so a queued call still pending when the button is
    // destroyed is dropped.
    QObject::connect(
        pMenu, &QMenu::aboutToHide, pButton,
        [pButton]() {
            // The hover flag is cleared only when the pointer has really left; if the menu was
            // closed with the pointer over the button, the highlight is still right.
            if (!pButton->rect().contains(pButton->mapFromGlobal(QCursor::pos())))
                pButton->setAttribute(Qt::WA_UnderMouse, false);
            pButton->repaint();
        },
        Qt::QueuedConnection);
}

} // namespace

// The order of the steps matters. The start page reads the recorded mode and needs the stack
// layout, and the repaint hooks need both menus, so each of these is set up before its user.
// Handlers are registered after construction, so no category button exists yet when this returns.
DlgCustomizationTool_v2::DlgCustomizationTool_v2(bool bIsEditor, ZRK_CONFIGTYPE configType, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::DlgCustomizationTool_v2)
    , m_bEditor(bIsEditor)
{
    m_ui->setupUi(this);
    InitToolTips(configType);

    // Recorded before any start page or page reads them.
    CCommon::SetZRKConfigType(configType);
    CCommon::SetZRKAppType(bIsEditor ? APPTYPE_EDITOR : APPTYPE_READER);

    m_pWaiting = new CWaitingIndicator(this);

    m_pStackLayout = new QStackedLayout();
    m_pStackLayout->setContentsMargins(16, 16, 16, 16);
    // The stack goes into row 1, column 1 of the form's grid, and the grid takes ownership of the
    // layout.
    if (auto* pGrid = qobject_cast<QGridLayout*>(layout()))
        pGrid->addLayout(m_pStackLayout, 1, 1);

    m_pButtonGroup = new QButtonGroup(this);
    // With at most one button checked, checkedId() names a single page, which
    // RefreshStackLayoutWidget relies on.
    m_pButtonGroup->setExclusive(true);

    // This is a page id as returned by GetTabId, not a position in the stack. A handler with this
    // id has to be registered, otherwise ShowDefaultPage returns early and leaves the buttons
    // disabled.
    m_nDefaultTabId = configType == CONFIGTYPE_PROFILE ? 3 : 1;

    m_pAboutMenu = new QMenu(this);
    auto* pUserGuide = new QAction(tr("User Guide"), this);
    auto* pAboutQMX = new QAction(tr("About QMX"), this);
    m_pAboutMenu->addAction(pUserGuide);
    m_pAboutMenu->addAction(pAboutQMX);
    m_ui->tb_about->setMenu(m_pAboutMenu);
    m_ui->tb_about->setPopupMode(QToolButton::InstantPopup);
    InitOpenMenu(configType);

    InitWelcomeTab();
    InitActions(pUserGuide, pAboutQMX);

    // idClicked comes from clicks, not from setChecked, so EnableButtons can check the default
    // button without switching the page. The page is switched first because the information panel
    // is attached to the page on show.
    connect(m_pButtonGroup, &QButtonGroup::idClicked, this, [this](int) {
        RefreshStackLayoutWidget();
        ShowInfomation(m_ui->tb_info->isChecked());
    });
    connect(m_ui->tb_save, &QToolButton::clicked, this, &DlgCustomizationTool_v2::Save);
    connect(m_ui->tb_info, &QToolButton::clicked, this, &DlgCustomizationTool_v2::ShowInfomation);
    connect(pUserGuide, &QAction::triggered, this, &DlgCustomizationTool_v2::ShowUserGuide);
    connect(pAboutQMX, &QAction::triggered, this, &DlgCustomizationTool_v2::ShowAboutQMX);
    connect(m_pAboutMenu, &QMenu::aboutToHide, this, []() { qCDebug(lcApp) << "about to hide"; });
    RepaintWhenMenuCloses(m_pAboutMenu, m_ui->tb_about);
    RepaintWhenMenuCloses(m_pOpenMenu, m_ui->tb_open);

    // Only Save is affected here, as there are no category buttons yet; CreateTabButton disables
    // each new one itself.
    EnableButtons(false);
    UpdateStatusLine();
}

// Members are destroyed after this body has run, so deleting the views here puts them ahead of
// m_vecWebViewHandlers. The guarded pointers are null if a view has already gone with its parent,
// and deleting null does nothing.
DlgCustomizationTool_v2::~DlgCustomizationTool_v2()
{
    // Destroying a QThread that is still running aborts the program, so the window blocks here
    // until the worker has ended.
    if (m_pWorkThread && m_pWorkThread->isRunning())
        m_pWorkThread->wait();
    delete m_pWorkThread;
    // The help web views go before the handlers they call.
    delete m_pInfoWebView.data();
    delete m_pUserGuide.data();
}

// Takes the mode as a parameter because it runs before the constructor records it in CCommon.
void DlgCustomizationTool_v2::InitToolTips(ZRK_CONFIGTYPE configType)
{
    const bool bProfile = configType == CONFIGTYPE_PROFILE;
    SetTitledToolTip(m_ui->tb_open, tr("Open"),
                     bProfile ? tr("Import a .mobileconfig configuration profile")
                              : tr("Import a pkg installation package"));
    // The no-break space keeps the article and the file extension on the same line of the wrapped
    // tooltip.
    SetTitledToolTip(m_ui->tb_save, tr("Save"),
                     bProfile ? tr("Save the configured settings as a\u00A0.mobileconfig configuration profile")
                              : tr("Save the configured settings as installation package"));
    SetTitledToolTip(m_ui->tb_info, tr("Information"), tr("Customization Wizard Help"));
    SetTitledToolTip(m_ui->tb_about, tr("About"), tr("About Customization Wizard"));
}

void DlgCustomizationTool_v2::InitOpenMenu(ZRK_CONFIGTYPE configType)
{
    m_pOpenMenu = new QMenu(this);
    if (configType == CONFIGTYPE_PROFILE) {
        QAction* pProfile = m_pOpenMenu->addAction(tr("Import Configuration Profile…"));
        pProfile->setObjectName(QStringLiteral("action_importProfile"));
        connect(pProfile, &QAction::triggered, this, &DlgCustomizationTool_v2::OpenFile);
        QAction* pRetrieve = m_pOpenMenu->addAction(tr("Retrieve from Your Mac"));
        pRetrieve->setObjectName(QStringLiteral("action_retrieveProfile"));
        // An empty path tells on_profileload to read the installed profiles instead of a file.
        connect(pRetrieve, &QAction::triggered, this, [this]() { on_profileload(QString()); });
    } else {
        QAction* pPackage = m_pOpenMenu->addAction(tr("Open Installation Package…"));
        pPackage->setObjectName(QStringLiteral("action_openPackage"));
        connect(pPackage, &QAction::triggered, this, &DlgCustomizationTool_v2::OpenFile);
        // A settings file is read into the pages of an open package.
        QAction* pSettings = m_pOpenMenu->addAction(tr("Import Settings File…"));
        pSettings->setObjectName(QStringLiteral("action_importSettings"));
        connect(pSettings, &QAction::triggered, this, &DlgCustomizationTool_v2::ImportSettingsFile);
        // The state is worked out each time the menu opens, so code that changes m_qsPkgPath need
        // not update the entry.
        connect(m_pOpenMenu, &QMenu::aboutToShow, pSettings,
                [this, pSettings]() { pSettings->setEnabled(!m_qsPkgPath.isEmpty()); });
    }
    m_ui->tb_open->setMenu(m_pOpenMenu);
    m_ui->tb_open->setPopupMode(QToolButton::InstantPopup);
}

// Creates the start page of the recorded mode, once. It is the first widget in the stack, so it
// takes index 0, ahead of the pages that InitTabWidgets inserts later.
void DlgCustomizationTool_v2::InitWelcomeTab()
{
    if (CCommon::GetZRKConfigType() == CONFIGTYPE_PROFILE) {
        if (m_pWelcomeProfileTab)
            return;
        m_pWelcomeProfileTab = new tab_welcome_profile(m_pEditorXmlData, this);
        // Queued, so the start page's own code has returned before the load shows messages and
        // switches to another page.
        connect(m_pWelcomeProfileTab, &tab_welcome_profile::sig_profileloaded, this,
                &DlgCustomizationTool_v2::on_profileload, Qt::QueuedConnection);
        connect(
            m_pWelcomeProfileTab, &tab_welcome_profile::sig_systemprofileloaded, this,
            [this]() { on_profileload(QString()); }, Qt::QueuedConnection);
        m_pStackLayout->addWidget(m_pWelcomeProfileTab);
        m_pStackLayout->setCurrentWidget(m_pWelcomeProfileTab);
        return;
    }

    if (m_pWelcomeTab)
        return;
    m_pWelcomeTab = new tab_welcome(this);
    connect(m_pWelcomeTab, &tab_welcome::sig_fileloaded, this, &DlgCustomizationTool_v2::on_fileloaded,
            Qt::QueuedConnection);
    m_pStackLayout->addWidget(m_pWelcomeTab);
    m_pStackLayout->setCurrentWidget(m_pWelcomeTab);
}

// Returns false and changes nothing for a null handler, one of the other edition or mode, or an id
// already taken: the first handler with an id wins. The mode test reads CCommon, which the
// constructor has filled by then.
bool DlgCustomizationTool_v2::Register(const std::shared_ptr<ICutsomizationHandler>& handler)
{
    if (!handler)
        return false;
    if (handler->IsEditorOnly() && !m_bEditor)
        return false;
    if (CCommon::GetZRKConfigType() == CONFIGTYPE_PROFILE && !handler->IsProfileSupported())
        return false;
    const int nId = handler->GetTabId();
    if (m_mapHandlers.count(nId))
        return false;

    m_mapHandlers[nId] = handler;
    CreateTabButton(handler);
    return true;
}

QToolButton* DlgCustomizationTool_v2::CreateTabButton(const std::shared_ptr<ICutsomizationHandler>& handler)
{
    if (!handler)
        return nullptr;

    auto* pButton = new QToolButton(this);
    pButton->setStyleSheet(QLatin1String(kCategoryButtonStyle));
    pButton->setObjectName(handler->GetTabName());
    pButton->setText(handler->GetTabTitle());
    pButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    SetTitledToolTip(pButton, handler->GetTabTitle(), handler->GetTabTooltip());
    pButton->setIcon(QIcon(handler->GetTabIcon()));
    pButton->setIconSize(QSize(24, 24));
    pButton->setFixedHeight(40);
    pButton->setCheckable(true);
    pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    const int nId = handler->GetTabId();
    // The page id doubles as the button id, which is what lets checkedId() be looked up in
    // m_mapHandlers.
    m_pButtonGroup->addButton(pButton, nId);
    // Stays disabled until EnableButtons(true) runs after a load or, in profile mode, at the first
    // show.
    pButton->setEnabled(false);

    // The buttons stand above the trailing stretch, at the index of their page id.
    QVBoxLayout* pCategories = m_ui->verticalLayout_category;
    // The stretch is taken out first so that count() covers just the items above it, and is put
    // back last. With two items left, id 5 gives qMin(5, 2) = 2 and the button goes below both;
    // handlers registered in ascending id order therefore appear in that order.
    QLayoutItem* pStretch = pCategories->takeAt(pCategories->count() - 1);
    const int nIndex = qMin(nId, pCategories->count());
    pCategories->insertWidget(nIndex, pButton);
    pCategories->addItem(pStretch);
    // Tab follows the reading order: the toolbar, the buttons from top to bottom, then
    // the page (start pages made before the buttons included).
    QWidget* pAbove = nIndex > 0 ? pCategories->itemAt(nIndex - 1)->widget() : nullptr;
    // The topmost button has nothing above it and follows the last toolbar button instead.
    QWidget::setTabOrder(pAbove ? pAbove : m_ui->tb_about, pButton);
    return pButton;
}

// Places the pages in the stack once; later calls return at the count test, so edited values are
// not overwritten by another import. Inserting does not change the page on show, so the caller has
// to switch to one.
bool DlgCustomizationTool_v2::InitTabWidgets()
{
    // More than the start pages in the stack: the pages were placed before.
    if (m_pStackLayout->count() > 2)
        return true;

    // The id is checked before the widget is built: a page with no place in the stack
    // would leave a widget nobody owns.
    for (const auto& entry : m_mapHandlers) {
        if (entry.first > kMaxStackTabId)
            continue;
        QWidget* pWidget = entry.second->GetWidget(true);
        if (!pWidget)
            continue;
        // The page is filled from the model before it joins the stack, so it already holds the
        // current values when first shown.
        entry.second->ImportProperty(pWidget, m_pEditorXmlData);
        pWidget->setParent(this);
        // The map yields ids in ascending order, and an index beyond the end appends. Ids with
        // gaps may thus land at other positions, which does no harm because pages are selected by
        // widget and not by index.
        m_pStackLayout->insertWidget(entry.first, pWidget);
    }
    return true;
}

// Fills the pages from the model again after an import, replacing what they showed. It does not
// add pages to the stack; InitTabWidgets must have done that.
bool DlgCustomizationTool_v2::UpdateTabWidgets()
{
    for (const auto& entry : m_mapHandlers) {
        if (entry.first > kMaxStackTabId)
            continue;
        if (QWidget* pWidget = entry.second->GetWidget(true))
            entry.second->ImportProperty(pWidget, m_pEditorXmlData);
    }
    return true;
}

// Brings the page of the checked category button to the front, or the package start page while the
// pages are not ready.
void DlgCustomizationTool_v2::RefreshStackLayoutWidget()
{
    if (!m_bTabsInited) {
        if (m_pWelcomeTab)
            m_pStackLayout->setCurrentWidget(m_pWelcomeTab);
        return;
    }
    const int nId = m_pButtonGroup->checkedId();
    // checkedId() is -1 when nothing is checked. Ids above the limit have a button but no page in
    // the stack, so the current page stays.
    if (nId < 0 || nId > kMaxStackTabId)
        return;
    const auto it = m_mapHandlers.find(nId);
    if (it == m_mapHandlers.end())
        return;
    if (QWidget* pWidget = it->second->GetWidget(true))
        m_pStackLayout->setCurrentWidget(pWidget);
}

// Enabling also moves the check mark back to the default page's button. That emits no idClicked,
// so callers that want the page itself must show it, as ShowDefaultPage does.
void DlgCustomizationTool_v2::EnableButtons(bool enable)
{
    SetSaveEnabled(enable);
    for (QAbstractButton* pButton : m_pButtonGroup->buttons())
        pButton->setEnabled(enable);
    if (!enable)
        return;
    if (QAbstractButton* pDefault = m_pButtonGroup->button(m_nDefaultTabId))
        pDefault->setChecked(true);
}

// Null when the page on show is not a CTabWidget, so callers must test the result.
QSplitter* DlgCustomizationTool_v2::Splitter()
{
    auto* pPage = qobject_cast<CTabWidget*>(m_pStackLayout->currentWidget());
    return pPage ? pPage->Splitter() : nullptr;
}

void DlgCustomizationTool_v2::ShowAboutQMX()
{
    auto* pAbout = new DlgAbout(this);
    pAbout->setModal(true);
    pAbout->exec();
    delete pAbout;
}

// Checks the tools, the package and its signature before touching any member, so a refused file
// leaves the package loaded earlier in place. Only then are the pages shown and the package's
// details stored.
bool DlgCustomizationTool_v2::on_fileloaded(QString filepath)
{
    if (filepath.isEmpty())
        return false;
    // Tested first, so that a missing program is reported by name before the package is examined.
    if (!ToolsAvailable({Tool::Shell, Tool::Installer, Tool::Pkgutil}))
        return false;
    const Edition edition = Edition::FromIsEditor(m_bEditor);
    const PackageCheck check = CPackageTools::CheckPackage(filepath, edition);
    const QString qsName = QFileInfo(filepath).fileName();
    switch (check.verdict) {
    case PackageCheck::Verdict::Accepted:
        break;
    case PackageCheck::Verdict::OtherEdition:
    case PackageCheck::Verdict::OtherProduct:
        // Which file, and why, before the request for the edition's package.
        CPrompts::ShowResult(
            this, QMessageBox::Warning,
            (check.verdict == PackageCheck::Verdict::OtherEdition
                 ? tr("\"%1\" is a package of %2.").arg(qsName, edition.Other().DisplayName())
                 : tr("\"%1\" installs %2, not %3.").arg(qsName, check.qsProduct, edition.DisplayName())) +
                QLatin1Char(' ') +
                (m_bEditor ? tr("Please select the installation package for Orvex PDF Editor")
                           : tr("Please select the installation package for Orvex PDF Reader")));
        return false;
    case PackageCheck::Verdict::Unreadable:
        CPrompts::ShowResult(this, QMessageBox::Warning,
                             tr("\"%1\" is not a readable installer package: %2").arg(qsName, check.qsReason));
        return false;
    case PackageCheck::Verdict::NotChecked:
        CPrompts::ShowResult(this, QMessageBox::Warning,
                             tr("The package \"%1\" cannot be checked: %2").arg(qsName, check.qsReason));
        return false;
    }
    // A package whose signature does not verify is not taken at all.
    const VendorSignature signature = VendorSignature::Check(filepath);
    // Runs before the path is stored: m_qsPkgPath being set is what opens the settings import and
    // marks a package as loaded.
    if (!signature.MayBuild()) {
        CPrompts::ShowResult(this, QMessageBox::Warning, SignatureRefusal(filepath, signature));
        return false;
    }

    // The pages must be in the stack before ShowDefaultPage can bring one to the front.
    InitTabWidgets();
    ShowDefaultPage();

    // After the first package the settings-import page is offered; later packages
    // keep the values already edited and show the default page.
    if (!m_pImportXmlTab) {
        m_pImportXmlTab = new tab_import_xml(this);
        connect(m_pImportXmlTab, &tab_import_xml::sig_fileloaded, this, &DlgCustomizationTool_v2::OnSettingsFileChosen,
                Qt::QueuedConnection);
        m_pStackLayout->addWidget(m_pImportXmlTab);
        // Comes after ShowDefaultPage, so this page ends up in front although the default category
        // button is checked.
        m_pStackLayout->setCurrentWidget(m_pImportXmlTab);
    }

    // From here on category clicks switch pages instead of returning to the start page.
    m_bTabsInited = true;
    m_qsPkgPath = filepath;
    m_pkgSignature = signature;
    // Consent to build from an unverified package belongs to one package, so it is withdrawn with
    // every load.
    m_bUnverifiedAccepted = false;
    PackageReport report;
    QString qsError;
    // A failed inspection does not undo the load; the version stays empty and the status line
    // leaves it out.
    m_qsPkgVersion = CPackageInspector::Inspect(filepath, &report, &qsError) ? report.qsVersion : QString();
    UpdateStatusLine();
    // The page on show may be the settings-import page; the panel follows it.
    ShowInfomation(m_ui->tb_info->isChecked());
    return true;
}

// Reads a settings file into the model, then brings the pages up to date from it. If reading
// fails, the reason is shown and the pages are not refreshed.
void DlgCustomizationTool_v2::OnSettingsFileChosen(const QString& qsPath)
{
    if (qsPath.isEmpty())
        return;
    QString qsReason;
    if (!CSettingsFile::Read(qsPath, m_pEditorXmlData, &qsReason, Edition::FromIsEditor(m_bEditor))) {
        CPrompts::ShowResult(
            this, QMessageBox::Warning,
            tr("\"%1\" is not a settings file of %2: %3")
                .arg(QFileInfo(qsPath).fileName(), Edition::FromIsEditor(m_bEditor).DisplayName(), qsReason));
        return;
    }
    UpdateTabWidgets();
    ShowDefaultPage();
    // Last, so the pages already show the imported values when the warning appears.
    WarnOfRefusedLoginDomains();
}

bool DlgCustomizationTool_v2::ToolsAvailable(std::initializer_list<Tool> tools)
{
    const QString qsMissing = MissingTool(tools);
    if (qsMissing.isEmpty())
        return true;
    CPrompts::ShowResult(this, QMessageBox::Warning, qsMissing);
    return false;
}

bool DlgCustomizationTool_v2::OutputReplaceable(const QString& qsPath)
{
    QString qsReason;
    if (COutputFile::CheckTarget(qsPath, &qsReason))
        return true;
    CPrompts::ShowResult(this, QMessageBox::Warning, tr("Nothing was saved: %1.").arg(qsReason));
    return false;
}

QString DlgCustomizationTool_v2::MissingTool(std::initializer_list<Tool> tools) const
{
    // Stops at the first missing program, so the order of the list decides which one is named.
    // Both texts go into one arg() call, so a percent sign in the path is not taken for a
    // placeholder.
    for (const Tool tool : tools) {
        if (!CheckToolPath(tool))
            return tr("The program \"%1\" that this tool needs is missing or cannot be run: %2")
                .arg(ToolName(tool), QDir::toNativeSeparators(ToolPath(tool)));
    }
    return QString();
}

// Without a registered default handler it returns at once, leaving the page, the panel and the
// buttons as they are.
void DlgCustomizationTool_v2::ShowDefaultPage()
{
    const auto it = m_mapHandlers.find(m_nDefaultTabId);
    if (it == m_mapHandlers.end())
        return;
    if (QWidget* pWidget = it->second->GetWidget(true))
        m_pStackLayout->setCurrentWidget(pWidget);
    ShowInfomation(m_ui->tb_info->isChecked());
    EnableButtons(true);
}

void DlgCustomizationTool_v2::WarnOfRefusedLoginDomains()
{
    // The login domain page is the editor's only.
    if (!m_bEditor)
        return;
    // Checks the list as it stands in the model, not what the page shows, since the page has
    // already dropped the refused entries.
    const QStringList refused = RefusedLoginDomains(m_pEditorXmlData->m_qsLoginDomainList);
    if (refused.isEmpty())
        return;
    CPrompts::ShowResult(this, QMessageBox::Warning,
                         tr("These imported login domains are not valid and were left out; they will not be saved: "
                            "%1. A login domain is \"@\" followed by a domain name, such as @example.com.")
                             .arg(refused.join(QStringLiteral(", "))));
}

// A path reads that file; an empty path reads the profiles installed on this Mac. On failure it
// returns after a message without refreshing the pages or the status line. The pages are expected
// in the stack already, placed by showEvent.
bool DlgCustomizationTool_v2::on_profileload(QString filepath)
{
    const Edition edition = Edition::FromIsEditor(CCommon::GetZRKAppType() == APPTYPE_EDITOR);
    if (!filepath.isEmpty()) {
        // Tells a signature that does not verify from other read failures, so that the message can
        // name the right cause.
        bool bSignatureInvalid = false;
        const ProfileResult result = CProfileReader::ReadFile(filepath, edition, m_pEditorXmlData, &bSignatureInvalid);
        if (!result.bOk) {
            const QString qsName = QFileInfo(filepath).fileName();
            CPrompts::ShowResult(
                this, QMessageBox::Warning,
                bSignatureInvalid
                    ? tr("The signature of \"%1\" does not verify: the profile may have been changed since it was "
                         "signed. It is not imported.")
                          .arg(qsName)
                    : tr("\"%1\" is not a configuration profile of %2: %3")
                          .arg(qsName, edition.DisplayName(), result.qsReason));
            return false;
        }
    } else if (!ToolsAvailable({Tool::Profiles})) {
        return false;
    } else {
        // A listing that holds nothing for the edition is told apart from one that could
        // not be read: the latter says why.
        const ProfileResult result = CProfileReader::ReadInstalled(edition, m_pEditorXmlData);
        // BadInput here means that the listing was read but held nothing for this edition; other
        // failures show their reason.
        if (!result.bOk) {
            CPrompts::ShowResult(
                this, QMessageBox::Warning,
                result.failure == ProfileResult::Failure::BadInput
                    ? tr("No configuration profiles found, please try another option to continue.")
                    : tr("The installed configuration profiles could not be read: %1").arg(result.qsReason));
            return false;
        }
    }

    UpdateTabWidgets();
    ShowDefaultPage();
    m_bTabsInited = true;
    UpdateStatusLine();
    WarnOfRefusedLoginDomains();
    return true;
}

// Rebuilds the whole line from the members, so it has to be called after they change;
// on_fileloaded and on_profileload do so at their end.
void DlgCustomizationTool_v2::UpdateStatusLine()
{
    const bool bProfile = CCommon::GetZRKConfigType() == CONFIGTYPE_PROFILE;
    QStringList qslParts{Edition::FromIsEditor(m_bEditor).DisplayName(),
                         bProfile ? tr("profile mode") : tr("package mode")};
    if (bProfile) {
        const QString qsIdentifier = m_pEditorXmlData->m_profileInfo.m_qsIdentifier;
        qslParts << (qsIdentifier.isEmpty() ? tr("no profile imported") : tr("profile %1").arg(qsIdentifier));
    } else if (m_qsPkgPath.isEmpty()) {
        qslParts << tr("no package loaded");
    } else {
        qslParts << QFileInfo(m_qsPkgPath).fileName();
        if (!m_qsPkgVersion.isEmpty())
            qslParts << tr("version %1").arg(m_qsPkgVersion);
        const QString qsSigner = m_pkgSignature.Signer();
        // A new verdict needs a case here, otherwise the line says nothing about the signature.
        switch (m_pkgSignature.verdict) {
        case VendorSignature::Verdict::Trusted:
            qslParts << tr("signed by %1, trusted").arg(qsSigner);
            break;
        case VendorSignature::Verdict::NotTrusted:
            // Expiry is a kind of "not trusted" and gets its own wording.
            qslParts << (m_pkgSignature.signature.status == PackageSignature::Status::Expired
                             ? tr("signed by %1, expired").arg(qsSigner)
                             : tr("signed by %1, not trusted").arg(qsSigner));
            break;
        case VendorSignature::Verdict::Unsigned:
            qslParts << tr("unsigned");
            break;
        case VendorSignature::Verdict::Refused:
            qslParts << tr("signature does not verify");
            break;
        case VendorSignature::Verdict::NotChecked:
            qslParts << tr("signature not checked");
            break;
        }
    }
    // Joined through a text of its own, so a translation may order the parts.
    QString qsLine = qslParts.takeFirst();
    // Each pass appends one part: A and B become "A · B", then C makes "A · B · C". Both texts go
    // into a single arg() call, so a package named "a%1.pkg" is shown as it is instead of being
    // expanded.
    for (const QString& qsPart : qAsConst(qslParts))
        qsLine = tr("%1  \u00B7  %2").arg(qsLine, qsPart);
    m_ui->label_status->setText(qsLine);
}

// Meant for a signature that failed MayBuild: every verdict except NotChecked gets the sentence
// that calls the package refused.
QString DlgCustomizationTool_v2::SignatureRefusal(const QString& qsPath, const VendorSignature& signature) const
{
    const QString qsName = QFileInfo(qsPath).fileName();
    if (signature.verdict == VendorSignature::Verdict::NotChecked)
        return tr("The package \"%1\" cannot be checked: %2").arg(qsName, signature.qsReason);
    return tr("The package \"%1\" is refused: %2. A package whose signature does not verify may have been "
              "changed since it was signed; it is not customized.")
        .arg(qsName, signature.qsReason);
}

void DlgCustomizationTool_v2::On_ReloadInformation()
{
    ShowInfomation(m_ui->tb_info->isChecked());
}

// In profile mode the pages need no file, so they become usable at the first show while the start
// page stays in front. Package mode waits for on_fileloaded. A window can be shown repeatedly; the
// flag keeps a later show from moving the check mark back to the default page.
void DlgCustomizationTool_v2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CCommon::GetZRKConfigType() != CONFIGTYPE_PROFILE || m_bTabsInited)
        return;
    InitTabWidgets();
    EnableButtons(true);
    m_bTabsInited = true;
}

void DlgCustomizationTool_v2::keyPressEvent(QKeyEvent* event)
{
    // Matches the platform's cancel keys, Escape among them. The event is accepted and kept from
    // QDialog, whose handler would reject the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DlgCustomizationTool_v2::OpenFile()
{
    const bool bProfile = CCommon::GetZRKConfigType() == CONFIGTYPE_PROFILE;
    const QString qsPath =
        ChooseFileToOpen(this, bProfile ? tr("configration profiles (*.mobileconfig)") : tr("Package files (*.pkg)"));
    // A cancelled dialog must stop here: passed on, the empty path would make on_profileload read
    // the installed profiles.
    if (qsPath.isEmpty())
        return;
    if (bProfile)
        on_profileload(qsPath);
    else
        on_fileloaded(qsPath);
}

void DlgCustomizationTool_v2::ImportSettingsFile()
{
    // Repeats the menu entry's condition, since the pages that take the values exist only once a
    // package has been loaded.
    if (m_qsPkgPath.isEmpty())
        return;
    const QString qsPath = ChooseFileToOpen(this, tr("xml files (*.xml)"));
    if (!qsPath.isEmpty())
        OnSettingsFileChosen(qsPath);
}

// Save is disabled while its workflow runs, so it cannot be started twice.
void DlgCustomizationTool_v2::Save()
{
    SetSaveEnabled(false);
    // The mode is recorded once in the constructor, so a run only ever reaches one of the two save
    // paths.
    if (CCommon::GetZRKConfigType() == CONFIGTYPE_PROFILE)
        On_SaveProfile();
    else
        On_SavePackage();
    SetSaveEnabled(true);
}
