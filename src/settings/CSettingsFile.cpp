// The settings file ProfStore.xml: building it from the settings model, serializing
// and writing it, and reading it back.

#include "settings/CSettingsFile.h"

#include "platform/CInputFile.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"
#include "settings/SafeXml.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kFormatVersion = QStringLiteral("2025.3.0");
const QString kTextAttribute = QStringLiteral("Text");

QString Flag(bool bValue)
{
    return bValue ? QStringLiteral("1") : QStringLiteral("0");
}

QDomElement FirstElement(const QDomDocument& doc, const QString& qsTagName)
{
    return doc.elementsByTagName(qsTagName).item(0).toElement();
}

QDomElement FirstElement(const QDomElement& element, const QString& qsTagName)
{
    return element.elementsByTagName(qsTagName).item(0).toElement();
}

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
    const QDomElement root = FirstElement(doc, Edition(Edition::Editor).SettingsRoot());
    if (root.isNull() || !root.hasAttributes())
        return;
    QDomNamedNodeMap attributes = root.attributes();
    SetExistingAttribute(attributes, QStringLiteral("version"), qsVersion);
}

// Choice 1 "Enabled" gives "0", choice 2 "Disabled" gives "1"; without a choice the
// text form of an imported file decides, and anything else means the default.
QString EncodeAttachmentPerms(const EditorXmlData& data)
{
    if (data.m_nFileAttachmentsMode >= 1)
        return QString::number(data.m_nFileAttachmentsMode - 1);
    if (data.m_qsDisableOpenSaveFileAttach == QLatin1String("Enabled"))
        return QStringLiteral("0");
    if (data.m_qsDisableOpenSaveFileAttach == QLatin1String("Disabled"))
        return QStringLiteral("1");
    return QString();
}

bool IsXmlCharacter(char32_t ucs4)
{
    return ucs4 == 0x9 || ucs4 == 0xA || ucs4 == 0xD || (ucs4 >= 0x20 && ucs4 <= 0xD7FF) ||
           (ucs4 >= 0xE000 && ucs4 <= 0xFFFD) || (ucs4 >= 0x10000 && ucs4 <= 0x10FFFF);
}

// A control character or lone surrogate in the file, raw or as a character reference,
// makes a file that no XML reader accepts, the tool's own import included. They can only
// come from values (names are fixed), and XML has no way to carry them, so they are dropped.
int DropNonXmlCharacters(QString* pqsText)
{
    QString& qsText = *pqsText;
    int nOut = 0;
    int nDropped = 0;
    for (int i = 0; i < qsText.size(); ++i) {
        const QChar c = qsText.at(i);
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

// Writes the children of node, attributes in a fixed order (Text first, then by name):
// QDom keeps an element's attributes in a hash whose order changes from process to
// process, and the same settings must give the same bytes on every run. Characters XML
// cannot carry are dropped from the values and counted in *pnDropped. The depth is
// bounded by the readers the trees come from.
void WriteChildren(QXmlStreamWriter& xml, const QDomNode& node, int* pnDropped)
{
    const auto clean = [pnDropped](QString qsValue) {
        *pnDropped += DropNonXmlCharacters(&qsValue);
        return qsValue;
    };
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            const QDomElement element = child.toElement();
            if (element.hasChildNodes())
                xml.writeStartElement(element.tagName());
            else
                xml.writeEmptyElement(element.tagName());
            const QDomNamedNodeMap attributes = element.attributes();
            QStringList qslNames;
            for (int i = 0; i < attributes.size(); ++i)
                qslNames << attributes.item(i).nodeName();
            std::sort(qslNames.begin(), qslNames.end(), [](const QString& a, const QString& b) {
                if ((a == kTextAttribute) != (b == kTextAttribute))
                    return a == kTextAttribute;
                return a < b;
            });
            for (const QString& qsName : qslNames)
                xml.writeAttribute(qsName, clean(element.attribute(qsName)));
            if (element.hasChildNodes()) {
                WriteChildren(xml, element, pnDropped);
                xml.writeEndElement();
            }
        } else if (child.isCDATASection()) {
            xml.writeCDATA(clean(child.nodeValue()));
        } else if (child.isText()) {
            xml.writeCharacters(clean(child.nodeValue()));
        } else if (child.isComment()) {
            xml.writeComment(clean(child.nodeValue()));
        } else if (child.isProcessingInstruction() &&
                   child.nodeName().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
            xml.writeProcessingInstruction(child.nodeName(), clean(child.nodeValue()));
        }
    }
}

// The settings file's text for one value of the model.
QString AttributeValue(const PreferenceKey& key, const EditorXmlData& data)
{
    switch (key.kind) {
    case PreferenceKey::Kind::Flag:
        return Flag(data.*key.pbFlag);
    case PreferenceKey::Kind::Text:
    case PreferenceKey::Kind::ListMode:
        return data.*key.pqsText;
    case PreferenceKey::Kind::AipPolicy:
        return QString::number(data.m_nMIPCheckPolicyOnDocSave);
    case PreferenceKey::Kind::AttachmentPerms:
        return EncodeAttachmentPerms(data);
    }
    return QString();
}

// Stores one attribute of a settings file into the model.
void ReadAttribute(const PreferenceKey& key, const QString& qsValue, EditorXmlData* pData)
{
    switch (key.kind) {
    case PreferenceKey::Kind::Flag:
        pData->*key.pbFlag = qsValue == QLatin1String("1");
        break;
    case PreferenceKey::Kind::Text:
    case PreferenceKey::Kind::ListMode:
        pData->*key.pqsText = qsValue;
        break;
    case PreferenceKey::Kind::AipPolicy: {
        bool bOk = false;
        const int nPolicy = qsValue.toInt(&bOk, 10);
        pData->m_bHasMIPCheckPolicy = bOk;
        pData->m_nMIPCheckPolicyOnDocSave = bOk ? nPolicy : -1;
        break;
    }
    case PreferenceKey::Kind::AttachmentPerms:
        pData->m_qsDisableOpenSaveFileAttach = qsValue;
        if (qsValue == QLatin1String("0"))
            pData->m_nFileAttachmentsMode = 1;
        else if (qsValue == QLatin1String("1"))
            pData->m_nFileAttachmentsMode = 2;
        else if (qsValue.isEmpty())
            pData->m_nFileAttachmentsMode = 0;
        break;
    }
}

} // namespace

void CreateItem(QString qsTag, QStringList& items, QDomDocument& doc, QDomElement& parent)
{
    qCDebug(lcSettings).noquote() << qsTag;
    QDomElement element = AppendElement(doc, parent, qsTag);
    for (const QString& qsItem : items) {
        // The attribute's name; its value is a setting.
        qCDebug(lcSettings).noquote() << qsItem.section(QLatin1Char(':'), 0, 0);
        // An empty value is kept; an empty name is skipped, since QDom would write it
        // as an attribute without a name and so make the whole file unreadable.
        const QStringList parts = qsItem.split(QLatin1Char(':'));
        if (parts.size() == 2 && !parts.at(0).isEmpty())
            element.setAttribute(parts.at(0), parts.at(1));
    }
}

QString CSettingsFile::FormatVersion()
{
    return kFormatVersion;
}

void CSettingsFile::CreateEmptyXml(QDomDocument& doc, const EditorXmlData& data, Edition edition)
{
    QDomElement root = doc.createElement(edition.SettingsRoot());
    root.setAttribute(QStringLiteral("version"), QString());
    root.setAttribute(QStringLiteral("Edition"), edition.SettingsEditionAttribute());
    root.setAttribute(QStringLiteral("XMLversion"), kFormatVersion);
    doc.appendChild(root);

    QDomElement profstore = AppendElement(doc, root, QStringLiteral("Profstore"));
    QDomElement preferences = AppendElement(doc, profstore, QStringLiteral("Preferences"));

    // Values with a preset are completed by SavePreferences; the others are final here.
    for (const QString& qsName : PreferenceNames()) {
        QDomElement preference = AppendElement(doc, preferences, QStringLiteral("Preference"));
        preference.setAttribute(kTextAttribute, qsName);
        for (const PreferenceKey& key : PreferenceKeys()) {
            if (key.qsText != qsName)
                continue;
            preference.setAttribute(key.qsAttribute,
                                    key.pszPreset ? QString::fromLatin1(key.pszPreset) : AttributeValue(key, data));
        }
    }

    QDomElement plugins = AppendElement(doc, profstore, QStringLiteral("Plugins"));
    QDomElement plugin = AppendElement(doc, plugins, QStringLiteral("Plugin"));
    plugin.setAttribute(kTextAttribute, QStringLiteral("Plugin"));
    plugin.setAttribute(QStringLiteral("UnloadPluginArray"), QString());

    QDomElement installationOptions = AppendElement(doc, profstore, QStringLiteral("Installation_Options"));
    QStringList items = {data.m_bSetAsDefaultViewer ? QStringLiteral("Disable:0") : QStringLiteral("Disable:1"),
                         QStringLiteral("Text:SetAsDefaultViewer")};
    CreateItem(QStringLiteral("Installation_Option"), items, doc, installationOptions);

    AppendElement(doc, profstore, QStringLiteral("RibbonSetRibbonCategory"));
    AppendElement(doc, profstore, QStringLiteral("RibbonSetTabElements"));
}

void CSettingsFile::SavePreferences(QDomDocument& doc, const EditorXmlData& data, const QString& qsVersion)
{
    const QDomElement preferences = FirstElement(doc, QStringLiteral("Preferences"));
    if (preferences.isNull() || !preferences.hasChildNodes())
        return;

    for (QDomNode child = preferences.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.hasAttributes())
            continue;
        QDomNamedNodeMap attributes = child.attributes();
        FillPreValue(attributes.namedItem(kTextAttribute).nodeValue(), attributes, data);
    }
    SetEditorVersion(doc, qsVersion);
}

void CSettingsFile::FillPreValue(const QString& qsName, QDomNamedNodeMap& attributes, const EditorXmlData& data)
{
    for (const PreferenceKey& key : PreferenceKeys()) {
        if (!key.pszPreset || qsName.compare(key.qsText, Qt::CaseInsensitive) != 0)
            continue;
        // Without a policy the label check keeps its empty preset.
        if (key.kind == PreferenceKey::Kind::AipPolicy && !data.m_bHasMIPCheckPolicy)
            continue;
        SetExistingAttribute(attributes, key.qsAttribute, AttributeValue(key, data));
    }
}

void CSettingsFile::SavePlugins(QDomDocument& doc, const EditorXmlData& data)
{
    if (data.m_qsUnloadPluginArray.isEmpty())
        return;
    QDomNamedNodeMap attributes = FirstElement(doc, QStringLiteral("Plugins")).firstChild().attributes();
    SetExistingAttribute(attributes, QStringLiteral("UnloadPluginArray"), data.m_qsUnloadPluginArray);
}

void CSettingsFile::SaveInstallation(QDomDocument& doc, const QString& qsVersion)
{
    const QDomElement installationOptions = FirstElement(doc, QStringLiteral("Installation_Options"));
    if (installationOptions.isNull() || !installationOptions.hasChildNodes())
        return;
    SetEditorVersion(doc, qsVersion);
}

void CSettingsFile::SaveRibbonSet(QDomDocument& doc, const EditorXmlData& data)
{
    // Each tree that is there is written, the Quick Access Toolbar also without a category
    // tree. Copies: the model keeps its trees for the next save.
    QDomElement category = FirstElement(doc, QStringLiteral("RibbonSetRibbonCategory"));
    if (!category.isNull() && !data.m_domRibbonUI.isNull())
        category.appendChild(doc.importNode(data.m_domRibbonUI, true));
    QDomElement tabElements = FirstElement(doc, QStringLiteral("RibbonSetTabElements"));
    if (!tabElements.isNull() && !data.m_domQuickAccessBar.isNull())
        tabElements.appendChild(doc.importNode(data.m_domQuickAccessBar, true));
}

QDomDocument CSettingsFile::Build(const EditorXmlData& data, Edition edition, const QString& qsVersion)
{
    QDomDocument doc;
    CreateEmptyXml(doc, data, edition);
    SavePreferences(doc, data, qsVersion);
    SavePlugins(doc, data);
    SaveInstallation(doc, qsVersion);
    SaveRibbonSet(doc, data);
    return doc;
}

QByteArray CSettingsFile::Serialize(const QDomDocument& doc)
{
    // The writer starts its first element on a new line, after the declaration.
    QString qsBody;
    QXmlStreamWriter xml(&qsBody);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    int nDropped = 0;
    WriteChildren(xml, doc, &nDropped);
    xml.writeEndDocument();
    QString qsText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    if (!qsBody.startsWith(QLatin1Char('\n')))
        qsText += QLatin1Char('\n');
    qsText += qsBody;

    if (nDropped > 0)
        qCWarning(lcSettings) << "EditorXmlSerialize: dropped" << nDropped << "characters that XML cannot carry";
    return qsText.toUtf8();
}

bool CSettingsFile::WriteFile(const QDomDocument& doc, const QString& qsPath)
{
    QString qsError;
    if (WriteFileAtomically(qsPath, Serialize(doc), &qsError) == WriteResult::Written)
        return true;
    qCWarning(lcSettings).noquote() << "EditorXmlWriteFile:" << qsError;
    return false;
}

void CSettingsFile::PrintDomElement(const QString& qsLabel, const QDomElement& element)
{
    if (!lcSettings().isDebugEnabled())
        return;
    // Every element below, in document order, without recursion (the trees come from outside).
    int nBelow = 0;
    QDomElement current = element.firstChildElement();
    while (!current.isNull()) {
        ++nBelow;
        if (!current.firstChildElement().isNull()) {
            current = current.firstChildElement();
            continue;
        }
        while (current != element && current.nextSiblingElement().isNull())
            current = current.parentNode().toElement();
        current = current == element ? QDomElement() : current.nextSiblingElement();
    }
    qCDebug(lcSettings).noquote().nospace()
        << qsLabel << " element:" << (element.isNull() ? QStringLiteral("(none)") : element.tagName())
        << QStringLiteral(" with %1 elements").arg(nBelow);
}

bool CSettingsFile::Read(const QString& qsPath, EditorXmlData* pData, QString* pqsReason,
                         std::optional<Edition> edition)
{
    const auto Fail = [pqsReason](const QString& qsReason) {
        if (pqsReason)
            *pqsReason = qsReason;
        return false;
    };
    if (!pData) {
        qCDebug(lcSettings) << "ParseXml: pData is null.";
        return Fail(QStringLiteral("there is no settings model to read into"));
    }

    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSettings).noquote() << "ParseXml: Failed to open file:" << qsPath;
        return Fail(QStringLiteral("it cannot be opened: %1").arg(file.errorString()));
    }
    // The whole file is checked and parsed before any field is written, so a file
    // that fails leaves the model as it was. The guard's reason names the file "it";
    // the line before names its path.
    qCDebug(lcSettings).noquote() << "ParseXml: reading" << qsPath;
    QDomDocument doc;
    QString qsError;
    const bool bEmpty = QFileInfo(file).isFile() && file.size() == 0;
    const bool bParsed = ReadXmlDocument(&file, &doc, &qsError, QStringLiteral("it"));
    file.close();
    if (!bParsed) {
        qCDebug(lcSettings) << "ParseXml: Failed to parse XML content.";
        // The parser would call an empty file a premature end of the document.
        return Fail(bEmpty ? EmptyFileReason() : qsError);
    }

    const QDomElement root = doc.documentElement();
    if (root.isNull()) {
        qCDebug(lcSettings) << "ParseXml: Root element is null.";
        return Fail(QStringLiteral("it has no root element"));
    }
    if (edition && root.tagName() != edition->SettingsRoot()) {
        qCDebug(lcSettings).noquote() << "ParseXml: the root element" << root.tagName() << "is not"
                                      << edition->SettingsRoot();
        if (root.tagName() == edition->Other().SettingsRoot())
            return Fail(QStringLiteral("it is a settings file of %1").arg(edition->Other().DisplayName()));
        return Fail(QStringLiteral("its root element is \"%1\"").arg(root.tagName()));
    }

    pData->ClearImportedLists();
    // Names are compared case-sensitively here, unlike on writing.
    const QDomElement preferences = FirstElement(root, QStringLiteral("Preferences"));
    for (QDomElement preference = preferences.firstChildElement(); !preference.isNull();
         preference = preference.nextSiblingElement()) {
        const QString qsName = preference.attribute(kTextAttribute);
        for (const PreferenceKey& key : PreferenceKeys()) {
            if (key.qsText == qsName)
                ReadAttribute(key, preference.attribute(key.qsAttribute), pData);
        }
    }

    const QDomElement plugins = FirstElement(root, QStringLiteral("Plugins"));
    if (!plugins.isNull()) {
        QStringList unloadPlugins;
        for (QDomElement plugin = plugins.firstChildElement(); !plugin.isNull(); plugin = plugin.nextSiblingElement())
            unloadPlugins << plugin.attribute(QStringLiteral("UnloadPluginArray"));
        pData->m_qsUnloadPluginArray = unloadPlugins.join(QLatin1Char(';'));
    }

    const QDomElement installationOptions = FirstElement(root, QStringLiteral("Installation_Options"));
    for (QDomElement option = installationOptions.firstChildElement(); !option.isNull();
         option = option.nextSiblingElement()) {
        // Only Disable="0" asks for the default viewer: an option without the attribute
        // is no request to change the user's default PDF application.
        if (option.attribute(kTextAttribute) == QLatin1String("SetAsDefaultViewer"))
            pData->m_bSetAsDefaultViewer = option.attribute(QStringLiteral("Disable")) == QLatin1String("0");
    }

    // An envelope that is present replaces the tree, even by a null element. The model
    // keeps copies of its own: this document ends here.
    const QDomElement category = FirstElement(root, QStringLiteral("RibbonSetRibbonCategory"));
    if (!category.isNull()) {
        pData->SetRibbonUI(category.firstChildElement(QStringLiteral("RibbonUI")));
        PrintDomElement(QStringLiteral("CCommon::ParseXml ribbon category"), pData->m_domRibbonUI);
    }
    const QDomElement tabElements = FirstElement(root, QStringLiteral("RibbonSetTabElements"));
    if (!tabElements.isNull()) {
        pData->SetQuickAccessBar(tabElements.firstChildElement(QStringLiteral("QuickAccessBar")));
        PrintDomElement(QStringLiteral("CCommon::ParseXml element"), pData->m_domQuickAccessBar);
    }
    return true;
}
