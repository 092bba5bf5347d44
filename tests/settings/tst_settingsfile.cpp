/*
 * Checks how the settings model is written to XML and read back. Write tests fill g_editorXmlData,
 * from which the CCommon writers take their values, let BuildSettings assemble a document and look
 * at its elements or at the saved file. Read tests give ParseXml a file and compare Dump texts of
 * the resulting and the expected model. Input that is too large, too deep or not allowed in XML
 * must be refused with a logged reason and leave the model unchanged. The shared model and the
 * captured messages are reset before each row, so rows do not depend on each other.
 */
#include "common/CCommon.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"
#include "settings/SafeXml.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Lets the model be the type of a test table column, which is stored in a QVariant.
Q_DECLARE_METATYPE(EditorXmlData)

namespace {

// Texts captured by CaptureMessage since the last init; several tests check the reason logged for
// a failure here.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void CaptureMessage(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    // Only the settings category is kept, so messages from Qt or other parts do not disturb the
    // counts. The category may be null, hence the first test.
    if (context.category && QLatin1String(context.category) == QLatin1String("orvex.settings"))
        g_messages << qsMessage;
    // Passed on to the handler that was installed before, so messages still reach the test output.
    g_previousHandler(type, context, qsMessage);
}

// The element as text with its attributes in name order: QDom keeps them in hash order,
// which differs between two elements with the same attributes.
QString ElementText(const QDomElement& element)
{
    QStringList qslAttributes;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // arg() with two values fills both places in one pass, so a "%2" inside a name is not
        // taken for a place to fill. Values are not escaped: the text is for comparing, not for
        // parsing.
        qslAttributes << QStringLiteral(" %1=\"%2\"").arg(attribute.name(), attribute.value());
    }
    qslAttributes.sort();
    QString qsText = QLatin1Char('<') + element.tagName() + qslAttributes.join(QString()) + QLatin1Char('>');
    // Children keep their document order, since their order matters. Comments and processing
    // instructions are left out, so two trees that differ only in those give the same text.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            qsText += ElementText(child.toElement());
        else if (child.isText())
            qsText += child.toText().data();
    }
    return qsText + QStringLiteral("</") + element.tagName() + QLatin1Char('>');
}

// Every field, one a line, so that QCOMPARE shows which one differs.
QString Dump(const EditorXmlData& data)
{
    // The tests see the model only through this text: a field added to EditorXmlData must be added
    // here too, or a wrong value in it goes unnoticed. A missing tree prints as "null", which sets
    // it apart from a tree with an empty root.
    QStringList lines;
    lines << QStringLiteral("ShowStartPage=%1").arg(data.m_bShowStartPage)
          << QStringLiteral("RemoveAdvertise=%1").arg(data.m_bRemoveAdvertise)
          << QStringLiteral("DisableOpenSaveFileAttach=%1").arg(data.m_qsDisableOpenSaveFileAttach)
          << QStringLiteral("FileAttachmentsMode=%1").arg(data.m_nFileAttachmentsMode)
          << QStringLiteral("BuiltInPermList=%1").arg(data.m_qsBuiltInPermList)
          << QStringLiteral("DisableAllActions=%1").arg(data.m_bDisableAllActions)
          << QStringLiteral("UnloadPluginArray=%1").arg(data.m_qsUnloadPluginArray)
          << QStringLiteral("HasMIPCheckPolicy=%1").arg(data.m_bHasMIPCheckPolicy)
          << QStringLiteral("MIPCheckPolicyOnDocSave=%1").arg(data.m_nMIPCheckPolicyOnDocSave)
          << QStringLiteral("HideMyApps=%1").arg(data.m_bHideMyApps)
          << QStringLiteral("RibbonUI=%1")
                 .arg(data.m_domRibbonUI.isNull() ? QStringLiteral("null") : ElementText(data.m_domRibbonUI))
          << QStringLiteral("QuickAccessBar=%1")
                 .arg(data.m_domQuickAccessBar.isNull() ? QStringLiteral("null")
                                                        : ElementText(data.m_domQuickAccessBar))
          << QStringLiteral("IManageUseOAuth2=%1").arg(data.m_bIManageUseOAuth2)
          << QStringLiteral("LoginDomainMode=%1").arg(data.m_qsLoginDomainMode)
          << QStringLiteral("LoginDomainList=%1").arg(data.m_qsLoginDomainList)
          << QStringLiteral("SetAsDefaultViewer=%1").arg(data.m_bSetAsDefaultViewer)
          << QStringLiteral("Profile=%1|%2|%3|%4|%5")
                 .arg(data.m_profileInfo.m_qsDisplayName, data.m_profileInfo.m_qsIdentifier,
                      data.m_profileInfo.m_qsUUID, data.m_profileInfo.m_qsOrganization,
                      data.m_profileInfo.m_qsDescription);
    return lines.join(QLatin1Char('\n'));
}

QDomElement MakeRibbonUI()
{
    QDomDocument doc;
    // The ampersand in Text must be escaped again when the tree is written, so tests that save
    // this tree cover that as well.
    doc.setContent(QStringLiteral("<RibbonUI><category Text=\"Home\" Hidden=\"0\">"
                                  "<panel Text=\"Tools &amp; more\" Hidden=\"1\"/></category></RibbonUI>"));
    return doc.documentElement();
}

QDomElement MakeQuickAccessBar()
{
    QDomDocument doc;
    doc.setContent(
        QStringLiteral("<QuickAccessBar><control Text=\"Save\" Name=\"ID_SAVE\" Hidden=\"0\"/></QuickAccessBar>"));
    return doc.documentElement();
}

// The model parseFile reads into: every field set, and an attachment choice that no
// file value produces, so a changed choice always shows.
EditorXmlData ParseStart()
{
    EditorXmlData data;
    FillNonDefault(data);
    // The file values "0", "1" and "" stand for the choices 1, 2 and 0, which leaves 3 as a value
    // the reader cannot have set.
    data.m_nFileAttachmentsMode = 3;
    return data;
}

// Takes its values from g_editorXmlData, not from a parameter, so a test has to fill the model
// before the call. The empty document comes first because the later steps work on its contents.
QDomDocument BuildSettings(bool bIsEditor, const QString& qsVersion)
{
    QDomDocument doc;
    CCommon::EditorXmlCreateEmptyXml(doc, bIsEditor);
    CCommon::EditorXmlSavePreferences(doc, qsVersion);
    CCommon::EditorXmlSavePlugins(doc);
    CCommon::EditorXmlSaveInstallation(doc, qsVersion);
    CCommon::EditorXmlSaveRibbonSet(doc);
    return doc;
}

// Gives the first match, comparing Text exactly. Without a match the element is null and has no
// attributes, so a caller's hasAttribute check fails.
QDomElement PreferenceNamed(const QDomDocument& doc, const QString& qsText)
{
    const QDomNodeList preferences = doc.elementsByTagName(QStringLiteral("Preference"));
    for (int i = 0; i < preferences.size(); ++i) {
        const QDomElement preference = preferences.item(i).toElement();
        if (preference.attribute(QStringLiteral("Text")) == qsText)
            return preference;
    }
    return QDomElement();
}

// Nested(2) gives <a><a></a></a>, so the argument is the depth counted with the root.
QByteArray Nested(int nDepth)
{
    return QByteArray("<a>").repeated(nDepth) + QByteArray("</a>").repeated(nDepth);
}

// The root counts as an element too: Siblings(3) holds four. The bound tests rely on this when
// they pass kXmlMaxNodes or one less.
QByteArray Siblings(int nCount)
{
    return "<r>" + QByteArray("<a/>").repeated(nCount) + "</r>";
}

// Attribute order is not part of the format (QDom writes them in hash order), so lines
// are compared with their attributes sorted; everything else stays byte for byte.
QStringList SortAttributesPerLine(const QByteArray& baXml)
{
    // The groups are indent with tag name, the run of attributes, and the closing ">" or "/>". End
    // tags and the XML declaration do not match because "/" and "?" may not follow "<", and a line
    // with text after its tag does not match either; such lines stay as they are.
    static const QRegularExpression reTag(QStringLiteral("^(\\s*<[^\\s/>?]+)((?:\\s+[^\\s=]+=\"[^\"]*\")*)(\\s*/?>)$"));
    static const QRegularExpression reAttribute(QStringLiteral("\\s+[^\\s=]+=\"[^\"]*\""));
    QStringList lines = QString::fromUtf8(baXml).split(QLatin1Char('\n'));
    for (QString& qsLine : lines) {
        const QRegularExpressionMatch tag = reTag.match(qsLine);
        if (!tag.hasMatch())
            continue;
        QStringList attributes;
        QRegularExpressionMatchIterator it = reAttribute.globalMatch(tag.captured(2));
        while (it.hasNext())
            attributes << it.next().captured(0).trimmed();
        attributes.sort();
        // Puts the line together again with one space between attributes: <a y="1" x="2"/> becomes
        // <a x="2" y="1"/>.
        qsLine = tag.captured(1) +
                 (attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes.join(QLatin1Char(' '))) +
                 tag.captured(3);
    }
    return lines;
}

// Elements in document order as [depth, tag, {attributes}], the form the python reader prints.
void Flatten(const QDomElement& element, int nDepth, QJsonArray* pOut)
{
    // A JSON object compares by key, so the order in which QDom lists the attributes does not
    // matter.
    QJsonObject attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.size(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    // An element is added before its children, the same order in which the walk function of the
    // script adds them.
    pOut->append(QJsonArray{nDepth, element.tagName(), attributes});
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        Flatten(child, nDepth + 1, pOut);
}

} // namespace

class tst_settingsfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test and before each row of a table.
    void init();

    void roundTrip_data();
    void roundTrip();
    void rootPerEdition_data();
    void rootPerEdition();
    void attachmentWriting_data();
    void attachmentWriting();
    void writingMatchesNamesIgnoringCase();
    void ribbonEnvelopes_data();
    void ribbonEnvelopes();
    void createItem();
    void parseFile_data();
    void parseFile();
    void treesOutliveTheirFile_data();
    void treesOutliveTheirFile();
    void hostileFileLeavesModelUnchanged_data();
    void hostileFileLeavesModelUnchanged();
    void guardAcceptsRealForms_data();
    void guardAcceptsRealForms();
    void writtenFileMatchesFixture();
    void writtenFileReadsWithIndependentParser();
    void nonXmlCharactersAreDropped();
    void writeFileFailsWithoutFolder();

private:
    // One folder for the whole run, removed with the test object. Tests reuse fixed file names in
    // it, so a row overwrites the file of the row before.
    QTemporaryDir m_tempDir;
};

void tst_settingsfile::initTestCase()
{
    QVERIFY(m_tempDir.isValid());
    // Turns on debug messages of the category, which createItem compares one by one.
    QLoggingCategory::setFilterRules(QStringLiteral("orvex.settings.debug=true"));
    g_previousHandler = qInstallMessageHandler(CaptureMessage);
}

void tst_settingsfile::init()
{
    // Without this, values set by one row would be written by the next, because the writers read
    // this shared model.
    g_editorXmlData = EditorXmlData();
    g_messages.clear();
}

void tst_settingsfile::roundTrip_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<EditorXmlData>("model");
    QTest::addColumn<EditorXmlData>("expected");

    // The file says nothing about the profile identity, and the attachment choice
    // comes back in its read form.
    const EditorXmlData defaults;
    EditorXmlData defaultsRead;
    // With the defaults the attachment attribute is written empty, and an empty attribute reads
    // back as an empty text with choice 0.
    defaultsRead.m_qsDisableOpenSaveFileAttach = QString();
    defaultsRead.m_nFileAttachmentsMode = 0;
    QTest::newRow("editor defaults") << true << defaults << defaultsRead;
    QTest::newRow("reader defaults") << false << defaults << defaultsRead;

    EditorXmlData full;
    FillNonDefault(full);
    EditorXmlData fullRead = full;
    // The file does not carry the identity, so a model read from it keeps the default one.
    fullRead.m_profileInfo = EditorXmlProfileInfo();
    QTest::newRow("editor every field set") << true << full << fullRead;
    full = EditorXmlData();
    // Copies of a QDomElement refer to the same node. Without filling again, the reader row would
    // use the very trees of the editor row.
    FillNonDefault(full);
    fullRead = full;
    fullRead.m_profileInfo = EditorXmlProfileInfo();
    QTest::newRow("reader every field set") << false << full << fullRead;

    EditorXmlData enabled;
    enabled.m_nFileAttachmentsMode = 1;
    enabled.m_bHasMIPCheckPolicy = true;
    // Policy 0 is a set value and must not come back as unset, which the reader shows as -1.
    enabled.m_nMIPCheckPolicyOnDocSave = 0;
    enabled.m_qsUnloadPluginArray = QStringLiteral("only.dylib;");
    enabled.m_domRibbonUI = MakeRibbonUI();
    EditorXmlData enabledRead = enabled;
    // Choice 1, Enabled, is written as "0" because the attribute says whether opening is disabled.
    // The reader keeps that raw text next to the choice.
    enabledRead.m_qsDisableOpenSaveFileAttach = QStringLiteral("0");
    QTest::newRow("attachments enabled, policy 0, one plugin, category tree only") << true << enabled << enabledRead;

    // Each tree is written when it is there, the Quick Access Toolbar also without the other.
    EditorXmlData quickOnly;
    quickOnly.m_domQuickAccessBar = MakeQuickAccessBar();
    EditorXmlData quickOnlyRead = defaultsRead;
    quickOnlyRead.m_domQuickAccessBar = MakeQuickAccessBar();
    QTest::newRow("quick access tree alone") << true << quickOnly << quickOnlyRead;
}

void tst_settingsfile::roundTrip()
{
    QFETCH(bool, bIsEditor);
    QFETCH(EditorXmlData, model);
    QFETCH(EditorXmlData, expected);

    g_editorXmlData = model;
    const QString qsPath = m_tempDir.filePath(QStringLiteral("roundtrip.xml"));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(bIsEditor, QStringLiteral("2025.1.0")), qsPath));

    // Read into a fresh model, so a field missing from the file shows its default instead of the
    // value that was written.
    EditorXmlData read;
    QVERIFY(CCommon::ParseXml(qsPath, &read));
    QCOMPARE(Dump(read), Dump(expected));
}

void tst_settingsfile::rootPerEdition_data()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("edition");

    QTest::newRow("editor") << true << "OrvexPDFEditor"
                            << "2025.1.0"
                            << "Biz";
    // The reader edition must have both attributes, but empty, even though a version is passed to
    // BuildSettings.
    QTest::newRow("reader ignores the version") << false << "OrvexPDFReader"
                                                << ""
                                                << "";
}

void tst_settingsfile::rootPerEdition()
{
    QFETCH(bool, bIsEditor);
    QFETCH(QString, rootName);
    QFETCH(QString, version);
    QFETCH(QString, edition);

    const QDomElement root = BuildSettings(bIsEditor, QStringLiteral("2025.1.0")).documentElement();
    QCOMPARE(root.tagName(), rootName);
    // Asked separately because attribute() gives an empty text for a missing attribute as well,
    // which would look like the empty version expected for the reader.
    QVERIFY(root.hasAttribute(QStringLiteral("version")));
    QCOMPARE(root.attribute(QStringLiteral("version")), version);
    QVERIFY(root.hasAttribute(QStringLiteral("Edition")));
    QCOMPARE(root.attribute(QStringLiteral("Edition")), edition);
    QCOMPARE(root.attribute(QStringLiteral("XMLversion")), QStringLiteral("2025.3.0"));
    QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("Profstore"));
}

void tst_settingsfile::attachmentWriting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    // Choices 1 and 2 decide by themselves. With -1 or 0 the text decides, and only the exact
    // words "Enabled" and "Disabled" count; anything else writes an empty value.
    QTest::newRow("no choice") << -1 << "Default"
                               << "";
    QTest::newRow("choice Default") << 0 << "Default"
                                    << "";
    QTest::newRow("choice Enabled") << 1 << "Default"
                                    << "0";
    QTest::newRow("choice Disabled") << 2 << "Default"
                                     << "1";
    // The choice Enabled gives "0" although the text says Disabled.
    QTest::newRow("choice wins over text") << 1 << "Disabled"
                                           << "0";
    QTest::newRow("text Enabled") << -1 << "Enabled"
                                  << "0";
    // Choice 0 does not override the text, so "Disabled" still writes "1".
    QTest::newRow("text Disabled") << 0 << "Disabled"
                                   << "1";
    QTest::newRow("text compared case-sensitively") << -1 << "disabled"
                                                    << "";
    // Text "1" is what the reader leaves after reading a disabled setting. Without the matching
    // choice it is not one of the two words and writes nothing.
    QTest::newRow("read text 1 is not a word") << -1 << "1"
                                               << "";
}

void tst_settingsfile::attachmentWriting()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, written);

    g_editorXmlData.m_nFileAttachmentsMode = mode;
    g_editorXmlData.m_qsDisableOpenSaveFileAttach = text;
    const QDomElement preference =
        PreferenceNamed(BuildSettings(true, QString()), QStringLiteral("DefaultLaunchAttachmentPerms"));
    // Several rows expect an empty value, so the check that the attribute exists comes first; a
    // missing one would pass the comparison.
    QVERIFY(preference.hasAttribute(QStringLiteral("DisableOpenSaveFileAttach")));
    QCOMPARE(preference.attribute(QStringLiteral("DisableOpenSaveFileAttach")), written);
}

void tst_settingsfile::writingMatchesNamesIgnoringCase()
{
    g_editorXmlData.m_bShowStartPage = false;
    QDomDocument doc;
    QDomElement preference = doc.createElement(QStringLiteral("Preference"));
    preference.setAttribute(QStringLiteral("Mode"), QStringLiteral("1"));
    // The map refers to the element's own attributes, so a change made through it shows on the
    // element.
    QDomNamedNodeMap attributes = preference.attributes();
    // Writing finds the name whatever its case, while reading does not: parseFile has a row where
    // a lower-case Text is ignored.
    CCommon::EditorXmlFillPreValue(QStringLiteral("STARTpage"), attributes);
    QCOMPARE(preference.attribute(QStringLiteral("Mode")), QStringLiteral("0"));

    // Only attributes that exist are changed.
    CCommon::EditorXmlFillPreValue(QStringLiteral("advertise"), attributes);
    QVERIFY(!preference.hasAttribute(QStringLiteral("Disable")));
}

void tst_settingsfile::ribbonEnvelopes_data()
{
    QTest::addColumn<bool>("hasCategoryTree");
    QTest::addColumn<bool>("hasQuickAccessTree");
    QTest::addColumn<QString>("categoryChild");
    // An empty name in the last two columns means that the envelope is there but has no child.
    QTest::addColumn<QString>("tabChild");

    QTest::newRow("no trees") << false << false << ""
                              << "";
    QTest::newRow("category tree only") << true << false << "RibbonUI"
                                        << "";
    QTest::newRow("both trees") << true << true << "RibbonUI"
                                << "QuickAccessBar";
    QTest::newRow("quick access tree only") << false << true << ""
                                            << "QuickAccessBar";
}

void tst_settingsfile::ribbonEnvelopes()
{
    QFETCH(bool, hasCategoryTree);
    QFETCH(bool, hasQuickAccessTree);
    QFETCH(QString, categoryChild);
    QFETCH(QString, tabChild);

    if (hasCategoryTree)
        g_editorXmlData.m_domRibbonUI = MakeRibbonUI();
    if (hasQuickAccessTree)
        g_editorXmlData.m_domQuickAccessBar = MakeQuickAccessBar();
    const QDomDocument doc = BuildSettings(true, QString());
    const QDomElement category = doc.elementsByTagName(QStringLiteral("RibbonSetRibbonCategory")).item(0).toElement();
    const QDomElement tabElements = doc.elementsByTagName(QStringLiteral("RibbonSetTabElements")).item(0).toElement();
    // Both envelopes must exist in each case, also when the model has no tree to put inside.
    QVERIFY(!category.isNull() && !tabElements.isNull());
    // childNodes counts text and comments as well, so a stray node beside the tree would fail
    // here. The tag name of a missing child is empty, which fits the rows that expect none.
    QCOMPARE(category.childNodes().size(), categoryChild.isEmpty() ? 0 : 1);
    QCOMPARE(category.firstChildElement().tagName(), categoryChild);
    QCOMPARE(tabElements.childNodes().size(), tabChild.isEmpty() ? 0 : 1);
    QCOMPARE(tabElements.firstChildElement().tagName(), tabChild);
}

void tst_settingsfile::createItem()
{
    QDomDocument doc;
    QDomElement parent = doc.createElement(QStringLiteral("Installation_Options"));
    // An item becomes an attribute only if it has a name and exactly one colon. "Disable:0" and
    // "Empty:" qualify, the latter with an empty value; the other three are dropped, which leaves
    // two attributes. Their names are still logged.
    QStringList items = {QStringLiteral("Disable:0"), QStringLiteral("Empty:"), QStringLiteral("NoColon"),
                         QStringLiteral("Two:col:ons"), QStringLiteral(":NoName")};
    CreateItem(QStringLiteral("Installation_Option"), items, doc, parent);

    const QDomElement item = parent.firstChildElement(QStringLiteral("Installation_Option"));
    QVERIFY(!item.isNull());
    QCOMPARE(item.attributes().size(), 2);
    QCOMPARE(item.attribute(QStringLiteral("Disable")), QStringLiteral("0"));
    QVERIFY(item.hasAttribute(QStringLiteral("Empty")));
    QCOMPARE(item.attribute(QStringLiteral("Empty"), QStringLiteral("absent")), QString());
    // One debug line with the tag, one with each item's name (its value is a setting).
    QCOMPARE(g_messages, (QStringList{"Installation_Option", "Disable", "Empty", "NoColon", "Two", ""}));
}

void tst_settingsfile::parseFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<EditorXmlData>("expected");

    // An unchanged field is one the file did not touch. The plugin list and the login
    // domains with their mode are replaced as a whole, so a file without them empties them.
    EditorXmlData base = ParseStart();
    base.m_qsUnloadPluginArray.clear();
    // A file without a LoginDomain row gives the mode "1", whatever the model held before.
    base.m_qsLoginDomainMode = QStringLiteral("1");
    base.m_qsLoginDomainList.clear();
    const auto Preference = [](const QByteArray& baAttributes) {
        return "<OrvexPDFEditor><Profstore><Preferences><Preference " + baAttributes +
               "/></Preferences></Profstore></OrvexPDFEditor>";
    };

    // This row also shows that the model is filled from a reader root as well as from an editor
    // root.
    QTest::newRow("root only empties the lists, changes nothing else") << QByteArray("<OrvexPDFReader/>") << base;
    QTest::newRow("lower-case Text is ignored") << Preference("Text=\"startpage\" Mode=\"1\"") << base;

    EditorXmlData expected = base;
    expected.m_bShowStartPage = true;
    QTest::newRow("StartPage") << Preference("Text=\"StartPage\" Mode=\"1\"") << expected;

    // The row has no String attribute. It reads as an empty list, which is what base already
    // expects.
    QTest::newRow("absent attribute reads as empty") << Preference("Text=\"LoginDomainList\"") << base;

    expected = base;
    expected.m_qsLoginDomainMode = QStringLiteral("0");
    expected.m_qsLoginDomainList = QStringLiteral("b.example");
    // The root is called R and there is no Profstore around the preferences: the reader is
    // expected to find the rows all the same.
    QTest::newRow("login domains replace the earlier list and mode")
        << QByteArray("<R><Preferences><Preference Text=\"LoginDomain\" String=\"0\"/>"
                      "<Preference Text=\"LoginDomainList\" String=\"b.example\"/></Preferences></R>")
        << expected;

    expected = base;
    expected.m_bHasMIPCheckPolicy = false;
    expected.m_nMIPCheckPolicyOnDocSave = -1;
    // A Mode that is there but empty clears the flag and sets -1, instead of reading as policy 0.
    QTest::newRow("empty policy is unset") << Preference("Text=\"bMIPCheckPolicyOnDocSave\" Mode=\"\"") << expected;

    const struct
    {
        const char* pszName;
        const char* pszValue;
        // The choice expected for the value: "0" gives 1, "1" gives 2 and an empty value gives 0.
        // "2" is unknown, so the 3 set by ParseStart stays.
        int nMode;
    } attachments[] = {{"attachment 0 is Enabled", "0", 1},
                       {"attachment 1 is Disabled", "1", 2},
                       {"attachment empty is Default", "", 0},
                       {"attachment 2 keeps the choice", "2", base.m_nFileAttachmentsMode}};
    for (const auto& attachment : attachments) {
        expected = base;
        // The raw text is taken over in each case, even for "2", which does not change the choice.
        expected.m_qsDisableOpenSaveFileAttach = QString::fromLatin1(attachment.pszValue);
        expected.m_nFileAttachmentsMode = attachment.nMode;
        // The row does not carry the other two settings of this preference. They are not kept but
        // reset, to an empty list and false.
        expected.m_qsBuiltInPermList = QString();
        expected.m_bDisableAllActions = false;
        QTest::newRow(attachment.pszName) << Preference(QByteArray("Text=\"DefaultLaunchAttachmentPerms\" "
                                                                   "DisableOpenSaveFileAttach=\"") +
                                                        attachment.pszValue + "\"")
                                          << expected;
    }

    expected = base;
    // The values are joined with ";" although each already ends in one: "a.dylib;" and "b.dylib;"
    // give a doubled separator, which stands for an empty entry.
    expected.m_qsUnloadPluginArray = QStringLiteral("a.dylib;;b.dylib;");
    QTest::newRow("plugin values are joined")
        << QByteArray("<R><Plugins><Plugin UnloadPluginArray=\"a.dylib;\"/><Plugin UnloadPluginArray=\"b.dylib;\"/>"
                      "</Plugins></R>")
        << expected;

    expected = base;
    expected.m_bSetAsDefaultViewer = true;
    // The option before it has another Text and Disable="1", so the reader must pick the option by
    // its Text and not take the first one.
    QTest::newRow("default viewer")
        << QByteArray("<R><Installation_Options><Installation_Option Text=\"Other\" Disable=\"1\"/>"
                      "<Installation_Option Text=\"SetAsDefaultViewer\" Disable=\"0\"/></Installation_Options></R>")
        << expected;
    // Only Disable="0" asks for the default viewer.
    QTest::newRow("default viewer without Disable is off")
        << QByteArray("<R><Installation_Options><Installation_Option Text=\"SetAsDefaultViewer\"/>"
                      "</Installation_Options></R>")
        << base;
    // Empty is treated like missing: neither is "0".
    QTest::newRow("default viewer with an empty Disable is off")
        << QByteArray("<R><Installation_Options><Installation_Option Text=\"SetAsDefaultViewer\" Disable=\"\"/>"
                      "</Installation_Options></R>")
        << base;

    expected = base;
    // An envelope that is there but holds no RibbonUI gives a null tree. A file without the
    // envelope leaves the tree alone, as the row with only a root shows.
    expected.m_domRibbonUI = QDomElement();
    QTest::newRow("category envelope without RibbonUI clears the tree")
        << QByteArray("<R><Profstore><RibbonSetRibbonCategory><Other/></RibbonSetRibbonCategory></Profstore></R>")
        << expected;

    expected = base;
    expected.m_domQuickAccessBar = QDomElement();
    QTest::newRow("empty tab envelope clears the tree")
        << QByteArray("<R><Profstore><RibbonSetTabElements/></Profstore></R>") << expected;
}

void tst_settingsfile::parseFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(EditorXmlData, expected);

    const QString qsPath = m_tempDir.filePath(QStringLiteral("parse.xml"));
    QVERIFY(WriteAll(qsPath, xml));
    // Starts from a filled model, not an empty one, so a field the reader cleared can be told from
    // one it did not touch.
    EditorXmlData data = ParseStart();
    QVERIFY(CCommon::ParseXml(qsPath, &data));
    QCOMPARE(Dump(data), Dump(expected));
}

void tst_settingsfile::treesOutliveTheirFile_data()
{
    // The rows put comments, text and other elements around the trees, so a kept tree would still
    // have neighbours if it were not taken out of its document.
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("comment and text after the trees")
        << QByteArray("<R><RibbonSetRibbonCategory><RibbonUI><category Text=\"Home\" Hidden=\"1\"/></RibbonUI>"
                      "<!-- c --></RibbonSetRibbonCategory><RibbonSetTabElements><QuickAccessBar/>text"
                      "</RibbonSetTabElements></R>");
    // RibbonUI stands here twice, and QuickAccessBar has an element on either side.
    QTest::newRow("elements before and after the trees")
        << QByteArray("<R><RibbonSetRibbonCategory><!-- before --><RibbonUI/><RibbonUI/></RibbonSetRibbonCategory>"
                      "<RibbonSetTabElements><Extra/><QuickAccessBar><control Text=\"Save\" Hidden=\"1\"/>"
                      "</QuickAccessBar><Extra/></RibbonSetTabElements></R>");
}

// The trees the model keeps belong to it, not to the document of the file they came
// from: nothing beside them in the file is reached after the reader has returned.
void tst_settingsfile::treesOutliveTheirFile()
{
    QFETCH(QByteArray, xml);
    const QString qsPath = m_tempDir.filePath(QStringLiteral("trees.xml"));
    QVERIFY(WriteAll(qsPath, xml));
    EditorXmlData data;
    QVERIFY(CCommon::ParseXml(qsPath, &data));
    for (const QDomElement& tree : {data.m_domRibbonUI, data.m_domQuickAccessBar}) {
        QVERIFY(!tree.isNull());
        // A parent or sibling would lead back into the document of the file. The tree must stand
        // alone but still belong to a document.
        QVERIFY(tree.parentNode().isNull());
        QVERIFY(tree.previousSibling().isNull());
        QVERIFY(tree.nextSibling().isNull());
        QVERIFY(!tree.ownerDocument().isNull());
    }

    g_editorXmlData = data;
    const QString qsFirst = m_tempDir.filePath(QStringLiteral("first.xml"));
    const QString qsSecond = m_tempDir.filePath(QStringLiteral("second.xml"));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(true, QString()), qsFirst));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(true, QString()), qsSecond));
    // Both files come from the same model, so a difference would mean that the first write changed
    // it.
    QCOMPARE(ReadAll(qsSecond), ReadAll(qsFirst));
    // Read back and written again, the file is the same.
    QVERIFY(CCommon::ParseXml(qsFirst, &g_editorXmlData));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(true, QString()), qsSecond));
    QCOMPARE(ReadAll(qsSecond), ReadAll(qsFirst));
    // Two files without trees would also be equal; this makes sure that the comparison covered
    // one.
    QVERIFY(ReadAll(qsFirst).contains("RibbonUI"));
}

void tst_settingsfile::hostileFileLeavesModelUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<qint64>("sparseSize");
    QTest::addColumn<QString>("reason");

    // A real settings file, cut in half further down to give realistic truncated input. An empty
    // read would mean the fixture was not found.
    const QByteArray baSettings = ReadAll(QFINDTESTDATA("../fixtures/settings/ProfStore_editor.xml"));
    QVERIFY(!baSettings.isEmpty());
    const QString qsNotXml = QStringLiteral("is not well-formed XML");

    QTest::newRow("missing") << QByteArray() << false << qint64(0) << "ParseXml: Failed to open file:";
    // One byte over the bound: 64 * 1024 * 1024 is 67108864. The content stays empty, and the test
    // grows the file to this size.
    QTest::newRow("larger than 64 MiB") << QByteArray() << true << kXmlMaxFileSize + 1
                                        << "is larger than 67108864 bytes";
    QTest::newRow("empty") << QByteArray() << true << qint64(0) << qsNotXml;
    QTest::newRow("not XML") << QByteArray("StartPage=1\n") << true << qint64(0) << qsNotXml;
    QTest::newRow("truncated") << baSettings.left(baSettings.size() / 2) << true << qint64(0) << qsNotXml;
    // A declaration and a comment are allowed before the root, but they do not make a document
    // without one.
    QTest::newRow("no root element") << QByteArray("<?xml version=\"1.0\"?><!-- nothing -->") << true << qint64(0)
                                     << qsNotXml;
    QTest::newRow("nested 50,000 deep") << Nested(50000) << true << qint64(0) << "nested deeper than 256 levels";
    // The pair to "nested at the bound" in guardAcceptsRealForms: 256 levels pass and 257 are
    // refused.
    QTest::newRow("nested one past the bound")
        << Nested(kXmlMaxDepth + 1) << true << qint64(0) << "nested deeper than 256 levels";
    // With the root this makes 250001 elements.
    QTest::newRow("one node past the bound") << Siblings(kXmlMaxNodes) << true << qint64(0) << "more than 250000 nodes";
    // Attributes count towards the node bound, so a single tag can exceed it. The names a0, a1 and
    // so on differ, so the tag is not refused for a repeated attribute.
    QByteArray baAttributes = "<r";
    for (int i = 0; i < kXmlMaxNodes; ++i)
        baAttributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("too many attributes in one tag")
        << baAttributes + "/>" << true << qint64(0) << "more than 250000 nodes";
    QByteArray baLaughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    // Each entity refers ten times to the one before, so lol9 would grow to 10^9 copies of "lol".
    // The reason expected below names the internal subset, so the declarations are refused and
    // nothing has to be expanded.
    for (int i = 1; i < 10; ++i)
        baLaughs += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
                    QByteArray("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    QTest::newRow("billion laughs") << baLaughs + "]>\n<lolz>&lol9;</lolz>\n"
                                    << true << qint64(0) << "DTD with an internal subset";
    // A declared encoding that is not known is an error; the bytes are not read as UTF-8 instead.
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>") << true
                                      << qint64(0) << "unknown encoding \"x-no-such\"";
    // No DTD declares entities, so only the five predefined ones exist.
    QTest::newRow("undeclared entity in an attribute")
        << QByteArray("<R><Installation_Options><Installation_Option Text=\"&nope;\" Disable=\"0\"/>"
                      "</Installation_Options></R>")
        << true << qint64(0) << "refers to the undeclared entity &nope;";
    QTest::newRow("undeclared entity in text") << QByteArray("<R><Profstore>&nbsp;</Profstore></R>") << true
                                               << qint64(0) << "refers to the undeclared entity &nbsp;";
    QTest::newRow("entity that only HTML knows, in a value")
        << QByteArray("<R a='x &eacute; y'/>") << true << qint64(0) << "refers to the undeclared entity &eacute;";
    QTest::newRow("reference to the character U+0000") << QByteArray("<R a=\"&#0;\"/>") << true << qint64(0)
                                                       << "refers to the character &#0;, which XML does not allow";
    QTest::newRow("reference to a lone surrogate") << QByteArray("<R>&#xD800;</R>") << true << qint64(0)
                                                   << "refers to the character &#xD800;, which XML does not allow";
    // A repeated attribute would decide which preference a row is; a raw NUL would vanish.
    QTest::newRow("attribute given twice")
        << QByteArray("<R><Preferences><Preference Text=\"StartPage\" Text=\"x\" Mode=\"1\"/></Preferences></R>")
        << true << qint64(0) << "(line 1, column 46): the attribute \"Text\" is given twice";
    // The position is that of the second name: five spaces come before it, so it is in column 6.
    // Other quotes and the spaces around "=" make no difference.
    QTest::newRow("attribute given twice, on a later line")
        << QByteArray("<R>\n  <P a='1' b=\"2\"\n     a = \"3\"/>\n</R>") << true << qint64(0)
        << "(line 3, column 6): the attribute \"a\" is given twice";
    // The length is given because a QByteArray made from a plain literal ends at the first NUL.
    // The text has 29 bytes, with the NUL as the 18th.
    QTest::newRow("raw NUL byte in a value")
        << QByteArray("<R><P Text=\"Start\0Page\"/></R>", 29) << true << qint64(0)
        << "(line 1, column 18): it holds the character U+0000, which XML does not allow";
    // Lines are counted from 1 and the column starts again on each: "<T>ab" fills five columns, so
    // the NUL is in the sixth.
    QTest::newRow("raw NUL byte in text, on a later line")
        << QByteArray("<R>\n<T>ab\0</T></R>", 18) << true << qint64(0)
        << "(line 2, column 6): it holds the character U+0000, which XML does not allow";
    QTest::newRow("raw control character")
        << QByteArray("<R a=\"\x01\"/>") << true << qint64(0)
        << "(line 1, column 7): it holds the character U+0001, which XML does not allow";
}

void tst_settingsfile::hostileFileLeavesModelUnchanged()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, reason);

    const QString qsPath = m_tempDir.filePath(QStringLiteral("hostile.xml"));
    // Removes the file of the row before, so that the row "missing" really finds none.
    QFile::remove(qsPath);
    if (exists) {
        QFile file(qsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
        if (sparseSize > 0)
            QVERIFY(file.resize(sparseSize)); // a hole, so no disk space is used
    }

    EditorXmlData data;
    FillNonDefault(data);
    // The text is taken before the call and compared after it, so a reader that filled some fields
    // before failing would be caught.
    const QString qsBefore = Dump(data);
    QVERIFY(!CCommon::ParseXml(qsPath, &data));
    QCOMPARE(Dump(data), qsBefore);
    // The reason must be logged exactly once: neither lost nor repeated by another layer. On
    // failure the messages captured so far are printed.
    QVERIFY2(g_messages.filter(reason).size() == 1, qPrintable(g_messages.join(QLatin1Char('\n'))));
    if (exists)
        QVERIFY(g_messages.contains(QStringLiteral("ParseXml: Failed to parse XML content.")));

    // The same bytes held in memory are refused the same way and leave the document as it was.
    if (exists && sparseSize == 0) {
        // The document starts with a root of its own, so one that was emptied or partly filled by
        // the refused bytes would show in the last check.
        QDomDocument doc;
        doc.setContent(QStringLiteral("<keep/>"));
        QString qsError;
        QVERIFY(!LoadXmlDocumentFromBytes(content, &doc, &qsError));
        QVERIFY2(qsError.contains(reason), qPrintable(qsError));
        QCOMPARE(doc.documentElement().tagName(), QStringLiteral("keep"));
    }
}

void tst_settingsfile::guardAcceptsRealForms_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("attribute");

    // Rows at the exact bounds must still load, so together with the refused rows they pin each
    // bound to one value.
    QTest::newRow("nested at the bound") << Nested(kXmlMaxDepth) << "a"
                                         << "";
    // One less than the bound, because the root is counted too: 249999 children and the root make
    // 250000.
    QTest::newRow("nodes at the bound") << Siblings(kXmlMaxNodes - 1) << "r"
                                        << "";
    // A DOCTYPE that only points to an external DTD is accepted. Only one with declarations of its
    // own, in square brackets, is refused.
    QTest::newRow("external DOCTYPE of a property list")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict/></plist>")
        << "plist"
        << "1.0";
    // The tags inside the comment and the CDATA section are not closed. Counting them as elements
    // would upset the depth or make the file look malformed.
    QTest::newRow("markup characters inside values, comments and CDATA")
        << QByteArray("<r a=\"/&gt; = ' [\"><!-- <b><c x=\"1\"> --><![CDATA[<d><d a='1'>]]><?pi <e>?></r>") << "r"
        << "/> = ' [";
    // The five predefined names, decimal and hexadecimal numbers, and a character outside the
    // first 65536 that takes two UTF-16 units.
    QTest::newRow("predefined entities and character references")
        << QByteArray("<r a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#9;\"/>") << "r"
        << QStringLiteral("&<>\"'A\U0001F600\t");
    // An unknown name is an error only where a reference is read. In these three places "&nope;"
    // is plain text.
    QTest::newRow("entity names in comments, CDATA and processing instructions")
        << QByteArray("<r a=\"x\"><!-- &nope; --><![CDATA[&nope;]]><?pi &nope;?></r>") << "r"
        << "x";
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF<r a=\"\xC3\xA9\"/>") << "r" << QStringLiteral("\u00E9");
    QByteArray baUtf16("\xFF\xFE");
    const QString qsUtf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00E9\"/>");
    // The mark FF FE announces little-endian text, while utf16() gives the units in the byte order
    // of the machine, so the two agree on a little-endian one. The size is doubled because a unit
    // has two bytes.
    baUtf16.append(reinterpret_cast<const char*>(qsUtf16.utf16()), qsUtf16.size() * 2);
    QTest::newRow("UTF-16 with byte-order mark") << baUtf16 << "r" << QStringLiteral("\u00E9");
    // The single byte E9 is not valid UTF-8, so the row passes only if the declared encoding is
    // used.
    QTest::newRow("declared Latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"/>")
                                      << "r" << QStringLiteral("\u00E9");
    // Repeated names are looked for within one tag and with regard to case: "a" may return on the
    // next element and stand beside "A".
    QTest::newRow("one attribute name on several elements, names differing in case")
        << QByteArray("<r a=\"x\"><s a=\"1\"/><s a=\"2\" A=\"3\"/></r>") << "r"
        << "x";
    QTest::newRow("tab, line feed and carriage return") << QByteArray("<r a=\"&#9;\">\t\r\n</r>") << "r"
                                                        << "\t";
}

void tst_settingsfile::guardAcceptsRealForms()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, rootName);
    QFETCH(QString, attribute);

    const QString qsPath = m_tempDir.filePath(QStringLiteral("accepted.xml"));
    QVERIFY(WriteAll(qsPath, xml));
    QDomDocument doc;
    QString qsError;
    QVERIFY2(LoadXmlDocument(qsPath, &doc, &qsError), qPrintable(qsError));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), rootName);
    // The roots in the table have at most one attribute, so QDom's order does not matter. For a
    // root without any, item(0) is a null node with an empty value.
    QCOMPARE(root.attributes().item(0).nodeValue(), attribute);
}

void tst_settingsfile::writtenFileMatchesFixture()
{
    // These values are the ones the fixture was written with; a change to them or to the written
    // format needs the fixture changed as well.
    g_editorXmlData.m_bRemoveAdvertise = true;
    g_editorXmlData.m_nFileAttachmentsMode = 2;
    g_editorXmlData.m_qsUnloadPluginArray = QStringLiteral("a.dylib;");
    // The "&" has to appear escaped in the file, and the fixture shows the exact form.
    g_editorXmlData.m_qsLoginDomainList = QStringLiteral("example.com;a&b.example");
    g_editorXmlData.m_domRibbonUI = MakeRibbonUI();
    g_editorXmlData.m_domQuickAccessBar = MakeQuickAccessBar();

    const QString qsPath = m_tempDir.filePath(QStringLiteral("fixture.xml"));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(true, QStringLiteral("2025.1.0")), qsPath));
    const QByteArray baFixture = ReadAll(QFINDTESTDATA("../fixtures/settings/ProfStore_editor.xml"));
    QVERIFY(!baFixture.isEmpty());
    // Only the order of attributes is evened out. Indent, line breaks, escaping and the order of
    // elements must match the fixture.
    QCOMPARE(SortAttributesPerLine(ReadAll(qsPath)), SortAttributesPerLine(baFixture));
}

void tst_settingsfile::writtenFileReadsWithIndependentParser()
{
    const QString qsPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (qsPython.isEmpty())
        QSKIP("python3 is not installed");

    FillNonDefault(g_editorXmlData);
    // Characters that are easily lost: one beyond ASCII, one that needs two UTF-16 units, and a
    // tab and a line feed. A parser turns the last two into spaces if they stand raw in an
    // attribute, so the writer has to write them as references.
    g_editorXmlData.m_qsLoginDomainList = QStringLiteral("\u00FCber.example;\U0001F600.example\ttab\nline");
    const QDomDocument doc = BuildSettings(true, QStringLiteral("2025.1.0"));
    const QString qsPath = m_tempDir.filePath(QStringLiteral("python.xml"));
    QVERIFY(CCommon::EditorXmlWriteFile(doc, qsPath));

    // Prints each element as depth, tag and attributes, parents first. Text between tags is not
    // printed, and Flatten leaves it out too.
    const QString qsScript = QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                                            "out = []\n"
                                            "def walk(e, d):\n"
                                            "    out.append([d, e.tag, e.attrib])\n"
                                            "    for c in e: walk(c, d + 1)\n"
                                            "walk(ET.parse(sys.argv[1]).getroot(), 0)\n"
                                            "print(json.dumps(out))\n");
    QProcess python;
    python.start(qsPython, {QStringLiteral("-c"), qsScript, qsPath});
    QVERIFY(python.waitForFinished());
    // If the script fails, its error output becomes the failure message, which shows what the
    // other parser objected to.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             python.readAllStandardError().constData());

    QJsonArray expected;
    // The expected list comes from the document in memory, not from the file, so an error made
    // while saving cannot appear on both sides.
    Flatten(doc.documentElement(), 0, &expected);
    QCOMPARE(QJsonDocument::fromJson(python.readAllStandardOutput()).array(), expected);
}

void tst_settingsfile::nonXmlCharactersAreDropped()
{
    g_editorXmlData.m_qsLoginDomainList = QStringLiteral("a\x01") + QChar(0xD800) + QStringLiteral("b\u00E9");
    const QString qsPath = m_tempDir.filePath(QStringLiteral("control.xml"));
    QVERIFY(CCommon::EditorXmlWriteFile(BuildSettings(true, QString()), qsPath));
    // The loss is logged with its count, two here, and saving still succeeds with the rest of the
    // text.
    QVERIFY(!g_messages.filter(QStringLiteral("dropped 2 characters")).isEmpty());

    EditorXmlData read;
    QVERIFY(CCommon::ParseXml(qsPath, &read));
    QCOMPARE(read.m_qsLoginDomainList, QStringLiteral("ab\u00E9"));
}

void tst_settingsfile::writeFileFailsWithoutFolder()
{
    // The folder in between does not exist. The writer must not create it, but return false and
    // log the reason.
    const QString qsPath = m_tempDir.filePath(QStringLiteral("no-such-folder/ProfStore.xml"));
    QVERIFY(!CCommon::EditorXmlWriteFile(BuildSettings(true, QString()), qsPath));
    QVERIFY(!QFile::exists(qsPath));
    QVERIFY(!g_messages.filter(QStringLiteral("EditorXmlWriteFile: cannot open")).isEmpty());
}

// Nothing here uses widgets, so this main makes do with a core application and needs no display.
QTEST_GUILESS_MAIN(tst_settingsfile)
#include "tst_settingsfile.moc"
