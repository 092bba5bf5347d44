#include "settings/SafeXml.h"

#include "platform/LogCategories.h"

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringRef>
#include <QTextCodec>
#include <QVector>

namespace {

constexpr qint64 kSequentialChunkSize = qint64(64) * 1024;

bool Refuse(const QString& qsReason, QString* pqsError)
{
    qCWarning(lcSettings).noquote() << qsReason;
    if (pqsError)
        *pqsError = qsReason;
    return false;
}

QString TooLargeReason(const QString& qsSource)
{
    return QStringLiteral("%1 is larger than %2 bytes").arg(qsSource).arg(kXmlMaxFileSize);
}

// The codec the bytes are written in: a byte-order mark decides, then a BOM-less
// UTF-16 "<", then the encoding the XML declaration names, else UTF-8. Null when the
// declared encoding is unknown.
QTextCodec* DetectCodec(const QByteArray& baXml, QString* pqsDeclared)
{
    if (QTextCodec* pCodec = QTextCodec::codecForUtfText(baXml, nullptr))
        return pCodec;
    if (baXml.size() >= 2 && baXml.at(0) == '<' && baXml.at(1) == '\0')
        return QTextCodec::codecForName("UTF-16LE");
    if (baXml.size() >= 2 && baXml.at(0) == '\0' && baXml.at(1) == '<')
        return QTextCodec::codecForName("UTF-16BE");

    // An ASCII-compatible encoding: the declaration, if any, is plain ASCII at the start.
    static const QRegularExpression reDeclaration(
        QStringLiteral("^<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([A-Za-z][A-Za-z0-9._-]*)[\"']"));
    const QRegularExpressionMatch match = reDeclaration.match(QString::fromLatin1(baXml.left(256)));
    if (!match.hasMatch())
        return QTextCodec::codecForName("UTF-8");
    *pqsDeclared = match.captured(1);
    return QTextCodec::codecForName(pqsDeclared->toLatin1());
}

bool IsReferenceNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('#') || c == QLatin1Char('_') || c == QLatin1Char(':') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

// A reference the parser would misread, and the text to give it instead.
struct Replacement
{
    int nPos;
    int nLength;
    uint nCharacter;
};

// Checks the references in qsText from nFrom up to nTo (text or an attribute value).
// With internal DTD subsets refused, no entity is ever declared, so a named reference
// must be one of the five XML predefines; QDom would otherwise take an undeclared one
// for an empty text. A numeric reference must name a character XML allows, which QDom
// does not check either. What is no reference at all ("&" alone) the parser refuses.
// QDom cuts a character above U+FFFF to its low 16 bits ("&#x1F600;" reads as U+F600),
// so such a reference is added to *pReplacements to be given as the character itself.
bool CheckReferences(const QString& qsText, int nFrom, int nTo, QVector<Replacement>* pReplacements, QString* pqsReason)
{
    // A name stops at the first character that cannot be part of it, so every character
    // of the range is looked at once, however many "&" it has.
    const QChar* pText = qsText.constData();
    for (int nPos = nFrom; nPos < nTo; ++nPos) {
        if (pText[nPos] != QLatin1Char('&'))
            continue;
        int nEnd = nPos + 1;
        while (nEnd < nTo && IsReferenceNameCharacter(pText[nEnd]))
            ++nEnd;
        const QStringRef name = qsText.midRef(nPos + 1, nEnd - nPos - 1);
        const int nStart = nPos;
        nPos = nEnd - 1;
        if (nEnd >= nTo || pText[nEnd] != QLatin1Char(';') || name.isEmpty())
            continue;
        if (name.at(0) != QLatin1Char('#')) {
            if (name == QLatin1String("amp") || name == QLatin1String("lt") || name == QLatin1String("gt") ||
                name == QLatin1String("quot") || name == QLatin1String("apos"))
                continue;
            *pqsReason = QStringLiteral("it refers to the undeclared entity &%1;").arg(name.left(40));
            return false;
        }
        const bool bHex = name.startsWith(QLatin1String("#x"));
        const QStringRef digits = name.mid(bHex ? 2 : 1);
        if (digits.isEmpty())
            continue;
        bool bOk = false;
        const uint nCharacter = digits.toUInt(&bOk, bHex ? 16 : 10);
        const bool bAllowed =
            bOk && (nCharacter == 0x9 || nCharacter == 0xA || nCharacter == 0xD ||
                    (nCharacter >= 0x20 && nCharacter <= 0xD7FF) || (nCharacter >= 0xE000 && nCharacter <= 0xFFFD) ||
                    (nCharacter >= 0x10000 && nCharacter <= 0x10FFFF));
        if (!bAllowed) {
            *pqsReason = QStringLiteral("it refers to the character &%1;, which XML does not allow").arg(name.left(40));
            return false;
        }
        if (nCharacter > 0xFFFF)
            pReplacements->append({nStart, name.size() + 2, nCharacter});
    }
    return true;
}

// Where qsText holds its first character that XML 1.0 does not allow (a NUL, a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF, half a
// surrogate pair), with that character in *pnCharacter; -1 when there is none. QDom
// drops a raw NUL and keeps other control characters, which no XML parser accepts.
int ForbiddenCharacterAt(const QString& qsText, uint* pnCharacter)
{
    const QChar* pText = qsText.constData();
    const int nLength = qsText.size();
    for (int i = 0; i < nLength; ++i) {
        const ushort c = pText[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < nLength && pText[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        *pnCharacter = c;
        return i;
    }
    return -1;
}

// "line 3, column 7" of the character at nPos, both counted from 1, as parsers give them.
QString LineAndColumn(const QString& qsText, int nPos)
{
    const int nLine = 1 + qsText.leftRef(nPos).count(QLatin1Char('\n'));
    const int nLineStart = nPos > 0 ? qsText.lastIndexOf(QLatin1Char('\n'), nPos - 1) + 1 : 0;
    return QStringLiteral("line %1, column %2").arg(nLine).arg(nPos - nLineStart + 1);
}

// The attribute name that ends just before the "=" at nEquals (spaces may stand between).
QStringRef AttributeNameBefore(const QString& qsText, int nEquals)
{
    const QChar* pText = qsText.constData();
    int nEnd = nEquals;
    while (nEnd > 0 && pText[nEnd - 1].isSpace())
        --nEnd;
    int nStart = nEnd;
    while (nStart > 0 && !pText[nStart - 1].isSpace() && pText[nStart - 1] != QLatin1Char('"') &&
           pText[nStart - 1] != QLatin1Char('\'') && pText[nStart - 1] != QLatin1Char('<'))
        --nStart;
    return qsText.midRef(nStart, nEnd - nStart);
}

// Walks the markup once and checks the depth, node and DTD bounds, the references
// (see CheckReferences), in text and attribute values, and that no start tag repeats
// an attribute (QDom lets the later value win). A repeated attribute makes the text
// ill-formed: its position goes to *pnMalformedAt, which is -1 for the other refusals. Markup is recognised
// as XML has it (comments, CDATA sections, processing instructions, the DOCTYPE, end
// tags, start tags with quoted attribute values), so for every part the parser accepts,
// these counts are the ones the parser builds. Where the text stops being well-formed,
// the walk may stop early: the parser then fails at or before that point.
// QXmlStreamReader is not used for this pass: its check for repeated attributes takes
// time quadratic in their number (4 s for 40,000 in one tag with Qt 5.15), so one tag
// of a 64 MiB file could stall it for hours.
bool CheckBounds(const QString& qsText, QVector<Replacement>* pReplacements, QString* pqsReason, int* pnMalformedAt)
{
    *pnMalformedAt = -1;
    const QChar* pText = qsText.constData();
    const int nLength = qsText.size();
    int nDepth = 0;
    qint64 nNodes = 0;

    const auto AddNodes = [&](qint64 nCount) {
        nNodes += nCount;
        if (nNodes <= kXmlMaxNodes)
            return true;
        *pqsReason = QStringLiteral("it has more than %1 nodes").arg(kXmlMaxNodes);
        return false;
    };
    // Position just after the terminator, or -1 when the text ends first.
    const auto SkipPast = [&](int nFrom, QLatin1String terminator) {
        const int nAt = qsText.indexOf(terminator, nFrom);
        return nAt < 0 ? -1 : nAt + terminator.size();
    };

    int nPos = 0;
    int nTextStart = 0;
    while ((nPos = qsText.indexOf(QLatin1Char('<'), nPos)) >= 0) {
        if (!CheckReferences(qsText, nTextStart, nPos, pReplacements, pqsReason))
            return false;
        const QStringRef markup = qsText.midRef(nPos);
        if (markup.startsWith(QLatin1String("<!--"))) {
            nPos = SkipPast(nPos + 4, QLatin1String("-->"));
            if (!AddNodes(1))
                return false;
        } else if (markup.startsWith(QLatin1String("<![CDATA["))) {
            nPos = SkipPast(nPos + 9, QLatin1String("]]>"));
            if (!AddNodes(1))
                return false;
        } else if (markup.startsWith(QLatin1String("<?"))) {
            nPos = SkipPast(nPos + 2, QLatin1String("?>"));
            if (!AddNodes(1))
                return false;
        } else if (markup.startsWith(QLatin1String("<!DOCTYPE"))) {
            // Only an external DOCTYPE is accepted; an internal subset is where
            // entities would be declared.
            QChar cQuote;
            int i = nPos + 9;
            for (; i < nLength; ++i) {
                const QChar c = pText[i];
                if (!cQuote.isNull()) {
                    if (c == cQuote)
                        cQuote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                    cQuote = c;
                else if (c == QLatin1Char('[')) {
                    *pqsReason = QStringLiteral("it has a DTD with an internal subset, which may declare entities");
                    return false;
                } else if (c == QLatin1Char('>'))
                    break;
            }
            nPos = i < nLength ? i + 1 : -1;
        } else if (markup.startsWith(QLatin1String("<!"))) {
            return true; // no other markup starts so; the parser refuses it
        } else if (markup.startsWith(QLatin1String("</"))) {
            --nDepth;
            nPos = SkipPast(nPos + 2, QLatin1String(">"));
        } else {
            // Start tag: its attributes are the "=" outside quoted values. They are
            // counted even when the tag is cut off, since the parser collects them
            // before it notices; their names are collected only up to the node bound.
            qint64 nAttributes = 0;
            QSet<QStringRef> names;
            QChar cQuote;
            int nValueStart = 0;
            int i = nPos + 1;
            for (; i < nLength; ++i) {
                const QChar c = pText[i];
                if (!cQuote.isNull()) {
                    if (c != cQuote)
                        continue;
                    cQuote = QChar();
                    if (!CheckReferences(qsText, nValueStart, i, pReplacements, pqsReason))
                        return false;
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    cQuote = c;
                    nValueStart = i + 1;
                } else if (c == QLatin1Char('=')) {
                    if (nNodes + 1 + ++nAttributes > kXmlMaxNodes)
                        return AddNodes(1 + nAttributes);
                    const QStringRef name = AttributeNameBefore(qsText, i);
                    if (!name.isEmpty() && names.contains(name)) {
                        *pnMalformedAt = name.position();
                        *pqsReason = QStringLiteral("the attribute \"%1\" is given twice").arg(name.left(40));
                        return false;
                    }
                    names.insert(name);
                } else if (c == QLatin1Char('>'))
                    break;
            }
            if (++nDepth > kXmlMaxDepth) {
                *pqsReason = QStringLiteral("it is nested deeper than %1 levels").arg(kXmlMaxDepth);
                return false;
            }
            if (!AddNodes(1 + nAttributes))
                return false;
            if (i >= nLength)
                return true;
            if (pText[i - 1] == QLatin1Char('/'))
                --nDepth;
            nPos = i + 1;
        }
        if (nPos < 0)
            return true; // cut off inside markup; the parser reports it
        nTextStart = nPos;
    }
    return CheckReferences(qsText, nTextStart, nLength, pReplacements, pqsReason);
}

// qsText with each replaced reference turned into its character, in one pass.
QString WithReplacements(const QString& qsText, const QVector<Replacement>& replacements)
{
    if (replacements.isEmpty())
        return qsText;
    QString qsReplaced;
    qsReplaced.reserve(qsText.size());
    int nCopied = 0;
    for (const Replacement& replacement : replacements) {
        qsReplaced += qsText.midRef(nCopied, replacement.nPos - nCopied);
        qsReplaced += QString::fromUcs4(&replacement.nCharacter, 1);
        nCopied = replacement.nPos + replacement.nLength;
    }
    qsReplaced += qsText.midRef(nCopied);
    return qsReplaced;
}

bool ParseBytes(const QByteArray& baXml, const QString& qsSource, QDomDocument* pDoc, QString* pqsError)
{
    if (!pDoc)
        return Refuse(QStringLiteral("Cannot read %1: no document was given").arg(qsSource), pqsError);
    if (baXml.size() > kXmlMaxFileSize)
        return Refuse(TooLargeReason(qsSource), pqsError);

    QString qsDeclared;
    QTextCodec* pCodec = DetectCodec(baXml, &qsDeclared);
    if (!pCodec)
        return Refuse(QStringLiteral("%1 declares the unknown encoding \"%2\"").arg(qsSource, qsDeclared), pqsError);

    // The checks and the parser see the same decoded text (the parser ignores the
    // declared encoding of a QString), but for the references QDom would misread.
    const QString qsText = pCodec->toUnicode(baXml);
    const auto Malformed = [&](int nAt, const QString& qsReason) {
        return Refuse(
            QStringLiteral("%1 is not well-formed XML (%2): %3").arg(qsSource, LineAndColumn(qsText, nAt), qsReason),
            pqsError);
    };
    uint nCharacter = 0;
    const int nForbiddenAt = ForbiddenCharacterAt(qsText, &nCharacter);
    if (nForbiddenAt >= 0)
        return Malformed(nForbiddenAt,
                         QStringLiteral("it holds the character U+%1, which XML does not allow")
                             .arg(QString::number(nCharacter, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    QString qsReason;
    QVector<Replacement> replacements;
    int nMalformedAt = -1;
    if (!CheckBounds(qsText, &replacements, &qsReason, &nMalformedAt))
        return nMalformedAt >= 0 ? Malformed(nMalformedAt, qsReason)
                                 : Refuse(QStringLiteral("%1 is refused: %2").arg(qsSource, qsReason), pqsError);

    QDomDocument doc;
    QString qsParseError;
    int nLine = 0;
    int nColumn = 0;
    if (!doc.setContent(WithReplacements(qsText, replacements), false, &qsParseError, &nLine, &nColumn))
        return Refuse(QStringLiteral("%1 is not well-formed XML (line %2, column %3): %4")
                          .arg(qsSource)
                          .arg(nLine)
                          .arg(nColumn)
                          .arg(qsParseError),
                      pqsError);
    *pDoc = doc;
    return true;
}

} // namespace

bool LoadXmlDocument(const QString& qsPath, QDomDocument* pDoc, QString* pqsError)
{
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(QStringLiteral("Cannot open %1: %2").arg(qsPath, file.errorString()), pqsError);
    return ReadXmlDocument(&file, pDoc, pqsError);
}

bool ReadXmlDocument(QIODevice* pDevice, QDomDocument* pDoc, QString* pqsError, const QString& qsSourceName)
{
    if (!pDevice || !pDevice->isReadable())
        return Refuse(QStringLiteral("The XML source is not open for reading"), pqsError);

    auto* pFile = qobject_cast<QFileDevice*>(pDevice);
    const QString qsSource = !qsSourceName.isEmpty() ? qsSourceName
                             : pFile                 ? pFile->fileName()
                                                     : QStringLiteral("The XML data");

    QByteArray baXml;
    if (!pDevice->isSequential()) {
        // The size is known: a huge file is refused without reading any of it. One
        // byte more than announced is asked for, so a file that grows is noticed.
        const qint64 nSize = pDevice->size() - pDevice->pos();
        if (nSize > kXmlMaxFileSize)
            return Refuse(TooLargeReason(qsSource), pqsError);
        baXml = pDevice->read(nSize + 1);
    } else {
        while (baXml.size() <= kXmlMaxFileSize) {
            const QByteArray baChunk = pDevice->read(kSequentialChunkSize);
            if (baChunk.isEmpty())
                break;
            baXml += baChunk;
        }
    }
    if (pFile && pFile->error() != QFileDevice::NoError)
        return Refuse(QStringLiteral("Cannot read %1: %2").arg(qsSource, pFile->errorString()), pqsError);

    return ParseBytes(baXml, qsSource, pDoc, pqsError);
}

bool LoadXmlDocumentFromBytes(const QByteArray& baXml, QDomDocument* pDoc, QString* pqsError)
{
    return ParseBytes(baXml, QStringLiteral("The XML data"), pDoc, pqsError);
}
