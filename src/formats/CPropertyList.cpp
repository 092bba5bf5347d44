/*
 * Converts between XML property lists and QVariant trees. Parse() checks the input size and lets a
 * PlistReader pull tags from a stream reader, descending through ReadValue(); Serialize() lets a
 * PlistWriter walk the value in the same way through WriteValue(). Both directions share the depth
 * limit and the check for forbidden characters. Failure travels upwards as an invalid QVariant or
 * false, while the reason waits in the reader or writer until the public function copies it out. A
 * value's reader finishes on that value's own end tag, and the containers rely on this to
 * recognise theirs.
 */
#include "formats/CPropertyList.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// The quoted Z is literal text and converts nothing, so a date must be in UTC before it is
// formatted with this.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

// The first character of qsText that XML 1.0 does not allow (a lone surrogate
// counts as one), or -1 when there is none.
qint64 ForbiddenCharacter(const QString& qsText)
{
    for (int i = 0; i < qsText.size(); ++i) {
        const ushort nUnit = qsText.at(i).unicode();
        // A high surrogate followed by a low one is a single character above U+FFFF, which XML
        // allows, so both units are skipped: D83D DE00 passes, while D83D alone falls through to
        // the range test and is reported.
        if (QChar::isHighSurrogate(nUnit) && i + 1 < qsText.size() && qsText.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool bAllowed = nUnit == 0x9 || nUnit == 0xA || nUnit == 0xD || (nUnit >= 0x20 && nUnit <= 0xD7FF) ||
                              (nUnit >= 0xE000 && nUnit <= 0xFFFD);
        // U+0000 is returned as 0, which is why callers test for >= 0 and not for a nonzero
        // result.
        if (!bAllowed)
            return nUnit;
    }
    return -1;
}

// The reason for refusing qsWhat (which starts with "the"), holding nCharacter.
QString ForbiddenCharacterReason(const QString& qsWhat, qint64 nCharacter)
{
    // Padded to at least four digits: the value 1 is shown as U+0001.
    return QStringLiteral("%1 holds the character U+%2, which XML 1.0 does not allow")
        .arg(qsWhat, QString::number(nCharacter, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// Reads one property list. Each value is read by a call one level deeper than its
// container, and the depth is checked first, so the recursion stays within kMaxDepth.
class PlistReader
{
public:
    PlistReader(const QByteArray& baXml, CPropertyList::AfterRoot afterRoot)
        : m_reader(baXml)
        , m_afterRoot(afterRoot)
    {}

    QVariant ReadDocument()
    {
        // When NextToken() itself failed, its more precise reason is already recorded and Fail()
        // keeps that one. The same holds for the other checks in this method.
        if (NextToken() != QXmlStreamReader::StartElement || m_reader.name() != QLatin1String("plist"))
            return Fail(QStringLiteral("the document element is not <plist>"));

        QXmlStreamReader::TokenType token = NextToken();
        if (token != QXmlStreamReader::StartElement)
            return Fail(QStringLiteral("<plist> holds no value"));
        // The root value counts as depth 1, the same as in the writer.
        const QVariant value = ReadValue(1);
        if (!value.isValid())
            return QVariant();

        token = NextToken();
        if (token == QXmlStreamReader::StartElement)
            return Fail(QStringLiteral("<plist> holds more than one value"));
        // ReadValue() has consumed the value up to its end tag, so the next end tag can only be
        // that of <plist>.
        if (token != QXmlStreamReader::EndElement)
            return Fail(QStringLiteral("the property list does not end after </plist>"));
        // What follows the root element is not read at all when it may be any text.
        if (m_afterRoot == CPropertyList::AfterRoot::Nothing && NextToken() != QXmlStreamReader::EndDocument)
            return Fail(QStringLiteral("the property list does not end after </plist>"));
        return value;
    }

    QString Error() const { return m_qsError; }

private:
    // The next start or end tag, or the end of the document. Comments, processing
    // instructions and white space between tags are skipped; anything else fails.
    QXmlStreamReader::TokenType NextToken()
    {
        // Once a reason is recorded no further token is read, so a failed reader cannot resume in
        // the middle of the input.
        while (m_qsError.isEmpty()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            switch (token) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::DTD:
                // An internal subset is where a document can declare entities of its own. The
                // usual DOCTYPE with just a public and a system identifier has no bracket and is
                // skipped.
                if (m_reader.text().contains(QLatin1Char('['))) {
                    Fail(QStringLiteral("the DOCTYPE has an internal subset"));
                    return QXmlStreamReader::Invalid;
                }
                break;
            case QXmlStreamReader::Characters:
                // Text belongs inside the elements that ReadText() consumes. Here, between tags,
                // only indentation and line breaks are expected.
                if (!m_reader.isWhitespace()) {
                    Fail(QStringLiteral("unexpected text \"%1\"").arg(m_reader.text().left(40).toString()));
                    return QXmlStreamReader::Invalid;
                }
                break;
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return token;
            case QXmlStreamReader::EntityReference:
                Fail(QStringLiteral("unresolved entity &%1;").arg(m_reader.name().toString()));
                return QXmlStreamReader::Invalid;
            // Malformed XML and input that stops too early both arrive here, with the stream
            // reader's own description.
            case QXmlStreamReader::NoToken:
            case QXmlStreamReader::Invalid:
                Fail(m_reader.errorString());
                return QXmlStreamReader::Invalid;
            }
        }
        return QXmlStreamReader::Invalid;
    }

    // The value whose start tag is the current token; an invalid QVariant on failure.
    QVariant ReadValue(int nDepth)
    {
        // Checked before the element is looked at, so a scalar one level too deep is refused just
        // as a container is.
        if (nDepth > CPropertyList::kMaxDepth)
            return Fail(QStringLiteral("values are nested deeper than %1 levels").arg(CPropertyList::kMaxDepth));

        // This refers to the stream reader's current token and is valid only until the next read,
        // so the comparisons come before any call that advances.
        const QStringRef name = m_reader.name();
        if (name == QLatin1String("dict"))
            return ReadDict(nDepth);
        if (name == QLatin1String("array"))
            return ReadArray(nDepth);
        if (name == QLatin1String("string"))
            return ReadText();
        if (name == QLatin1String("integer"))
            return ReadInteger();
        if (name == QLatin1String("real"))
            return ReadReal();
        if (name == QLatin1String("true") || name == QLatin1String("false"))
            return ReadBoolean(name == QLatin1String("true"));
        if (name == QLatin1String("date"))
            return ReadDate();
        if (name == QLatin1String("data"))
            return ReadData();
        // A <key> outside a <dict> ends up here too, since it is not a value.
        return Fail(QStringLiteral("unknown element <%1>").arg(name.toString()));
    }

    QVariant ReadDict(int nDepth)
    {
        QVariantMap map;
        for (;;) {
            QXmlStreamReader::TokenType token = NextToken();
            // The keys and values before it have consumed their own end tags, so this one closes
            // the <dict>. An empty <dict/> gives an empty map, which is still a valid QVariant.
            if (token == QXmlStreamReader::EndElement)
                return map;
            if (token != QXmlStreamReader::StartElement)
                return QVariant();
            if (m_reader.name() != QLatin1String("key"))
                return Fail(QStringLiteral("<%1> in a <dict> where a <key> belongs").arg(m_reader.name().toString()));
            const QVariant key = ReadText();
            // Tests for failure, not for emptiness: an empty <key> is read as an empty string and
            // accepted.
            if (!key.isValid())
                return QVariant();

            token = NextToken();
            // Invalid means the reason is already recorded. Otherwise the <dict> ended right after
            // a key, as in <dict><key>a</key></dict>.
            if (token != QXmlStreamReader::StartElement)
                return token == QXmlStreamReader::Invalid
                           ? QVariant()
                           : Fail(QStringLiteral("the key \"%1\" has no value").arg(key.toString()));
            const QVariant value = ReadValue(nDepth + 1);
            if (!value.isValid())
                return QVariant();
            // A repeated key replaces the earlier value. The map sorts by key, so the order in the
            // input is not kept.
            map.insert(key.toString(), value);
        }
    }

    QVariant ReadArray(int nDepth)
    {
        QVariantList list;
        for (;;) {
            const QXmlStreamReader::TokenType token = NextToken();
            if (token == QXmlStreamReader::EndElement)
                return list;
            // NextToken() has already recorded why, so the failure is just passed on.
            if (token != QXmlStreamReader::StartElement)
                return QVariant();
            const QVariant value = ReadValue(nDepth + 1);
            if (!value.isValid())
                return QVariant();
            list.append(value);
        }
    }

    // The text of the current element, which must hold no element. The reader lets
    // through lone surrogates (decoded from UTF-16 or UTF-7), which no XML document may
    // hold and the writer refuses: they are refused here, so what parses can be written.
    QVariant ReadText()
    {
        // Copied before the text is read, because the reader's name belongs to the current token
        // and reading moves on to the end tag.
        const QString qsElement = m_reader.name().toString();
        // A child element is raised as an error in the stream reader, which the next check picks
        // up. On success the reader stands on the end tag of this element.
        const QString qsText = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError())
            return Fail(m_reader.errorString());
        const qint64 nForbidden = ForbiddenCharacter(qsText);
        if (nForbidden >= 0)
            return Fail(ForbiddenCharacterReason(QStringLiteral("the text of <%1>").arg(qsElement), nForbidden));
        // An empty element gives an empty string in a valid QVariant, so callers can tell it from
        // a failure.
        return qsText;
    }

    QVariant ReadInteger()
    {
        const QVariant text = ReadText();
        if (!text.isValid())
            return QVariant();
        // Matching the form first separates text that is no number, such as "12a", from a number
        // that is too large, so each gets its own reason.
        static const QRegularExpression reInteger(QStringLiteral("^[+-]?[0-9]+$"));
        const QString qsText = text.toString().trimmed();
        if (!reInteger.match(qsText).hasMatch())
            return Fail(QStringLiteral("\"%1\" is not an integer").arg(qsText.left(40)));

        bool bOk = false;
        // Signed is tried first, so a qulonglong comes back only for values that need it:
        // 9223372036854775807 stays signed, 9223372036854775808 becomes unsigned, and
        // -9223372036854775809 fits neither and is refused.
        const qlonglong nValue = qsText.toLongLong(&bOk);
        if (bOk)
            return nValue;
        // Property lists hold unsigned 64-bit values as well.
        if (!qsText.startsWith(QLatin1Char('-'))) {
            const qulonglong nUnsigned = qsText.toULongLong(&bOk);
            if (bOk)
                return nUnsigned;
        }
        return Fail(QStringLiteral("the integer %1 is out of range").arg(qsText.left(40)));
    }

    QVariant ReadReal()
    {
        const QVariant text = ReadText();
        if (!text.isValid())
            return QVariant();
        const QString qsText = text.toString().trimmed();
        // Lower case is used just for the special names, so NaN and Infinity match in any spelling
        // of case. The number itself is converted from the text as it stands.
        const QString qsLower = qsText.toLower();
        if (qsLower == QLatin1String("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (qsLower == QLatin1String("inf") || qsLower == QLatin1String("+inf") ||
            qsLower == QLatin1String("infinity") || qsLower == QLatin1String("+infinity"))
            return std::numeric_limits<double>::infinity();
        if (qsLower == QLatin1String("-inf") || qsLower == QLatin1String("-infinity"))
            return -std::numeric_limits<double>::infinity();

        bool bOk = false;
        const double dValue = qsText.toDouble(&bOk);
        if (!bOk)
            return Fail(QStringLiteral("\"%1\" is not a real number").arg(qsText.left(40)));
        return dValue;
    }

    // The caller passes the value in, because it is told by the element's name and not by its
    // text.
    QVariant ReadBoolean(bool bValue)
    {
        const QVariant text = ReadText();
        if (!text.isValid())
            return QVariant();
        // Both <true/> and <true></true> are accepted, with or without white space inside.
        if (!text.toString().trimmed().isEmpty())
            return Fail(QStringLiteral("<%1/> holds text").arg(bValue ? "true" : "false"));
        return bValue;
    }

    QVariant ReadDate()
    {
        const QVariant text = ReadText();
        if (!text.isValid())
            return QVariant();
        // The fixed form is what makes the slicing below valid: characters 0 to 9 are the date, 10
        // is the T and 11 to 18 are the time.
        static const QRegularExpression reDate(
            QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
        const QString qsText = text.toString().trimmed();
        // Date and time are read apart, as UTC, so no local-time rule can shift them.
        QDateTime dateTime;
        if (reDate.match(qsText).hasMatch())
            dateTime = QDateTime(QDate::fromString(qsText.left(10), QStringLiteral("yyyy-MM-dd")),
                                 QTime::fromString(qsText.mid(11, 8), QStringLiteral("HH:mm:ss")), Qt::UTC);
        // Catches both a wrong form and an impossible date: 2023-02-30T10:00:00Z matches the
        // pattern, but QDate rejects it and the result is invalid.
        if (!dateTime.isValid())
            return Fail(QStringLiteral("\"%1\" is not a date of the form YYYY-MM-DDTHH:MM:SSZ").arg(qsText.left(40)));
        return dateTime;
    }

    QVariant ReadData()
    {
        const QVariant text = ReadText();
        if (!text.isValid())
            return QVariant();
        QString qsBase64 = text.toString();
        // Base64 in property lists is usually wrapped and indented. The strict decoding below
        // would stop at the first such character, so white space goes first.
        qsBase64.remove(QRegularExpression(QStringLiteral("[ \t\r\n]")));
        // A character outside Latin-1 becomes '?', which is no base64 character either.
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(qsBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Tests the decoding status, not the length, so an empty <data/> gives an empty byte array
        // and no failure.
        if (!decoded)
            return Fail(QStringLiteral("<data> does not hold base64"));
        return decoded.decoded;
    }

    // Records the first reason (with its place in the input) and gives the failure value.
    QVariant Fail(const QString& qsReason)
    {
        // A failure passes through callers that may call Fail() again with a more general reason.
        // Keeping the first one preserves the innermost cause and the position where it was found.
        if (m_qsError.isEmpty())
            m_qsError = QStringLiteral("line %1, column %2: %3")
                            .arg(m_reader.lineNumber())
                            .arg(m_reader.columnNumber())
                            .arg(qsReason);
        return QVariant();
    }

    QXmlStreamReader m_reader;
    const CPropertyList::AfterRoot m_afterRoot;
    // Empty as long as nothing has failed; NextToken() uses that as its condition to go on.
    QString m_qsError;
};

// Writes one value into its own buffer. The buffer and the error are not reset, so an object
// serves for a single Write(). Children are preceded by their line break and indentation, and a
// value leaves the output right behind its end tag.
class PlistWriter
{
public:
    // The layout is written by hand: Apple's tools put the root value at column 0,
    // where the stream writer's own formatting would indent it below <plist>.
    PlistWriter()
        : m_writer(&m_baOutput)
    {}

    // Gives an empty array on failure, even though part of the document may already be in the
    // buffer. A success is never empty, since it holds at least the XML declaration.
    QByteArray Write(const QVariant& value)
    {
        m_writer.writeStartDocument();
        m_writer.writeCharacters(QStringLiteral("\n"));
        m_writer.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
        m_writer.writeCharacters(QStringLiteral("\n"));
        m_writer.writeStartElement(QStringLiteral("plist"));
        m_writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        NewLine(1);
        if (!WriteValue(value, 1, QStringLiteral("/")))
            return QByteArray();
        NewLine(1);
        m_writer.writeEndElement();
        // Ends the document with a line break.
        m_writer.writeEndDocument();
        // The stream writer does not report errors from its single calls; they add up to this one
        // flag, which is checked once at the end.
        if (m_writer.hasError()) {
            m_qsError = QStringLiteral("the property list could not be written");
            return QByteArray();
        }
        return m_baOutput;
    }

    QString Error() const { return m_qsError; }

private:
    bool WriteValue(const QVariant& value, int nDepth, const QString& qsPath)
    {
        // The same limit and counting as in the reader, so nesting that is written here is also
        // accepted by Parse().
        if (nDepth > CPropertyList::kMaxDepth)
            return Fail(QStringLiteral("the value at %1 is nested deeper than %2 levels")
                            .arg(qsPath)
                            .arg(CPropertyList::kMaxDepth));

        switch (value.userType()) {
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            // toMap() also turns a hash into a map, whose keys come out sorted.
            return WriteDict(value.toMap(), nDepth, qsPath);
        case QMetaType::QVariantList:
        // toList() turns a string list into a list of string values, so one loop serves both
        // types.
        case QMetaType::QStringList: {
            const QVariantList list = value.toList();
            m_writer.writeStartElement(QStringLiteral("array"));
            for (int i = 0; i < list.size(); ++i) {
                NewLine(nDepth + 1);
                // The index becomes part of the path in error reasons: the first item of the array
                // under key a is at /a/0.
                if (!WriteValue(list.at(i), nDepth + 1, ChildPath(qsPath, QString::number(i))))
                    return false;
            }
            EndContainer(!list.isEmpty(), nDepth);
            return true;
        }
        case QMetaType::QString:
            return WriteTextElement(QStringLiteral("string"), value.toString(), QStringLiteral("string"), qsPath);
        case QMetaType::Int:
        case QMetaType::LongLong:
            m_writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return true;
        // Unsigned values are kept apart because the signed conversion would turn
        // 18446744073709551615 into -1.
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            m_writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            m_writer.writeTextElement(QStringLiteral("real"), RealText(value.toDouble()));
            return true;
        case QMetaType::Bool:
            m_writer.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            return true;
        case QMetaType::QDateTime: {
            // Converted because the format ends in a literal Z: 12:00 at an offset of +02:00 is
            // written as 10:00:00Z. The year bounds keep to the four digits that ReadDate()
            // requires. Fractions of a second are not written.
            const QDateTime dateTime = value.toDateTime().toUTC();
            if (!dateTime.isValid() || dateTime.date().year() < 1 || dateTime.date().year() > 9999)
                return Fail(QStringLiteral("the date at %1 is not a valid date of the years 1 to 9999").arg(qsPath));
            m_writer.writeTextElement(QStringLiteral("date"), dateTime.toString(kDateFormat));
            return true;
        }
        case QMetaType::QByteArray:
            m_writer.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
            return true;
        default:
            break;
        }
        // A property list has no null. An invalid QVariant, say from a null item in a list, gets
        // its own reason, since it has no type worth naming.
        if (!value.isValid())
            return Fail(QStringLiteral("the value at %1 is empty").arg(qsPath));
        return Fail(QStringLiteral("the value at %1 has the type %2, which a property list cannot hold")
                        .arg(qsPath, QString::fromLatin1(value.typeName())));
    }

    bool WriteDict(const QVariantMap& map, int nDepth, const QString& qsPath)
    {
        m_writer.writeStartElement(QStringLiteral("dict"));
        // Key and value stand on separate lines, both one level below the <dict>. For {a: 1} at
        // depth 1 the lines are <dict>, tab <key>a</key>, tab <integer>1</integer>, </dict>.
        // QVariantMap iterates in key order, so equal maps give equal output.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString qsChildPath = ChildPath(qsPath, it.key());
            NewLine(nDepth + 1);
            if (!WriteTextElement(QStringLiteral("key"), it.key(), QStringLiteral("key"), qsChildPath))
                return false;
            NewLine(nDepth + 1);
            if (!WriteValue(it.value(), nDepth + 1, qsChildPath))
                return false;
        }
        EndContainer(!map.isEmpty(), nDepth);
        return true;
    }

    // A line break and the indentation of a value at nDepth: the root value (depth 1)
    // at column 0, one tab per level below it.
    void NewLine(int nDepth) { m_writer.writeCharacters(QLatin1Char('\n') + QString(nDepth - 1, QLatin1Char('\t'))); }

    // Closes the container at nDepth; an empty one stays a single <dict/> or <array/>.
    void EndContainer(bool bHasChildren, int nDepth)
    {
        // A line break written after the start tag would force a separate end tag, so it is left
        // out when there are no children.
        if (bHasChildren)
            NewLine(nDepth);
        m_writer.writeEndElement();
    }

    // Writes <tag>text</tag>. A carriage return is written as a character reference,
    // since a reader turns a literal one into a line feed.
    bool WriteTextElement(const QString& qsTag, const QString& qsText, const QString& qsWhat, const QString& qsPath)
    {
        // Checked before the start tag is written. The element name and the path together tell the
        // caller whether a key or a value is at fault.
        const qint64 nForbidden = ForbiddenCharacter(qsText);
        if (nForbidden >= 0)
            return Fail(ForbiddenCharacterReason(QStringLiteral("the %1 at %2").arg(qsWhat, qsPath), nForbidden));
        m_writer.writeStartElement(qsTag);
        // The parts are joined again by the reference: "a\rb" becomes a&#13;b, and text without a
        // carriage return is a single part written as it is.
        const QStringList qslParts = qsText.split(QLatin1Char('\r'));
        for (int i = 0; i < qslParts.size(); ++i) {
            if (i > 0)
                m_writer.writeEntityReference(QStringLiteral("#13"));
            m_writer.writeCharacters(qslParts.at(i));
        }
        m_writer.writeEndElement();
        return true;
    }

    // Shortest text that reads back as the same double.
    static QString RealText(double dValue)
    {
        // The names written for NaN and the infinities are among those ReadReal() accepts, so
        // these values survive a round trip.
        if (std::isnan(dValue))
            return QStringLiteral("nan");
        if (std::isinf(dValue))
            return dValue > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        // Negative zero compares equal to zero, so only the sign bit tells them apart.
        if (dValue == 0.0 && std::signbit(dValue))
            return QStringLiteral("-0.0");
        // For example, 0.1 is written as 0.1 and not with the seventeen digits a fixed precision
        // would need.
        return QString::number(dValue, 'g', QLocale::FloatingPointShortest);
    }

    // Builds the paths used in error reasons. The root is "/" and already ends in a slash, so key
    // a gives /a and not //a; item 0 below that gives /a/0.
    static QString ChildPath(const QString& qsPath, const QString& qsName)
    {
        return qsPath.endsWith(QLatin1Char('/')) ? qsPath + qsName : qsPath + QLatin1Char('/') + qsName;
    }

    // Unlike the reader's Fail(), this overwrites. That loses nothing, because callers return at
    // once on false without giving a reason of their own.
    bool Fail(const QString& qsReason)
    {
        m_qsError = qsReason;
        return false;
    }

    // Must be declared before m_writer: members are constructed in this order and destroyed in
    // reverse, and m_writer holds a pointer to this buffer.
    QByteArray m_baOutput;
    QXmlStreamWriter m_writer;
    QString m_qsError;
};

void SetError(QString* pqsError, const QString& qsError)
{
    // Callers that do not want the reason pass null.
    if (pqsError)
        *pqsError = qsError;
}

} // namespace

QVariant CPropertyList::Parse(const QByteArray& baXml, QString* pqsError, AfterRoot afterRoot)
{
    // Checked before a reader exists, so oversized input costs no parsing. Input of exactly
    // kMaxInputSize bytes is still accepted.
    if (baXml.size() > kMaxInputSize) {
        SetError(pqsError, QStringLiteral("the property list is larger than %1 bytes").arg(kMaxInputSize));
        return QVariant();
    }
    PlistReader reader(baXml, afterRoot);
    const QVariant value = reader.ReadDocument();
    // Success clears the caller's string, so a reason from an earlier call does not linger.
    // Whether parsing worked is told by the validity of the result.
    SetError(pqsError, value.isValid() ? QString() : reader.Error());
    return value;
}

QByteArray CPropertyList::Serialize(const QVariant& value, QString* pqsError)
{
    PlistWriter writer;
    const QByteArray baOutput = writer.Write(value);
    // An empty result can stand for failure here because a written document is never empty.
    SetError(pqsError, baOutput.isEmpty() ? writer.Error() : QString());
    return baOutput;
}
