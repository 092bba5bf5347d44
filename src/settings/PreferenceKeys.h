#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct EditorXmlData;

// One value of a preference: where the settings file and the profile keep it (the
// Preference's Text and the attribute or key), where the model keeps it, and the page
// control the gathering reads it from. The writer and reader of the settings file, the
// profile generator and importer and the gathering all work from this one table.
struct PreferenceKey
{
    enum class Kind
    {
        Flag,            // a bool field, written "1" or "0"
        Text,            // a QString field, written as it is
        ListMode,        // a QString field ("1" allow, "2" deny) gathered from a choice
        AipPolicy,       // m_bHasMIPCheckPolicy with m_nMIPCheckPolicyOnDocSave
        AttachmentPerms, // m_nFileAttachmentsMode with m_qsDisableOpenSaveFileAttach
    };

    QString qsText;
    QString qsAttribute;
    QString qsControl;
    Kind kind;
    bool EditorXmlData::*pbFlag;
    QString EditorXmlData::*pqsText;
    // The attribute's value in a new settings file until the fill step writes the
    // model's; null when the model's value is written at once.
    const char* pszPreset;
    // The gathering asks the pages in ascending step order.
    int nGatherStep;
};

// In file order: a settings file and a profile hold one Preference for each distinct
// Text, in this order, with the values of its rows.
const std::vector<PreferenceKey>& PreferenceKeys();
// The distinct Text names, in file order.
QStringList PreferenceNames();
