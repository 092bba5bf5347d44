// The settings file ProfStore.xml: building it from the settings model, serializing
// and writing it, and reading it back.

#include "common/CCommon.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTextStream>

namespace {

// Written to the root's XMLversion attribute. Unlike version, which starts empty and is filled in
// on saving, no later step here changes it.
const QString kFormatVersion = QStringLiteral("2025.3.0");

// The file's form of a boolean. ParseXml takes exactly "1" as true for the attributes written with
// it, so any other text reads back as false.
QString Flag(bool bValue)
{
    return bValue ? QStringLiteral("1") : QStringLiteral("0");
}

// Searches the whole tree in document order, not just direct children. Without a match item(0) is
// a null node and the result a null element, so callers either test isNull() or rely on a null
// element having no children.
QDomElement FirstElement(const QDomDocument& doc, const QString& qsTagName)
{
    return doc.elementsByTagName(qsTagName).item(0).toElement();
}

// Covers the descendants of element at any depth, but not element itself.
QDomElement FirstElement(const QDomElement& element, const QString& qsTagName)
{
    return element.elementsByTagName(qsTagName).item(0).toElement();
}

// The element is attached before it has attributes. Callers can still set them afterwards, because
// a QDomElement is a handle: the returned copy and the one in the tree are the same node.
QDomElement AppendElement(QDomDocument& doc, QDomElement& parent, const QString& qsTagName)
{
    QDomElement element = doc.createElement(qsTagName);
    parent.appendChild(element);
    return element;
}

// Changes an attribute only when the element already has it.
void SetExistingAttribute(QDomNamedNodeMap& attributes, const QString& qsName, const QString& qsValue)
{
    QDomNode attribute = attributes.namedItem(qsName);
    if (!attribute.isNull())
        attribute.setNodeValue(qsValue);
}

// The editor root's existing version attribute; a reader root has none to change.
void SetEditorVersion(const QDomDocument& doc, const QString& qsVersion)
{
    const QDomElement root = FirstElement(doc, QStringLiteral("OrvexPDFEditor"));
    if (root.isNull() || !root.hasAttributes())
        return;
    QDomNamedNodeMap attributes = root.attributes();
    SetExistingAttribute(attributes, QStringLiteral("version"), qsVersion);
}

// Choice 1 "Enabled" gives "0", choice 2 "Disabled" gives "1"; without a choice the
// text form of an imported file decides, and anything else means the default.
QString EncodeAttachmentPerms(const EditorXmlData& data)
{
    // The model counts from 1 and keeps 0 for "no choice", while the file counts from 0; ParseXml
    // adds the 1 back on reading.
    if (data.m_nFileAttachmentsMode >= 1)
        return QString::number(data.m_nFileAttachmentsMode - 1);
    if (data.m_qsDisableOpenSaveFileAttach == QLatin1String("Enabled"))
        return QStringLiteral("0");
    if (data.m_qsDisableOpenSaveFileAttach == QLatin1String("Disabled"))
        return QStringLiteral("1");
    // ParseXml reads the empty text back as mode 0, so "no choice" survives a round trip.
    return QString();
}

// The character ranges of XML 1.0. Below 0x20 only tab, line feed and carriage return are allowed;
// surrogates, 0xFFFE and 0xFFFF are outside. DropNonXmlCharacters passes single UTF-16 units and
// accepts surrogate pairs itself.
bool IsXmlCharacter(char32_t ucs4)
{
    return ucs4 == 0x9 || ucs4 == 0xA || ucs4 == 0xD || (ucs4 >= 0x20 && ucs4 <= 0xD7FF) ||
           (ucs4 >= 0xE000 && ucs4 <= 0xFFFD) || (ucs4 >= 0x10000 && ucs4 <= 0x10FFFF);
}

// QDom writes control characters and lone surrogates as they are, which leaves a file
// that no XML reader accepts, the tool's own import included. They can only come from
// values (names are fixed), and XML has no way to carry them, so they are dropped.
int DropNonXmlCharacters(QString* pqsText)
{
    QString& qsText = *pqsText;
    // The string is compacted in place. nOut never gets ahead of i, so a unit is always read
    // before its slot can be overwritten. For 'A', 0x01, 'B' the B moves from index 2 to 1, the
    // text is cut to length 2 and 1 is returned.
    int nOut = 0;
    int nDropped = 0;
    for (int i = 0; i < qsText.size(); ++i) {
        const QChar c = qsText.at(i);
        // A proper pair stands for a character from 0x10000 up, all of which XML allows, so both
        // halves are kept together. A high surrogate at the end of the text or before anything but
        // a low one falls through and is dropped.
        if (c.isHighSurrogate() && i + 1 < qsText.size() && qsText.at(i + 1).isLowSurrogate()) {
            qsText[nOut++] = c;
            qsText[nOut++] = qsText.at(++i);
        } else if (!c.isSurrogate() && IsXmlCharacter(c.unicode())) {
            qsText[nOut++] = c;
        } else {
            ++nDropped;
        }
    }
    qsText.truncate(nOut);
    return nDropped;
}

} // namespace

// Adds one element qsTag under parent, with an attribute for each "name:value" item: "Disable:0"
// becomes Disable="0".
void CreateItem(QString qsTag, QStringList& items, QDomDocument& doc, QDomElement& parent)
{
    qCDebug(lcSettings).noquote() << qsTag;
    QDomElement element = AppendElement(doc, parent, qsTag);
    for (const QString& qsItem : items) {
        qCDebug(lcSettings).noquote() << qsItem;
        // An empty value is kept; an empty name is skipped, since QDom would write it
        // as an attribute without a name and so make the whole file unreadable.
        const QStringList parts = qsItem.split(QLatin1Char(':'));
        // A value with a colon of its own splits into three or more parts, and the whole item is
        // then left out.
        if (parts.size() == 2 && !parts.at(0).isEmpty())
            element.setAttribute(parts.at(0), parts.at(1));
    }
}

// Builds the skeleton that the EditorXmlSave functions fill. They find elements by tag and change
// only attributes that already exist, so whatever they are to complete must be created here first,
// even with an empty value. doc should be empty on entry, since a document has one root element.
void CCommon::EditorXmlCreateEmptyXml(QDomDocument& doc, bool bIsEditor)
{
    const EditorXmlData& data = g_editorXmlData;

    QDomElement root =
        doc.createElement(bIsEditor ? QStringLiteral("OrvexPDFEditor") : QStringLiteral("OrvexPDFReader"));
    // Present but empty so that SetEditorVersion finds it later; it does so only under an
    // OrvexPDFEditor root, and a reader file keeps the empty text.
    root.setAttribute(QStringLiteral("version"), QString());
    root.setAttribute(QStringLiteral("Edition"), bIsEditor ? QStringLiteral("Biz") : QString());
    root.setAttribute(QStringLiteral("XMLversion"), kFormatVersion);
    doc.appendChild(root);

    QDomElement profstore = AppendElement(doc, root, QStringLiteral("Profstore"));
    QDomElement preferences = AppendElement(doc, profstore, QStringLiteral("Preferences"));

    // The first five are completed by EditorXmlSavePreferences; the last three are final.
    const QList<QList<QPair<QString, QString>>> presets = {
        {{QStringLiteral("Text"), QStringLiteral("StartPage")}, {QStringLiteral("Mode"), QString()}},
        {{QStringLiteral("Text"), QStringLiteral("Advertise")}, {QStringLiteral("Disable"), QStringLiteral("0")}},
        {{QStringLiteral("Text"), QStringLiteral("bMIPCheckPolicyOnDocSave")}, {QStringLiteral("Mode"), QString()}},
        {{QStringLiteral("Text"), QStringLiteral("DefaultLaunchAttachmentPerms")},
         {QStringLiteral("Mode"), QStringLiteral("0")},
         {QStringLiteral("BuiltInPermList"), QString()},
         {QStringLiteral("DisableOpenSaveFileAttach"), QString()}},
        {{QStringLiteral("Text"), QStringLiteral("HideMyApps")}, {QStringLiteral("Mode"), QString()}},
        {{QStringLiteral("Text"), QStringLiteral("iManage10loginMethod")},
         {QStringLiteral("UseOAuth2"), Flag(data.m_bIManageUseOAuth2)}},
        {{QStringLiteral("Text"), QStringLiteral("LoginDomain")}, {QStringLiteral("String"), data.m_qsLoginDomainMode}},
        {{QStringLiteral("Text"), QStringLiteral("LoginDomainList")},
         {QStringLiteral("String"), data.m_qsLoginDomainList}},
    };
    // Each inner list becomes one Preference element. Its Text value is the key by which
    // EditorXmlFillPreValue and ParseXml recognize the entry, so a name changed here must be
    // changed in both.
    for (const auto& attributes : presets) {
        QDomElement preference = AppendElement(doc, preferences, QStringLiteral("Preference"));
        for (const auto& attribute : attributes)
            preference.setAttribute(attribute.first, attribute.second);
    }

    QDomElement plugins = AppendElement(doc, profstore, QStringLiteral("Plugins"));
    // EditorXmlSavePlugins writes to the first child of Plugins, so this element has to come
    // first.
    QDomElement plugin = AppendElement(doc, plugins, QStringLiteral("Plugin"));
    plugin.setAttribute(QStringLiteral("Text"), QStringLiteral("Plugin"));
    plugin.setAttribute(QStringLiteral("UnloadPluginArray"), QString());

    QDomElement installationOptions = AppendElement(doc, profstore, QStringLiteral("Installation_Options"));
    // The sense is inverted: the attribute tells whether the option is disabled, so a true
    // m_bSetAsDefaultViewer gives Disable="0". ParseXml turns it back.
    QStringList items = {data.m_bSetAsDefaultViewer ? QStringLiteral("Disable:0") : QStringLiteral("Disable:1"),
                         QStringLiteral("Text:SetAsDefaultViewer")};
    CreateItem(QStringLiteral("Installation_Option"), items, doc, installationOptions);

    // Both envelopes are created even if no tree will fill them. Read back empty, an envelope sets
    // the model's tree to null.
    AppendElement(doc, profstore, QStringLiteral("RibbonSetRibbonCategory"));
    AppendElement(doc, profstore, QStringLiteral("RibbonSetTabElements"));
}

// Goes through the entries already in doc and lets EditorXmlFillPreValue choose by name what to
// write. It needs the skeleton from EditorXmlCreateEmptyXml: if Preferences is missing or has no
// children, nothing changes, the version included.
void CCommon::EditorXmlSavePreferences(QDomDocument& doc, QString qsVersion)
{
    const QDomElement preferences = FirstElement(doc, QStringLiteral("Preferences"));
    if (preferences.isNull() || !preferences.hasChildNodes())
        return;

    for (QDomNode child = preferences.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.hasAttributes())
            continue;
        // The map shares its data with the element, so values set through it reach the document
        // without being written back.
        QDomNamedNodeMap attributes = child.attributes();
        // An entry without a Text attribute gives a null node with an empty value. That matches no
        // known name, and the entry stays as it is.
        EditorXmlFillPreValue(attributes.namedItem(QStringLiteral("Text")).nodeValue(), attributes);
    }
    SetEditorVersion(doc, qsVersion);
}

// Copies the model's values for one entry into its existing attributes. Names not handled here,
// such as LoginDomain, keep what they got when the skeleton was built.
void CCommon::EditorXmlFillPreValue(QString qsName, QDomNamedNodeMap& attributes)
{
    const EditorXmlData& data = g_editorXmlData;
    const auto Is = [&qsName](const char* pszKnown) {
        return qsName.compare(QLatin1String(pszKnown), Qt::CaseInsensitive) == 0;
    };

    if (Is("StartPage")) {
        SetExistingAttribute(attributes, QStringLiteral("Mode"), Flag(data.m_bShowStartPage));
    } else if (Is("HideMyApps")) {
        SetExistingAttribute(attributes, QStringLiteral("Mode"), Flag(data.m_bHideMyApps));
    } else if (Is("Advertise")) {
        SetExistingAttribute(attributes, QStringLiteral("Disable"), Flag(data.m_bRemoveAdvertise));
    } else if (Is("bMIPCheckPolicyOnDocSave")) {
        // Without a policy, Mode keeps its empty preset. ParseXml cannot convert that to a number
        // and so reads it back as "no policy".
        if (data.m_bHasMIPCheckPolicy)
            SetExistingAttribute(attributes, QStringLiteral("Mode"), QString::number(data.m_nMIPCheckPolicyOnDocSave));
    } else if (Is("DefaultLaunchAttachmentPerms")) {
        // One entry carries three separate settings; Mode holds m_bDisableAllActions and does not
        // depend on the attachment choice.
        SetExistingAttribute(attributes, QStringLiteral("DisableOpenSaveFileAttach"), EncodeAttachmentPerms(data));
        SetExistingAttribute(attributes, QStringLiteral("BuiltInPermList"), data.m_qsBuiltInPermList);
        SetExistingAttribute(attributes, QStringLiteral("Mode"), Flag(data.m_bDisableAllActions));
    }
}

// Puts the complete list into the first Plugin element. An empty list returns early and leaves the
// attribute's present value.
void CCommon::EditorXmlSavePlugins(QDomDocument& doc)
{
    const EditorXmlData& data = g_editorXmlData;
    if (data.m_qsUnloadPluginArray.isEmpty())
        return;
    // If Plugins is missing or empty, each call in the chain works on a null node and the map ends
    // up empty, so the next line changes nothing.
    QDomNamedNodeMap attributes = FirstElement(doc, QStringLiteral("Plugins")).firstChild().attributes();
    SetExistingAttribute(attributes, QStringLiteral("UnloadPluginArray"), data.m_qsUnloadPluginArray);
}

// Sets only the editor version, because the option itself is final once the skeleton is built.
// After EditorXmlSavePreferences with the same qsVersion it changes nothing more.
void CCommon::EditorXmlSaveInstallation(QDomDocument& doc, QString qsVersion)
{
    const QDomElement installationOptions = FirstElement(doc, QStringLiteral("Installation_Options"));
    if (installationOptions.isNull() || !installationOptions.hasChildNodes())
        return;
    SetEditorVersion(doc, qsVersion);
}

void CCommon::EditorXmlSaveRibbonSet(QDomDocument& doc)
{
    EditorXmlData& data = g_editorXmlData;
    // Without a category tree neither tree is written.
    if (data.m_domRibbonUI.isNull())
        return;

    QDomElement category = FirstElement(doc, QStringLiteral("RibbonSetRibbonCategory"));
    // appendChild moves the node instead of copying it. The model's handle then refers to the node
    // inside doc, so a change through either shows in both, and a later save moves the tree on
    // into its own document.
    if (!category.isNull())
        category.appendChild(data.m_domRibbonUI);
    QDomElement tabElements = FirstElement(doc, QStringLiteral("RibbonSetTabElements"));
    if (!tabElements.isNull() && !data.m_domQuickAccessBar.isNull())
        tabElements.appendChild(data.m_domQuickAccessBar);
}

// Saves to a QString first and encodes last, because the dropping of characters works on UTF-16
// units.
QByteArray CCommon::EditorXmlSerialize(const QDomDocument& doc)
{
    QString qsText;
    QTextStream stream(&qsText);
    // With EncodingFromTextStream the declaration names the stream's codec.
    stream.setCodec("UTF-8");
    // The stream writes into a string, so its codec affects only the declaration. The bytes come
    // from toUtf8 below, and the two must name the same encoding.
    doc.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();

    // Working on the finished text covers attributes, text nodes and the ribbon trees in one pass.
    const int nDropped = DropNonXmlCharacters(&qsText);
    if (nDropped > 0)
        qCWarning(lcSettings) << "EditorXmlSerialize: dropped" << nDropped << "characters that XML cannot carry";
    return qsText.toUtf8();
}

bool CCommon::EditorXmlWriteFile(const QDomDocument& doc, const QString& qsPath)
{
    QString qsError;
    // Only WriteResult::Written counts as success; any other result is logged with its reason and
    // returns false.
    if (WriteFileAtomically(qsPath, EditorXmlSerialize(doc), &qsError) == WriteResult::Written)
        return true;
    qCWarning(lcSettings).noquote() << "EditorXmlWriteFile:" << qsError;
    return false;
}

// A null element saves as no text, so for an empty envelope the log line holds just the label.
void CCommon::printDomElement(const QString& qsLabel, const QDomElement& element)
{
    QString qsText;
    QTextStream stream(&qsText);
    element.save(stream, 4);
    stream.flush();
    qCDebug(lcSettings).noquote().nospace() << qsLabel << " element:" << qsText;
}

// Works in two stages: the checks, each of which can return false, and then the copying into
// *pData, which cannot fail. Entries, lists and envelopes that the file does not have leave their
// fields at the earlier values, so reading merges into the model instead of resetting it.
bool CCommon::ParseXml(const QString& qsPath, EditorXmlData* pData)
{
    if (!pData) {
        qCDebug(lcSettings) << "ParseXml: pData is null.";
        return false;
    }

    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSettings).noquote() << "ParseXml: Failed to open file:" << qsPath;
        return false;
    }
    // The whole file is checked and parsed before any field is written, so a file
    // that fails leaves the model as it was.
    QDomDocument doc;
    const bool bParsed = ReadXmlDocument(&file, &doc);
    // Closed before the result is tested, so both outcomes release the file.
    file.close();
    if (!bParsed) {
        qCDebug(lcSettings) << "ParseXml: Failed to parse XML content.";
        return false;
    }

    const QDomElement root = doc.documentElement();
    if (root.isNull()) {
        qCDebug(lcSettings) << "ParseXml: Root element is null.";
        return false;
    }

    // Names are compared case-sensitively here, unlike on writing.
    const QDomElement preferences = FirstElement(root, QStringLiteral("Preferences"));
    // Without a Preferences element the first child is null and the loop ends at once.
    for (QDomElement preference = preferences.firstChildElement(); !preference.isNull();
         preference = preference.nextSiblingElement()) {
        const QString qsName = preference.attribute(QStringLiteral("Text"));
        if (qsName == QLatin1String("StartPage")) {
            // A missing attribute reads as empty text and therefore as false, like "0".
            pData->m_bShowStartPage = preference.attribute(QStringLiteral("Mode")) == QLatin1String("1");
        } else if (qsName == QLatin1String("HideMyApps")) {
            pData->m_bHideMyApps = preference.attribute(QStringLiteral("Mode")) == QLatin1String("1");
        } else if (qsName == QLatin1String("Advertise")) {
            pData->m_bRemoveAdvertise = preference.attribute(QStringLiteral("Disable")) == QLatin1String("1");
        } else if (qsName == QLatin1String("bMIPCheckPolicyOnDocSave")) {
            bool bOk = false;
            // Empty or non-numeric text fails to convert. "2" gives a policy of 2, while "" gives
            // no policy and -1.
            const int nPolicy = preference.attribute(QStringLiteral("Mode")).toInt(&bOk, 10);
            pData->m_bHasMIPCheckPolicy = bOk;
            pData->m_nMIPCheckPolicyOnDocSave = bOk ? nPolicy : -1;
        } else if (qsName == QLatin1String("DefaultLaunchAttachmentPerms")) {
            const QString qsPerms = preference.attribute(QStringLiteral("DisableOpenSaveFileAttach"));
            // The raw text is kept because other values, such as "Enabled", leave the mode
            // unchanged; EncodeAttachmentPerms falls back on this text while the mode is 0.
            pData->m_qsDisableOpenSaveFileAttach = qsPerms;
            // The reverse of EncodeAttachmentPerms: "1" gives mode 2, which is saved as 2 - 1, "1"
            // again.
            if (qsPerms == QLatin1String("0"))
                pData->m_nFileAttachmentsMode = 1;
            else if (qsPerms == QLatin1String("1"))
                pData->m_nFileAttachmentsMode = 2;
            else if (qsPerms.isEmpty())
                pData->m_nFileAttachmentsMode = 0;
            pData->m_qsBuiltInPermList = preference.attribute(QStringLiteral("BuiltInPermList"));
            pData->m_bDisableAllActions = preference.attribute(QStringLiteral("Mode")) == QLatin1String("1");
        } else if (qsName == QLatin1String("iManage10loginMethod")) {
            pData->m_bIManageUseOAuth2 = preference.attribute(QStringLiteral("UseOAuth2")) == QLatin1String("1");
        } else if (qsName == QLatin1String("LoginDomain")) {
            pData->m_qsLoginDomainMode = preference.attribute(QStringLiteral("String"));
        } else if (qsName == QLatin1String("LoginDomainList")) {
            pData->m_qsLoginDomainList = preference.attribute(QStringLiteral("String"));
        }
    }

    const QDomElement plugins = FirstElement(root, QStringLiteral("Plugins"));
    if (!plugins.isNull()) {
        QStringList unloadPlugins;
        for (QDomElement plugin = plugins.firstChildElement(); !plugin.isNull(); plugin = plugin.nextSiblingElement())
            unloadPlugins << plugin.attribute(QStringLiteral("UnloadPluginArray"));
        // The lists of all children are joined into one: "a" and "b" give "a;b". A child without
        // the attribute adds an empty entry, and a Plugins element without children clears the
        // list.
        pData->m_qsUnloadPluginArray = unloadPlugins.join(QLatin1Char(';'));
    }

    const QDomElement installationOptions = FirstElement(root, QStringLiteral("Installation_Options"));
    // Options with another Text are passed over; if SetAsDefaultViewer is not among them, the
    // field keeps its value.
    for (QDomElement option = installationOptions.firstChildElement(); !option.isNull();
         option = option.nextSiblingElement()) {
        if (option.attribute(QStringLiteral("Text")) == QLatin1String("SetAsDefaultViewer"))
            pData->m_bSetAsDefaultViewer = option.attribute(QStringLiteral("Disable")) == QLatin1String("0");
    }

    // An envelope that is present replaces the tree, even by a null element.
    const QDomElement category = FirstElement(root, QStringLiteral("RibbonSetRibbonCategory"));
    if (!category.isNull()) {
        // RibbonUI must be a direct child of the envelope. At a deeper level it is not found, and
        // the tree becomes null.
        pData->m_domRibbonUI = category.firstChildElement(QStringLiteral("RibbonUI"));
        printDomElement(QStringLiteral("CCommon::ParseXml ribbon category"), pData->m_domRibbonUI);
    }
    const QDomElement tabElements = FirstElement(root, QStringLiteral("RibbonSetTabElements"));
    // Read independently of the category, so a file with this envelope alone replaces just the
    // quick access tree.
    if (!tabElements.isNull()) {
        pData->m_domQuickAccessBar = tabElements.firstChildElement(QStringLiteral("QuickAccessBar"));
        printDomElement(QStringLiteral("CCommon::ParseXml element"), pData->m_domQuickAccessBar);
    }
    // Means that the file was parsed, not that it held a known setting.
    return true;
}
