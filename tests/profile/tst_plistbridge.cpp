/*
 * Checks the conversion between XML elements and property-list dictionaries, each way and as a
 * round trip. Input trees are mostly parsed from text; results are compared as dictionaries with
 * SameValue, or as one line of text from Canonical. LogCapture shows that skipped entries and
 * cut-off levels are reported. The two depth functions measure how much of a tree nested too
 * deeply is converted.
 */
#include "profile/PropertyListBridge.h"

#include "ProfileTestHelpers.h"

#include <QDomDocument>
#include <QTest>

namespace {

// Gives a null element for malformed text, which a caller has to rule out before it trusts an
// empty result.
QDomElement ParseElement(const QString& qsXml)
{
    QDomDocument document;
    if (!document.setContent(qsXml))
        return QDomElement();
    return document.documentElement();
}

// Tag, sorted attributes, then children in order (text in quotes), so element
// trees compare whatever order QDom keeps attributes in.
QString Canonical(const QDomElement& element)
{
    // For example, an X with b="1" and a="2", an empty child C and the text hi gives
    // X[a=2,b=1](C'hi').
    QStringList qslAttributes;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        qslAttributes << attributes.item(i).toAttr().name() + QLatin1Char('=') + attributes.item(i).toAttr().value();
    qslAttributes.sort();

    QString qsText = element.tagName();
    if (!qslAttributes.isEmpty())
        qsText += QLatin1Char('[') + qslAttributes.join(QLatin1Char(',')) + QLatin1Char(']');
    QString qsChildren;
    // Nodes that are neither element nor text, such as comments, leave no trace, so trees that
    // differ only in these give the same text.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            qsChildren += Canonical(child.toElement());
        else if (child.isText())
            qsChildren += QLatin1Char('\'') + child.nodeValue() + QLatin1Char('\'');
    }
    if (!qsChildren.isEmpty())
        qsText += QLatin1Char('(') + qsChildren + QLatin1Char(')');
    return qsText;
}

// An empty dictionary counts as 1, so {L: {L: {}}} gives 3. Arrays are not followed, so the
// measure suits trees where a name occurs once per level.
int DictionaryDepth(const QVariantMap& dictionary)
{
    int nDepth = 1;
    for (const QVariant& value : dictionary) {
        if (value.userType() == QMetaType::QVariantMap)
            nDepth = qMax(nDepth, 1 + DictionaryDepth(value.toMap()));
    }
    return nDepth;
}

// Counts like DictionaryDepth, with 1 for an element without children, so both results can be held
// against the same limit.
int ElementDepth(const QDomElement& element)
{
    int nDepth = 1;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        nDepth = qMax(nDepth, 1 + ElementDepth(child));
    return nDepth;
}

// Gives a nested brace list a definite map type, so that it can become the QVariant of an outer
// entry.
QVariantMap Map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    return QVariantMap(entries);
}

} // namespace

class tst_PlistBridge : public QObject
{
    Q_OBJECT

private slots:
    void elementToDictionary_data();
    void elementToDictionary();
    void nullElementGivesEmptyDictionary();
    void dictionaryToElement_data();
    void dictionaryToElement();
    void fromDictionaryMakesOwnDocument();
    void roundTripKeepsStructure();
    void depthIsBounded();
};

// Attributes and child elements share one set of keys. A name met once gives its plain value; met
// again, it gives an array in the order of reading, attributes first.
void tst_PlistBridge::elementToDictionary_data()
{
    QTest::addColumn<QString>("qsXml");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap p2 = Map({{"p", "2"}});
    const QVariantMap p3 = Map({{"p", "3"}});
    QTest::newRow("attribute and one child") << "<X a=\"1\"><C p=\"2\"/></X>" << Map({{"a", "1"}, {"C", p2}});
    // D stands between the two C elements but does not split their array, and being empty it gives
    // an empty dictionary, not a missing key.
    QTest::newRow("repeated child becomes an array in document order")
        << "<X a=\"1\"><C p=\"2\"/><D/><C p=\"3\"/></X>"
        << Map({{"a", "1"}, {"C", QVariantList{p2, p3}}, {"D", QVariantMap()}});
    // The array stays flat: the third C joins the first two and does not wrap them in a new array.
    QTest::newRow("third child appended to the array")
        << "<X><C p=\"2\"/><C p=\"3\"/><C/></X>" << Map({{"C", QVariantList{p2, p3, QVariantMap()}}});
    QTest::newRow("attribute and child of one name")
        << "<X C=\"s\"><C p=\"2\"/></X>" << Map({{"C", QVariantList{QStringLiteral("s"), p2}}});
    QTest::newRow("text keeps its spaces") << "<X>  padded text </X>" << Map({{"text", "  padded text "}});
    QTest::newRow("blank text is not stored") << "<X>  \n\t </X>" << QVariantMap();
    // Text differs from repeated children here: it is neither joined nor gathered into an array,
    // so "one" is lost.
    QTest::newRow("later text replaces earlier") << "<X>one<C/>two</X>" << Map({{"text", "two"}, {"C", QVariantMap()}});
    QTest::newRow("comment, processing instruction and CDATA not read")
        << "<X><!-- c --><?pi x?><![CDATA[cdata]]></X>" << QVariantMap();
    QTest::newRow("ribbon-like tree")
        << "<RibbonUI><Category name=\"Home\"><Panel name=\"Tools\" hide=\"1\"/></Category></RibbonUI>"
        << Map({{"Category", Map({{"name", "Home"}, {"Panel", Map({{"name", "Tools"}, {"hide", "1"}})}})}});
}

void tst_PlistBridge::elementToDictionary()
{
    QFETCH(QString, qsXml);
    QFETCH(QVariantMap, expected);

    const QDomElement element = ParseElement(qsXml);
    // A row with mistyped XML would give a null element and so an empty dictionary, and the rows
    // that expect an empty one would pass for the wrong reason.
    QVERIFY(!element.isNull());
    QVERIFY(SameValue(QDomElementToNSDictionary(element), expected));
}

void tst_PlistBridge::nullElementGivesEmptyDictionary()
{
    // TreeSnapshot in the test helpers converts an element without testing it for null, so it
    // depends on this.
    QVERIFY(QDomElementToNSDictionary(QDomElement()).isEmpty());
}

void tst_PlistBridge::dictionaryToElement_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("qsExpected");
    // An empty text leaves the log unchecked; it does not demand that nothing is logged.
    QTest::addColumn<QString>("qsLogLine");

    const QVariantMap p2 = Map({{"p", "2"}});
    const QVariantMap p3 = Map({{"p", "3"}});
    QTest::newRow("attributes and children in array order")
        << QVariant(Map({{"a", "1"}, {"C", QVariantList{p3, p2}}})) << "X[a=1](C[p=3]C[p=2])" << QString();
    // QVariantMap sorts its keys, so A comes before B whatever the order of insertion.
    QTest::newRow("children follow the key order")
        << QVariant(Map({{"B", QVariantMap()}, {"A", QVariantMap()}})) << "X(AB)" << QString();
    // Each array item yields one C, so the count is kept even for the number and the inner array,
    // whose values are lost. A number directly under a key is skipped instead, as the next rows
    // show.
    QTest::newRow("string item becomes a text child, other items empty children")
        << QVariant(Map({{"C", QVariantList{QStringLiteral("hello"), p2, 5LL, QVariantList{QStringLiteral("x")}}}}))
        << "X(C('hello')C[p=2]CC)" << QString();
    QTest::newRow("text entry becomes an attribute")
        << QVariant(Map({{"text", "  t "}})) << "X[text=  t ]" << QString();
    QTest::newRow("number skipped, the rest converted")
        << QVariant(Map({{"a", "1"}, {"n", 5LL}, {"C", QVariantMap()}})) << "X[a=1](C)"
        << "[dictToQDomElement] Unsupported type for key n: qlonglong";
    QTest::newRow("boolean skipped") << QVariant(Map({{"b", true}})) << "X"
                                     << "[dictToQDomElement] Unsupported type for key b: bool";
    // The first key starts with a digit and the second contains a blank, so both are dropped, the
    // second along with its dictionary. The row checks the message for the first one only.
    QTest::newRow("key that is no XML name skipped")
        << QVariant(Map({{"1st", "x"}, {"a b", QVariantMap()}, {"ok", "y"}})) << "X[ok=y]"
        << "[dictToQDomElement] Key is not an XML name, skipped: 1st";
    // What invalid UTF-8 in a profile decodes to: allowed by XML's name rules, refused by
    // the reader of settings files, so a settings file written with it would not read back.
    QTest::newRow("key the settings reader refuses skipped")
        << QVariant(Map({{QStringLiteral("\uFFFDHidden"), "1"}, {"ok", "y"}})) << "X[ok=y]"
        << QStringLiteral("[dictToQDomElement] Key is not an XML name, skipped: \uFFFDHidden");
    QTest::newRow("string at the top") << QVariant(QStringLiteral("hello")) << "X('hello')" << QString();
    // At the top there is no key to name the items by, and a bare element comes out.
    QTest::newRow("array at the top") << QVariant(QVariantList{p2}) << "X" << QString();
    QTest::newRow("absent value") << QVariant() << "X" << QString();
}

void tst_PlistBridge::dictionaryToElement()
{
    QFETCH(QVariant, value);
    QFETCH(QString, qsExpected);
    QFETCH(QString, qsLogLine);

    LogCapture log;
    QDomDocument document;
    const QDomElement element = dictToQDomElement(document, QStringLiteral("X"), value);
    QCOMPARE(Canonical(element), qsExpected);
    // The element belongs to the document passed in but is not inserted anywhere; placing it is
    // left to the caller.
    QVERIFY(element.parentNode().isNull());
    QCOMPARE(element.ownerDocument(), document);
    if (!qsLogLine.isEmpty())
        QVERIFY2(log.Messages().contains(qsLogLine), qPrintable(log.Messages().join('\n')));
}

void tst_PlistBridge::fromDictionaryMakesOwnDocument()
{
    // With both categories captured, the check below holds whichever of the two the line is logged
    // under.
    LogCapture log({QStringLiteral("orvex.profile"), QStringLiteral("orvex.settings")});
    const QDomElement empty = QDomElementFromNSDictionary(QStringLiteral("RibbonUI"), QVariant());
    QVERIFY(!empty.isNull());
    QCOMPARE(Canonical(empty), QStringLiteral("RibbonUI"));
    QVERIFY(log.Has(QStringLiteral("RibbonUI[debug] ==== QDomElementFromNSDictionary : element:")));

    // The element outlives the function and its document, as the model keeps it.
    const QDomElement tree = QDomElementFromNSDictionary(
        QStringLiteral("QuickAccessBar"),
        Map({{"Command", QVariantList{Map({{"name", "Save"}}), Map({{"name", "Print"}})}}}));
    // Making and freeing other documents reuses released memory, so an element that pointed into a
    // freed document would probably show damage in the comparison below.
    for (int i = 0; i < 100; ++i) {
        QDomDocument other;
        other.setContent(QStringLiteral("<a><b/><c/></a>"));
    }
    QCOMPARE(Canonical(tree), QStringLiteral("QuickAccessBar(Command[name=Save]Command[name=Print])"));
}

void tst_PlistBridge::roundTripKeepsStructure()
{
    const QDomElement element = ParseElement(QStringLiteral(
        "<RibbonUI version=\"2\"><Category name=\"Home\" hide=\"0\"><Panel name=\"A\"/><Panel name=\"B\"/></Category>"
        "<Category name=\"View\"><Panel name=\"C\">label</Panel></Category></RibbonUI>"));
    const QVariantMap dictionary = QDomElementToNSDictionary(element);
    const QDomElement back = QDomElementFromNSDictionary(QStringLiteral("RibbonUI"), dictionary);
    QCOMPARE(back.tagName(), QStringLiteral("RibbonUI"));
    // The dictionaries match although the trees differ: "label" is text at first and an attribute
    // afterwards, and both are read into the key text.
    QVERIFY(SameValue(QDomElementToNSDictionary(back), dictionary));
    // The text comes back as an attribute named text.
    QCOMPARE(Canonical(back),
             QStringLiteral("RibbonUI[version=2](Category[hide=0,name=Home](Panel[name=A]Panel[name=B])"
                            "Category[name=View](Panel[name=C,text=label]))"));
}

void tst_PlistBridge::depthIsBounded()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("L"));
    document.appendChild(root);
    QDomElement parent = root;
    // The root and 299 descendants make 300 levels, more than the 256 the log messages name.
    for (int i = 1; i < 300; ++i) {
        QDomElement child = document.createElement(QStringLiteral("L"));
        parent.appendChild(child);
        parent = child;
    }

    {
        // The scope ends this capture before the next one starts, since they share their state.
        LogCapture log;
        const QVariantMap dictionary = QDomElementToNSDictionary(root);
        QCOMPARE(DictionaryDepth(dictionary), kBridgeMaxDepth);
        QVERIFY(log.Has(QStringLiteral("[QDomElementToNSDictionary] Elements nested deeper than 256 levels")));
    }

    QVariantMap dictionary;
    // Built from the inside out: the empty dictionary is level 1 and 299 wrappings make it 300
    // levels deep.
    for (int i = 1; i < 300; ++i)
        dictionary = Map({{"L", dictionary}});
    LogCapture log;
    QDomDocument target;
    QCOMPARE(ElementDepth(dictToQDomElement(target, QStringLiteral("L"), dictionary)), kBridgeMaxDepth);
    QVERIFY(log.Has(QStringLiteral("[dictToQDomElement] Values nested deeper than 256 levels")));
}

QTEST_GUILESS_MAIN(tst_PlistBridge)
#include "tst_plistbridge.moc"
