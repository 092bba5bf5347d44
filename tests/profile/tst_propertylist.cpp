#include "formats/CPropertyList.h"

#include "ProfileTestHelpers.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <limits>

namespace {

QVariant Nested(int nLevels, const QVariant& innermost)
{
    QVariant value = innermost;
    for (int i = 1; i < nLevels; ++i)
        value = QVariantList{value};
    return value;
}

QByteArray NestedXml(int nLevels)
{
    return "<plist>" + QByteArray("<array>").repeated(nLevels) + QByteArray("</array>").repeated(nLevels) + "</plist>";
}

QByteArray Plist(const QByteArray& baBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + baBody + "</plist>\n";
}

// The UTF-16 code units of qsText, without a byte-order mark.
QByteArray Utf16(const QString& qsText, bool bBigEndian)
{
    QByteArray baBytes;
    for (const QChar ch : qsText) {
        const char cHigh = char(ch.unicode() >> 8);
        const char cLow = char(ch.unicode() & 0xFF);
        baBytes.append(bBigEndian ? cHigh : cLow).append(bBigEndian ? cLow : cHigh);
    }
    return baBytes;
}

QDateTime Utc(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    return QDateTime(QDate(nYear, nMonth, nDay), QTime(nHour, nMinute, nSecond), Qt::UTC);
}

// Reads or writes a property list with python3's plistlib and compares with a Python
// literal, types included (True is no 1, 1.0 no 1).
const char* const kPythonCheck = R"(
import datetime, math, plistlib, sys

def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float):
        return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))
    return a == b

mode, path, literal = sys.argv[1:4]
expected = eval(literal, {"datetime": datetime})
if mode == "read":
    with open(path, "rb") as f:
        value = plistlib.load(f)
    if not same(value, expected):
        print("plistlib read", repr(value))
        sys.exit(1)
elif mode == "layout":
    with open(path, "rb") as f:
        ours = f.read()
    theirs = plistlib.dumps(expected, fmt=plistlib.FMT_XML, sort_keys=True)
    if ours != theirs:
        print("plistlib writes", theirs.decode())
        sys.exit(1)
else:
    with open(path, "wb") as f:
        plistlib.dump(expected, f, fmt=plistlib.FMT_XML)
)";

} // namespace

class tst_PropertyList : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writesStandardHeader();
    void parseAccepted_data();
    void parseAccepted();
    void parseRefused_data();
    void parseRefused();
    void textAfterRoot_data();
    void textAfterRoot();
    void oversizedInputRefused();
    void serializeRefused_data();
    void serializeRefused();
    void nestingBoundary();
    void plistlibCrossCheck_data();
    void plistlibCrossCheck();

private:
    QTemporaryDir m_tempDir;
};

void tst_PropertyList::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("empty string") << QVariant(QString());
    QTest::newRow("markup characters") << QVariant(QStringLiteral("<a href=\"x\">&amp;</a> ]]> 'q'"));
    QTest::newRow("line ends and tab") << QVariant(QStringLiteral("a\r\nb\rc\nd\te"));
    QTest::newRow("blanks at the ends") << QVariant(QStringLiteral("  padded  "));
    QTest::newRow("allowed edges of XML 1.0")
        << QVariant(QString::fromUcs4(U"\u0020\uD7FF\uE000\uFFFD\U00010000\U0010FFFF"));
    QTest::newRow("non-Latin text") << QVariant(QStringLiteral("Grüße, 設定, \U0001F600"));
    QTest::newRow("integer -1") << QVariant(qlonglong(-1));
    QTest::newRow("integer limits") << QVariant(
        QVariantList{std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()});
    QTest::newRow("unsigned 64-bit maximum") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("reals") << QVariant(
        QVariantList{0.1, -2.5e-300, 1e300, 123456789.125, -0.0, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()});
    QTest::newRow("booleans") << QVariant(QVariantList{true, false});
    QTest::newRow("date") << QVariant(Utc(2025, 3, 30, 2, 30, 5));
    QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xfe\xff binary", 12));
    QTest::newRow("empty data") << QVariant(QByteArray());
    QTest::newRow("empty containers") << QVariant(QVariantList{QVariantMap(), QVariantList()});
    QTest::newRow("keys that need escaping")
        << QVariant(QVariantMap{{QString(), 1LL}, {QStringLiteral("<&>"), 2LL}, {QStringLiteral("a\rb"), 3LL}});
    QTest::newRow("nested profile-like value") << QVariant(QVariantMap{
        {QStringLiteral("PayloadVersion"), 1LL},
        {QStringLiteral("PayloadContent"),
         QVariantList{QVariantMap{{QStringLiteral("Mode"), QString()}, {QStringLiteral("Tree"), QVariantMap()}}}}});
}

void tst_PropertyList::roundTrip()
{
    QFETCH(QVariant, value);

    QString qsError;
    const QByteArray baXml = CPropertyList::Serialize(value, &qsError);
    QVERIFY2(!baXml.isEmpty(), qPrintable(qsError));
    QVERIFY(qsError.isEmpty());

    const QVariant parsed = CPropertyList::Parse(baXml, &qsError);
    QVERIFY2(parsed.isValid(), qPrintable(qsError));
    QVERIFY2(SameValue(parsed, value), baXml.constData());
}

void tst_PropertyList::writesStandardHeader()
{
    const QByteArray baXml = CPropertyList::Serialize(QVariantMap{{QStringLiteral("k"), QStringLiteral("a\rb")}});
    QVERIFY(baXml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n"));
    QVERIFY(baXml.endsWith("</plist>\n"));
    // A literal carriage return would be read back as a line feed.
    QVERIFY(baXml.contains("<string>a&#13;b</string>"));
}

void tst_PropertyList::parseAccepted_data()
{
    QTest::addColumn<QByteArray>("baXml");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("integer -1") << Plist("<integer>-1</integer>") << QVariant(qlonglong(-1));
    QTest::newRow("integer with sign and blanks") << Plist("<integer> +7\n</integer>") << QVariant(qlonglong(7));
    QTest::newRow("integer above the signed range")
        << Plist("<integer>18446744073709551615</integer>") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("no declaration or DOCTYPE") << QByteArray("<plist><true/></plist>") << QVariant(true);
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + Plist("<string>x</string>") << QVariant(QStringLiteral("x"));

    const QString qsUtf16 =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>Größe</string></plist>");
    QTest::newRow("UTF-16LE with byte-order mark")
        << QByteArray("\xFF\xFE") + Utf16(qsUtf16, false) << QVariant(QStringLiteral("Größe"));
    QTest::newRow("UTF-16BE with byte-order mark")
        << QByteArray("\xFE\xFF") + Utf16(qsUtf16, true) << QVariant(QStringLiteral("Größe"));
    QTest::newRow("UTF-16LE declared, no byte-order mark")
        << Utf16(qsUtf16, false) << QVariant(QStringLiteral("Größe"));
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>")
        << QVariant(QStringLiteral("é"));
    QTest::newRow("comments and processing instructions")
        << Plist("<!-- c --><dict><?pi x?><key>k</key><!-- c --><string>v</string></dict>")
        << QVariant(QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}});
    QTest::newRow("entities and CDATA") << Plist("<string>&lt;&amp;&#x1F600;<![CDATA[<raw>]]></string>")
                                        << QVariant(QStringLiteral("<&\U0001F600<raw>"));
    QTest::newRow("empty elements") << Plist("<array><string/><dict/><array/><data/></array>")
                                    << QVariant(QVariantList{QString(), QVariantMap(), QVariantList(), QByteArray()});
    QTest::newRow("data across lines") << Plist("<data>\n\tYWJj\n\tZGVm\n</data>") << QVariant(QByteArray("abcdef"));
    QTest::newRow("date") << Plist("<date>2024-02-29T23:59:59Z</date>") << QVariant(Utc(2024, 2, 29, 23, 59, 59));
    QTest::newRow("real forms")
        << Plist("<array><real>1e3</real><real>-.5</real><real>+infinity</real><real>-inf</real></array>")
        << QVariant(QVariantList{1000.0, -0.5, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()});
    QTest::newRow("surrogate pair from UTF-7")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><plist><string>+2D3eAA-</string></plist>")
        << QVariant(QStringLiteral("\U0001F600"));
    QTest::newRow("repeated key, last wins")
        << Plist("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>")
        << QVariant(QVariantMap{{QStringLiteral("k"), 2LL}});
}

void tst_PropertyList::parseAccepted()
{
    QFETCH(QByteArray, baXml);
    QFETCH(QVariant, expected);

    QString qsError;
    const QVariant value = CPropertyList::Parse(baXml, &qsError);
    QVERIFY2(value.isValid(), qPrintable(qsError));
    QVERIFY2(SameValue(value, expected), qPrintable(value.toString()));

    // What parses can be written, and reads back the same.
    const QByteArray baWritten = CPropertyList::Serialize(value, &qsError);
    QVERIFY2(!baWritten.isEmpty(), qPrintable(qsError));
    QVERIFY(SameValue(CPropertyList::Parse(baWritten), value));
}

void tst_PropertyList::parseRefused_data()
{
    QTest::addColumn<QByteArray>("baXml");
    QTest::addColumn<QString>("qsReason");

    QTest::newRow("empty input") << QByteArray() << "";
    QTest::newRow("not XML") << QByteArray("\x30\x82\x01\x00signed", 10) << "";
    QTest::newRow("cut short") << QByteArray("<plist><dict><key>k</key><string>v") << "";
    QTest::newRow("other document element") << QByteArray("<dict/>") << "not <plist>";
    QTest::newRow("no value") << Plist("") << "holds no value";
    QTest::newRow("two values") << Plist("<true/><false/>") << "more than one value";
    QTest::newRow("key without value") << Plist("<dict><key>k</key></dict>") << "has no value";
    QTest::newRow("value without key") << Plist("<dict><string>v</string></dict>") << "where a <key> belongs";
    QTest::newRow("unknown element") << Plist("<null/>") << "unknown element <null>";
    QTest::newRow("text between values") << Plist("<array>x<true/></array>") << "unexpected text";
    QTest::newRow("element in a string") << Plist("<string>a<b/></string>") << "";
    QTest::newRow("integer with letters") << Plist("<integer>12abc</integer>") << "not an integer";
    QTest::newRow("empty integer") << Plist("<integer/>") << "not an integer";
    QTest::newRow("integer above 2^64-1") << Plist("<integer>18446744073709551616</integer>") << "out of range";
    QTest::newRow("integer below -2^63") << Plist("<integer>-9223372036854775809</integer>") << "out of range";
    QTest::newRow("real with a comma") << Plist("<real>1,5</real>") << "not a real number";
    QTest::newRow("date without zone") << Plist("<date>2024-01-01T00:00:00</date>") << "not a date";
    QTest::newRow("date that does not exist") << Plist("<date>2023-02-29T00:00:00Z</date>") << "not a date";
    QTest::newRow("data that is no base64") << Plist("<data>ab$c</data>") << "does not hold base64";
    QTest::newRow("true with text") << Plist("<true>yes</true>") << "holds text";
    QTest::newRow("internal DTD subset")
        << QByteArray("<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<plist><string>&b;</string></plist>")
        << "internal subset";
    QTest::newRow("undeclared entity") << Plist("<string>&nbsp;</string>") << "";
    QTest::newRow("reference to a forbidden character") << Plist("<string>&#1;</string>") << "";
    QTest::newRow("raw control character") << Plist("<string>\x01</string>") << "";
    QTest::newRow("raw NUL byte") << Plist(QByteArray("<string>a\0b</string>", 20)) << "";
    QTest::newRow("attribute given twice")
        << QByteArray("<plist version=\"1.0\" version=\"0.9\"><true/></plist>") << "redefined";
    // A lone surrogate decodes from UTF-16 or UTF-7 without complaint from the XML reader.
    const QString qsForbidden = QStringLiteral(", which XML 1.0 does not allow");
    QTest::newRow("lone high surrogate from UTF-16")
        << QByteArray("\xFF\xFE") +
               Utf16(QStringLiteral("<plist><string>a") + QChar(0xD800) + "</string></plist>", false)
        << "the text of <string> holds the character U+D800" + qsForbidden;
    QTest::newRow("lone low surrogate in a UTF-16 key")
        << QByteArray("\xFE\xFF") +
               Utf16(QStringLiteral("<plist><dict><key>") + QChar(0xDC00) + "</key><true/></dict></plist>", true)
        << "the text of <key> holds the character U+DC00" + qsForbidden;
    QTest::newRow("lone surrogate from UTF-7")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><plist><string>+2D0-</string></plist>")
        << "the text of <string> holds the character U+D83D" + qsForbidden;
    QTest::newRow("content after the plist") << Plist("<true/>") + "<plist/>"
                                             << "";
    QTest::newRow("nesting 257 levels") << NestedXml(257) << "deeper than 256 levels";
    QTest::newRow("nesting 100000 levels") << NestedXml(100000) << "deeper than 256 levels";
}

void tst_PropertyList::parseRefused()
{
    QFETCH(QByteArray, baXml);
    QFETCH(QString, qsReason);

    QString qsError;
    const QVariant value = CPropertyList::Parse(baXml, &qsError);
    QVERIFY(!value.isValid());
    QVERIFY(!qsError.isEmpty());
    QVERIFY2(qsError.startsWith(QStringLiteral("line ")), qPrintable(qsError));
    QVERIFY2(qsError.contains(qsReason), qPrintable(qsError));
}

void tst_PropertyList::textAfterRoot_data()
{
    QTest::addColumn<QByteArray>("baXml");
    QTest::addColumn<bool>("bStrict");
    QTest::addColumn<bool>("bAnyTextAfter");

    const QByteArray baEmpty = Plist("<dict/>");
    QTest::newRow("nothing after the root") << baEmpty << true << true;
    QTest::newRow("line of text after the root") << baEmpty + "There are no configuration profiles installed\n"
                                                 << false << true;
    QTest::newRow("markup after the root") << baEmpty + "<plist><dict/></plist> & <" << false << true;
    QTest::newRow("text inside the root") << Plist("<dict/>text") << false << false;
    QTest::newRow("text before the root") << QByteArray("text") + baEmpty << false << false;
    QTest::newRow("root cut short") << QByteArray("<plist><dict/>") << false << false;
}

void tst_PropertyList::textAfterRoot()
{
    QFETCH(QByteArray, baXml);
    QFETCH(bool, bStrict);
    QFETCH(bool, bAnyTextAfter);

    QCOMPARE(CPropertyList::Parse(baXml).isValid(), bStrict);
    QString qsError;
    const QVariant value = CPropertyList::Parse(baXml, &qsError, CPropertyList::AfterRoot::AnyText);
    QCOMPARE(value.isValid(), bAnyTextAfter);
    if (bAnyTextAfter)
        QVERIFY(SameValue(value, QVariantMap()));
    else
        QVERIFY(!qsError.isEmpty());
}

void tst_PropertyList::oversizedInputRefused()
{
    QByteArray baXml = Plist("<string></string>");
    baXml.append(QByteArray(CPropertyList::kMaxInputSize - baXml.size() + 1, ' '));

    QString qsError;
    QVERIFY(!CPropertyList::Parse(baXml, &qsError).isValid());
    QVERIFY2(qsError.contains(QStringLiteral("larger than")), qPrintable(qsError));
}

void tst_PropertyList::serializeRefused_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("qsReason");

    const QString qsForbidden = QStringLiteral(", which XML 1.0 does not allow");
    QTest::newRow("control character") << QVariant(QStringLiteral("a\x01"
                                                                  "b"))
                                       << "the string at / holds the character U+0001" + qsForbidden;
    QTest::newRow("escape character deep inside")
        << QVariant(QVariantMap{{QStringLiteral("PayloadContent"),
                                 QVariantList{QVariantMap{{QStringLiteral("Text"), QStringLiteral("\x1b[0m")}}}}})
        << "the string at /PayloadContent/0/Text holds the character U+001B" + qsForbidden;
    QTest::newRow("U+FFFE") << QVariant(QString(QChar(0xFFFE))) << "U+FFFE" + qsForbidden;
    QTest::newRow("U+FFFF") << QVariant(QString(QChar(0xFFFF))) << "U+FFFF" + qsForbidden;
    QTest::newRow("lone high surrogate") << QVariant(QString(QChar(0xD83D)) + "x") << "U+D83D" + qsForbidden;
    QTest::newRow("lone low surrogate") << QVariant(QString(QChar(0xDE00))) << "U+DE00" + qsForbidden;
    QTest::newRow("forbidden character in a key")
        << QVariant(QVariantMap{{QStringLiteral("k\x7f\x08"), 1LL}}) << "the key at /k";
    QTest::newRow("unsupported type") << QVariant(QVariantList{QUrl(QStringLiteral("https://example.com"))})
                                      << "the value at /0 has the type QUrl, which a property list cannot hold";
    QTest::newRow("empty QVariant") << QVariant() << "the value at / is empty";
    QTest::newRow("invalid date") << QVariant(QDateTime()) << "not a valid date";
    QTest::newRow("nesting 257 levels") << Nested(257, QVariantList()) << "nested deeper than 256 levels";
}

void tst_PropertyList::serializeRefused()
{
    QFETCH(QVariant, value);
    QFETCH(QString, qsReason);

    QString qsError;
    QVERIFY(CPropertyList::Serialize(value, &qsError).isEmpty());
    QVERIFY2(qsError.contains(qsReason), qPrintable(qsError));
}

void tst_PropertyList::nestingBoundary()
{
    // 256 levels is the most either direction takes, and both agree on it.
    const QVariant deepest = Nested(256, QVariantList());
    const QByteArray baXml = CPropertyList::Serialize(deepest);
    QVERIFY(!baXml.isEmpty());
    QVERIFY(SameValue(CPropertyList::Parse(baXml), deepest));
    QVERIFY(CPropertyList::Parse(NestedXml(256)).isValid());
    QVERIFY(CPropertyList::Serialize(Nested(256, QVariantList{QStringLiteral("leaf")})).isEmpty());
}

void tst_PropertyList::plistlibCrossCheck_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("qsPython");
    // plistlib writes every carriage return as a line feed, so some rows check one way only.
    QTest::addColumn<bool>("bPythonWrites");
    // plistlib lays a document out as Apple's tools do (reals, data and quotes aside).
    QTest::addColumn<bool>("bSameLayout");

    QTest::newRow("string") << QVariant(QStringLiteral("Orvex PDF Editor")) << "'Orvex PDF Editor'" << true << true;
    QTest::newRow("empty string") << QVariant(QString()) << "''" << true << true;
    QTest::newRow("markup and non-BMP") << QVariant(QStringLiteral("<&>\"' ]]> Grüße \U0001F600"))
                                        << "'<&>\"\\' ]]> Gr\\xfc\\xdfe \\U0001F600'" << true << false;
    QTest::newRow("tab and line feed") << QVariant(QStringLiteral("a\tb\nc")) << "'a\\tb\\nc'" << true << true;
    QTest::newRow("carriage return") << QVariant(QStringLiteral("a\r\nb\r")) << "'a\\r\\nb\\r'" << false << false;
    QTest::newRow("integers") << QVariant(QVariantList{-1LL, 0LL, std::numeric_limits<qlonglong>::min(),
                                                       std::numeric_limits<qlonglong>::max(),
                                                       std::numeric_limits<qulonglong>::max()})
                              << "[-1, 0, -2**63, 2**63 - 1, 2**64 - 1]" << true << true;
    QTest::newRow("reals") << QVariant(QVariantList{0.1, 1.0, -2.5e-300, 1e300, -0.0,
                                                    std::numeric_limits<double>::infinity(),
                                                    std::numeric_limits<double>::quiet_NaN()})
                           << "[0.1, 1.0, -2.5e-300, 1e300, -0.0, float('inf'), float('nan')]" << true << false;
    QTest::newRow("booleans") << QVariant(QVariantList{true, false}) << "[True, False]" << true << true;
    QTest::newRow("date") << QVariant(Utc(2025, 1, 31, 8, 5, 9)) << "datetime.datetime(2025, 1, 31, 8, 5, 9)" << true
                          << true;
    QTest::newRow("data") << QVariant(QByteArray("\x00\xff"
                                                 "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijkl",
                                                 60))
                          << "b'\\x00\\xff0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijkl'" << true << false;
    QTest::newRow("nested dictionaries and arrays")
        << QVariant(QVariantMap{
               {QStringLiteral("PayloadContent"), QVariantList{QVariantMap{{QStringLiteral("Mode"), QString()},
                                                                           {QStringLiteral("Empty"), QVariantMap()},
                                                                           {QStringLiteral("List"), QVariantList()}}}},
               {QStringLiteral("PayloadVersion"), 1LL}})
        << "{'PayloadContent': [{'Mode': '', 'Empty': {}, 'List': []}], 'PayloadVersion': 1}" << true << true;
    QTest::newRow("empty dictionary") << QVariant(QVariantMap()) << "{}" << true << true;
}

void tst_PropertyList::plistlibCrossCheck()
{
    QFETCH(QVariant, value);
    QFETCH(QString, qsPython);
    QFETCH(bool, bPythonWrites);
    QFETCH(bool, bSameLayout);

    const QString qsPython3 = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (qsPython3.isEmpty())
        QSKIP("python3 is not installed");
    QVERIFY(m_tempDir.isValid());
    const QString qsScript = m_tempDir.filePath(QStringLiteral("check.py"));
    QVERIFY(WriteAll(qsScript, kPythonCheck));

    // plistlib reads what we write.
    const QString qsOurs = m_tempDir.filePath(QStringLiteral("ours.plist"));
    QVERIFY(WriteAll(qsOurs, CPropertyList::Serialize(value)));
    QString qsOutput;
    QVERIFY2(RunTool(qsPython3, {qsScript, QStringLiteral("read"), qsOurs, qsPython}, &qsOutput),
             qPrintable(qsOutput + ReadAll(qsOurs)));
    if (bSameLayout)
        QVERIFY2(RunTool(qsPython3, {qsScript, QStringLiteral("layout"), qsOurs, qsPython}, &qsOutput),
                 qPrintable(qsOutput + QStringLiteral("\nwe write:\n") + ReadAll(qsOurs)));

    if (!bPythonWrites)
        return;
    // We read what plistlib writes.
    const QString qsTheirs = m_tempDir.filePath(QStringLiteral("theirs.plist"));
    QVERIFY2(RunTool(qsPython3, {qsScript, QStringLiteral("write"), qsTheirs, qsPython}, &qsOutput),
             qPrintable(qsOutput));
    QString qsError;
    const QVariant parsed = CPropertyList::Parse(ReadAll(qsTheirs), &qsError);
    QVERIFY2(parsed.isValid(), qPrintable(qsError));
    QVERIFY2(SameValue(parsed, value), ReadAll(qsTheirs).constData());
}

QTEST_GUILESS_MAIN(tst_PropertyList)
#include "tst_propertylist.moc"
