#include "settings/EditorXmlData.h"

// Constructed during static initialization, so the constructor must not depend on globals of other
// source files.
EditorXmlData g_editorXmlData;

void EditorXmlData::Clear()
{
    const EditorXmlData defaults;
    m_bShowStartPage = defaults.m_bShowStartPage;
    m_qsUnloadPluginArray = defaults.m_qsUnloadPluginArray;
    m_bRemoveAdvertise = defaults.m_bRemoveAdvertise;
    m_bHasMIPCheckPolicy = defaults.m_bHasMIPCheckPolicy;
    m_nMIPCheckPolicyOnDocSave = defaults.m_nMIPCheckPolicyOnDocSave;
    m_qsDisableOpenSaveFileAttach = defaults.m_qsDisableOpenSaveFileAttach;
    m_nFileAttachmentsMode = defaults.m_nFileAttachmentsMode;
    m_qsBuiltInPermList = defaults.m_qsBuiltInPermList;
    m_domRibbonUI = QDomElement();
    m_domQuickAccessBar = QDomElement();
}

void EditorXmlData::ClearImportedLists()
{
    const EditorXmlData defaults;
    m_qsUnloadPluginArray = defaults.m_qsUnloadPluginArray;
    m_qsLoginDomainMode = defaults.m_qsLoginDomainMode;
    m_qsLoginDomainList = defaults.m_qsLoginDomainList;
}

void EditorXmlData::SetRibbonUI(const QDomElement& element)
{
    m_domRibbonUI = OwnCopy(element);
}

void EditorXmlData::SetQuickAccessBar(const QDomElement& element)
{
    m_domQuickAccessBar = OwnCopy(element);
}

QDomElement EditorXmlData::OwnCopy(const QDomElement& element)
{
    if (element.isNull())
        return QDomElement();
    // The copy is owned by m_domTrees but has no parent, so walking m_domTrees does not reach it.
    return m_domTrees.importNode(element, true).toElement();
}

bool EditorXmlCompareFunc(const EditorXmlPuginData_& a, const EditorXmlPuginData_& b)
{
    // Names differing only in case, such as "Abc" and "ABC", give false both ways, so a sort
    // treats them as equivalent.
    return QString::compare(a.m_qsName, b.m_qsName, Qt::CaseInsensitive) < 0;
}
