/*
 * Puts fixed sample values into an EditorXmlData, plain fields by assignment, and the ribbon and
 * quick access bar by parsing literal XML and passing the root elements to the model's setters.
 * Nothing is read from outside, so two filled models hold equal values.
 */
#include "support/ModelFixture.h"

#include "settings/EditorXmlData.h"

#include <QDomDocument>

namespace {

// The element of qsXml; the model copies it into a document of its own.
QDomElement Tree(const QString& qsXml)
{
    QDomDocument document;
    document.setContent(qsXml);
    return document.documentElement();
}

} // namespace

void FillNonDefault(EditorXmlData& data)
{
    data.m_bShowStartPage = false;
    data.m_bRemoveAdvertise = true;
    data.m_qsDisableOpenSaveFileAttach = QStringLiteral("1");
    data.m_nFileAttachmentsMode = 2;
    // Quotes, angle brackets, an ampersand, apostrophes and a non-ASCII letter stand in one text,
    // so both escaping and encoding are put to work.
    data.m_qsBuiltInPermList = QStringLiteral("version:1|.exe:3|<\"quoted\" & 'é'>|");
    data.m_bDisableAllActions = true;
    data.m_qsUnloadPluginArray = QStringLiteral("Accessibility.fpi;Spelling Checker.fpi;");
    data.m_bHasMIPCheckPolicy = true;
    data.m_nMIPCheckPolicyOnDocSave = 1;
    data.m_bHideMyApps = true;
    // The escaped ampersand is parsed into a bare one, which a writer must escape again. One
    // category and one panel carry a hide attribute and the others lack it.
    data.SetRibbonUI(Tree(QStringLiteral("<RibbonUI><Category name=\"Home\" hide=\"1\"><Panel name=\"Tools\"/>"
                                         "<Panel name=\"Zoom\" hide=\"0\"/></Category>"
                                         "<Category name=\"Edit &amp; Review\"/></RibbonUI>")));
    data.SetQuickAccessBar(Tree(QStringLiteral("<QuickAccessBar><Command name=\"Save\" show=\"1\"/>"
                                               "<Command name=\"Print\" show=\"0\"/></QuickAccessBar>")));
    data.m_bIManageUseOAuth2 = true;
    data.m_qsLoginDomainMode = QStringLiteral("2");
    data.m_qsLoginDomainList = QStringLiteral("example.com;corp.example.org");
    data.m_bSetAsDefaultViewer = false;
    data.m_profileInfo.m_qsDisplayName = QStringLiteral("Display");
    // The part after the host name and dot is the same UUID that m_qsUUID gets.
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("build-host.6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F");
    data.m_profileInfo.m_qsUUID = QStringLiteral("6F1C1E0B-7A53-4E0D-9D4B-2B1A2C3D4E5F");
    data.m_profileInfo.m_qsOrganization = QStringLiteral("Organization");
    data.m_profileInfo.m_qsDescription = QStringLiteral("Description");
}
