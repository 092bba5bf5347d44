#include "app/DlgCustomizationTool_v2.h"

#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"

#include <algorithm>
#include <vector>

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

    // The preference values in the order of their steps; the plugin list and the pages'
    // own saving come between steps 8 and 9, the default viewer last.
    std::vector<const PreferenceKey*> keys;
    for (const PreferenceKey& key : PreferenceKeys())
        keys.push_back(&key);
    std::stable_sort(keys.begin(), keys.end(), [](const PreferenceKey* pA, const PreferenceKey* pB) {
        return pA->nGatherStep < pB->nGatherStep;
    });
    bool bPagesSaved = false;
    for (const PreferenceKey* pKey : keys) {
        if (pKey->nGatherStep > 8 && !bPagesSaved) {
            SavePluginsAndPages();
            bPagesSaved = true;
        }
        GatherValue(*pKey);
    }
    if (!bPagesSaved)
        SavePluginsAndPages();
    pData->m_bSetAsDefaultViewer = GetHandlerProperty<bool>(QStringLiteral("cb_defaultpdf"));
}

void DlgCustomizationTool_v2::SavePluginsAndPages()
{
    m_pEditorXmlData->m_qsUnloadPluginArray = EditorXmlGetPluginList();
    // The ribbon pages store their trees into the model here.
    for (const auto& entry : m_mapHandlers)
        entry.second->OnBeforeSave();
}

void DlgCustomizationTool_v2::GatherValue(const PreferenceKey& key)
{
    EditorXmlData* pData = m_pEditorXmlData;
    switch (key.kind) {
    case PreferenceKey::Kind::Flag:
        pData->*key.pbFlag = GetHandlerProperty<bool>(key.qsControl);
        break;
    case PreferenceKey::Kind::Text:
        pData->*key.pqsText = GetHandlerProperty<QString>(key.qsControl);
        break;
    case PreferenceKey::Kind::ListMode:
        pData->*key.pqsText = GetHandlerProperty<bool>(key.qsControl) ? QStringLiteral("1") : QStringLiteral("2");
        break;
    case PreferenceKey::Kind::AttachmentPerms:
        pData->m_nFileAttachmentsMode = GetHandlerProperty<int>(key.qsControl);
        break;
    case PreferenceKey::Kind::AipPolicy: {
        // AIP choice: 0 "Default" sets no policy, 1 "Disabled" gives 0, 2 "Enabled" gives 1.
        pData->m_bHasMIPCheckPolicy = false;
        pData->m_nMIPCheckPolicyOnDocSave = -1;
        const int nAipIndex = GetHandlerProperty<int>(key.qsControl);
        if (nAipIndex == 1 || nAipIndex == 2) {
            pData->m_bHasMIPCheckPolicy = true;
            pData->m_nMIPCheckPolicyOnDocSave = nAipIndex - 1;
        }
        break;
    }
    }
}
