#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Identity of the configuration profile (profile mode).
struct EditorXmlProfileInfo
{
    QString m_qsDisplayName;
    QString m_qsIdentifier;
    QString m_qsUUID;
    QString m_qsOrganization;
    QString m_qsDescription;
};

// The one in-memory set of settings prepared for the target application.
// Pages load from it after an import and fill it before a save; the settings
// file and the profile are written from it and read into it.
struct EditorXmlData
{
    // Resets the values every gathering recomputes; the login domains, the
    // default-viewer choice, the actions switch, My Apps, OAuth2 and the
    // profile identity keep theirs.
    void Clear();
    // An import replaces the plugin list and the login-domain list with its mode as a
    // whole: before it they are emptied, so a file that names none leaves them empty.
    void ClearImportedLists();

    // Keep a deep copy of element (null clears the tree). The copies belong to a
    // document of the model's own, so they stay valid however long the model lives,
    // whatever happens to the document the element came from.
    void SetRibbonUI(const QDomElement& element);
    void SetQuickAccessBar(const QDomElement& element);

    // The defaults of a new model, the one place they are set.
    bool m_bShowStartPage = true;
    bool m_bRemoveAdvertise = false;
    QString m_qsDisableOpenSaveFileAttach = QStringLiteral("Default");
    int m_nFileAttachmentsMode = -1;
    QString m_qsBuiltInPermList;
    bool m_bDisableAllActions = false;
    QString m_qsUnloadPluginArray;
    bool m_bHasMIPCheckPolicy = false;
    int m_nMIPCheckPolicyOnDocSave = -1;
    bool m_bHideMyApps = false;
    QDomElement m_domRibbonUI;
    QDomElement m_domQuickAccessBar;
    bool m_bIManageUseOAuth2 = false;
    QString m_qsLoginDomainMode = QStringLiteral("1");
    QString m_qsLoginDomainList;
    bool m_bSetAsDefaultViewer = true;
    EditorXmlProfileInfo m_profileInfo;

private:
    QDomElement OwnCopy(const QDomElement& element);

    // Owns m_domRibbonUI and m_domQuickAccessBar; copies of the model share it.
    QDomDocument m_domTrees;
};

// The settings of this run; reached through DlgCustomizationTool_v2::m_pEditorXmlData.
extern EditorXmlData g_editorXmlData;

// One plugin the target application can load.
struct EditorXmlPuginData_
{
    QString m_qsName;
    QString m_qsPIPath;
    QString m_qsDescription;
};

// Case-insensitive ascending order of plugin names.
bool EditorXmlCompareFunc(const EditorXmlPuginData_& a, const EditorXmlPuginData_& b);
