/*
 * Defines the table that ties each preference value to its attribute, page control and model
 * field, and derives the list of distinct names from it. Row order fixes the file order, while
 * nGatherStep separately orders the gathering, so moving a row changes the former but not the
 * latter. PreferenceNames walks the same table, so a new row reaches it without further edits.
 */
#include "settings/PreferenceKeys.h"

#include "settings/EditorXmlData.h"

const std::vector<PreferenceKey>& PreferenceKeys()
{
    using Kind = PreferenceKey::Kind;
    // Built once, on the first call. Flag rows set only pbFlag, Text and ListMode rows only
    // pqsText; AipPolicy and AttachmentPerms cover two fields each and leave both pointers null,
    // so check kind before dereferencing. An empty preset is not the same as a null one.
    static const std::vector<PreferenceKey> keys = {
        {QStringLiteral("StartPage"), QStringLiteral("Mode"), QStringLiteral("checkBox_showStartPg"), Kind::Flag,
         &EditorXmlData::m_bShowStartPage, nullptr, "", 1},
        {QStringLiteral("Advertise"), QStringLiteral("Disable"), QStringLiteral("checkBox_removeAdvertise"), Kind::Flag,
         &EditorXmlData::m_bRemoveAdvertise, nullptr, "0", 2},
        {QStringLiteral("bMIPCheckPolicyOnDocSave"), QStringLiteral("Mode"), QStringLiteral("cb_aip_options"),
         Kind::AipPolicy, nullptr, nullptr, "", 7},
        {QStringLiteral("DefaultLaunchAttachmentPerms"), QStringLiteral("Mode"),
         QStringLiteral("rb_disableopenfile_all"), Kind::Flag, &EditorXmlData::m_bDisableAllActions, nullptr, "0", 6},
        {QStringLiteral("DefaultLaunchAttachmentPerms"), QStringLiteral("BuiltInPermList"),
         QStringLiteral("tt_defaultLaunchAttachmentPerms"), Kind::Text, nullptr, &EditorXmlData::m_qsBuiltInPermList,
         "", 5},
        {QStringLiteral("DefaultLaunchAttachmentPerms"), QStringLiteral("DisableOpenSaveFileAttach"),
         QStringLiteral("cb_fileattachmentsMode"), Kind::AttachmentPerms, nullptr, nullptr, "", 4},
        {QStringLiteral("HideMyApps"), QStringLiteral("Mode"), QStringLiteral("cb_hidemyapps"), Kind::Flag,
         &EditorXmlData::m_bHideMyApps, nullptr, "", 3},
        {QStringLiteral("iManage10loginMethod"), QStringLiteral("UseOAuth2"), QStringLiteral("cb_biManageLogin"),
         Kind::Flag, &EditorXmlData::m_bIManageUseOAuth2, nullptr, nullptr, 9},
        {QStringLiteral("LoginDomain"), QStringLiteral("String"), QStringLiteral("cb_allowed_whitelist"),
         Kind::ListMode, nullptr, &EditorXmlData::m_qsLoginDomainMode, nullptr, 10},
        {QStringLiteral("LoginDomainList"), QStringLiteral("String"), QStringLiteral("tableView_domains"), Kind::Text,
         nullptr, &EditorXmlData::m_qsLoginDomainList, nullptr, 11},
    };
    return keys;
}

QStringList PreferenceNames()
{
    QStringList names;
    for (const PreferenceKey& key : PreferenceKeys()) {
        // Keeps the first occurrence, compared case-sensitively: the three
        // DefaultLaunchAttachmentPerms rows add one name, so ten rows give eight.
        if (!names.contains(key.qsText))
            names.append(key.qsText);
    }
    return names;
}
