/*
 * Sets up and resets the shared settings model and copies ribbon trees into it. Construction gives
 * the plain fields starting values and then runs Clear, while ClearImportedLists resets another
 * group that overlaps Clear only in the plugin list. Both tree setters store what OwnCopy returns.
 */
#include "settings/EditorXmlData.h"

namespace {
QString DefaultLoginDomainMode()
{
    return QStringLiteral("1");
}
} // namespace

// Constructed during static initialization, so the constructor must not depend on globals of other
// source files.
EditorXmlData g_editorXmlData;

EditorXmlData::EditorXmlData()
    : m_bShowStartPage(true)
    , m_bRemoveAdvertise(false)
    , m_qsDisableOpenSaveFileAttach(QStringLiteral("Default"))
    , m_nFileAttachmentsMode(-1)
    , m_bDisableAllActions(false)
    , m_bHasMIPCheckPolicy(false)
    , m_nMIPCheckPolicyOnDocSave(-1)
    , m_bHideMyApps(false)
    , m_bIManageUseOAuth2(false)
    , m_qsLoginDomainMode(DefaultLoginDomainMode())
    , m_bSetAsDefaultViewer(true)
{
    Clear();
}

void EditorXmlData::Clear()
{
    m_bShowStartPage = true;
    m_qsUnloadPluginArray.clear();
    m_bRemoveAdvertise = false;
    m_bHasMIPCheckPolicy = false;
    m_nMIPCheckPolicyOnDocSave = -1;
    m_qsDisableOpenSaveFileAttach = QStringLiteral("Default");
    m_nFileAttachmentsMode = -1;
    m_qsBuiltInPermList.clear();
    m_domRibbonUI = QDomElement();
    m_domQuickAccessBar = QDomElement();
}

void EditorXmlData::ClearImportedLists()
{
    m_qsUnloadPluginArray.clear();
    m_qsLoginDomainMode = DefaultLoginDomainMode();
    m_qsLoginDomainList.clear();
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
