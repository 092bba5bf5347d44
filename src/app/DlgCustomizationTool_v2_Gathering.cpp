#include "app/DlgCustomizationTool_v2.h"

#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

QString DlgCustomizationTool_v2::EditorXmlGetPluginList()
{
    return GetHandlerProperty<QString>(QStringLiteral("listWidget_pluginList"));
}

void DlgCustomizationTool_v2::ReloadEditorXmlData()
{
    EditorXmlData* pData = m_pEditorXmlData;

    // A profile always has an identity once the settings have been gathered.
    EditorXmlProfileInfo& profileInfo = pData->m_profileInfo;
    if (profileInfo.m_qsIdentifier.isEmpty())
        profileInfo.m_qsIdentifier = CProfileGenerator::GenPayloadIdentifier(profileInfo.m_qsUUID);

    pData->Clear();

    pData->m_bShowStartPage = GetHandlerProperty<bool>(QStringLiteral("checkBox_showStartPg"));
    pData->m_bRemoveAdvertise = GetHandlerProperty<bool>(QStringLiteral("checkBox_removeAdvertise"));
    pData->m_bHideMyApps = GetHandlerProperty<bool>(QStringLiteral("cb_hidemyapps"));
    pData->m_nFileAttachmentsMode = GetHandlerProperty<int>(QStringLiteral("cb_fileattachmentsMode"));
    pData->m_qsBuiltInPermList = GetHandlerProperty<QString>(QStringLiteral("tt_defaultLaunchAttachmentPerms"));
    pData->m_bDisableAllActions = GetHandlerProperty<bool>(QStringLiteral("rb_disableopenfile_all"));

    // AIP choice: 0 "Default" sets no policy, 1 "Disabled" gives 0, 2 "Enabled" gives 1.
    pData->m_bHasMIPCheckPolicy = false;
    pData->m_nMIPCheckPolicyOnDocSave = -1;
    const int nAipIndex = GetHandlerProperty<int>(QStringLiteral("cb_aip_options"));
    if (nAipIndex == 1 || nAipIndex == 2) {
        pData->m_bHasMIPCheckPolicy = true;
        pData->m_nMIPCheckPolicyOnDocSave = nAipIndex - 1;
    }

    pData->m_qsUnloadPluginArray = EditorXmlGetPluginList();

    // The ribbon pages store their trees into the model here.
    for (const auto& entry : m_mapHandlers)
        entry.second->OnBeforeSave();

    pData->m_bIManageUseOAuth2 = GetHandlerProperty<bool>(QStringLiteral("cb_biManageLogin"));
    pData->m_qsLoginDomainMode =
        GetHandlerProperty<bool>(QStringLiteral("cb_allowed_whitelist")) ? QStringLiteral("1") : QStringLiteral("2");
    pData->m_qsLoginDomainList = GetHandlerProperty<QString>(QStringLiteral("tableView_domains"));
    pData->m_bSetAsDefaultViewer = GetHandlerProperty<bool>(QStringLiteral("cb_defaultpdf"));
}
