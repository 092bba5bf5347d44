#include "formats/CXarSignedWriter.h"

#include "formats/CXarReader.h"
#include "formats/CXarTocWriter.h"
#include "formats/XarFormat.h"
#include "platform/CDigest.h"
#include "platform/LogCategories.h"
#include "platform/PositionalIo.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int kChecksumSize = 20;
// Apple's tools wrap the base64 of a certificate at 72 characters with CR LF.
constexpr int kBase64LineLength = 72;

// Deeper nesting than this is no table of contents Apple's tools write.
constexpr int kMaxNesting = 4096;

// The open elements of a table of contents, and how many of them are entries.
class CElementStack
{
public:
    // False when the element nests too deeply.
    bool Push(const QStringRef& name)
    {
        m_qslNames << name.toString();
        m_nFiles += name == QLatin1String("file") ? 1 : 0;
        return m_qslNames.size() <= kMaxNesting;
    }
    void Pop()
    {
        if (m_qslNames.isEmpty())
            return;
        m_nFiles -= m_qslNames.last() == QLatin1String("file") ? 1 : 0;
        m_qslNames.removeLast();
    }
    // Inside an element of an entry that places bytes in the heap: its data or one of
    // its extended attributes.
    bool InHeapReference() const
    {
        return m_nFiles > 0 && (m_qslNames.last() == QLatin1String("data") || m_qslNames.last() == QLatin1String("ea"));
    }
    bool InToc() const { return m_qslNames.size() == 2 && m_qslNames.at(1) == QLatin1String("toc"); }

private:
    QStringList m_qslNames;
    int m_nFiles = 0;
};

bool IsSignatureElement(const QStringRef& name)
{
    return name == QLatin1String(Xar::kSignatureElement) || name == QLatin1String(Xar::kExtraSignatureElement) ||
           name == QLatin1String("signature-creation-time");
}

QString WrappedBase64(const QByteArray& baDer)
{
    const QString qsBase64 = QString::fromLatin1(baDer.toBase64());
    QStringList qslLines;
    for (int i = 0; i < qsBase64.size(); i += kBase64LineLength)
        qslLines << qsBase64.mid(i, kBase64LineLength);
    return qslLines.join(QStringLiteral("\r\n"));
}

} // namespace

bool CXarSignedWriter::Write(CXarReader& reader, const QVector<XarSignatureSlot>& places, const Signer& sign, int nFd)
{
    if (!CollectDataRange(reader))
        return false;
    std::uint64_t nSignaturesEnd = kChecksumSize;
    for (const XarSignatureSlot& place : places)
        nSignaturesEnd += place.nSize;

    QByteArray baXml;
    QByteArray baCompressed;
    if (!RewriteToc(reader.TocXml(), places, nSignaturesEnd, &baXml))
        return false;
    if (!CXarTocWriter::Compress(baXml, &baCompressed))
        return Fail(QStringLiteral("Cannot compress the table of contents"));

    CDigest digest;
    if (!digest.Init(QStringLiteral("sha1")))
        return Fail(QStringLiteral("Cannot start the SHA-1 checksum"));
    digest.Update(baCompressed.constData(), std::size_t(baCompressed.size()));
    const QByteArray baChecksum = QByteArray::fromHex(digest.FinalHex());
    if (baChecksum.size() != kChecksumSize)
        return Fail(QStringLiteral("Cannot compute the checksum of the table of contents"));

    QVector<QByteArray> signatures;
    QString qsError;
    if (!sign(baChecksum, &signatures, &qsError))
        return Fail(qsError);
    if (signatures.size() != places.size())
        return Fail(QStringLiteral("%1 signatures were made for %2 places").arg(signatures.size()).arg(places.size()));

    const std::uint64_t nHeapStart = Xar::kHeaderSize + std::uint64_t(baCompressed.size());
    if (!WriteAt(nFd, CXarTocWriter::Header(std::uint64_t(baCompressed.size()), std::uint64_t(baXml.size())), 0) ||
        !WriteAt(nFd, baCompressed, Xar::kHeaderSize) || !WriteAt(nFd, baChecksum, nHeapStart))
        return false;
    std::uint64_t nPosition = nHeapStart + kChecksumSize;
    for (int i = 0; i < places.size(); ++i) {
        const QByteArray& baSignature = signatures.at(i);
        if (std::uint64_t(baSignature.size()) > places.at(i).nSize)
            return Fail(QStringLiteral("The %1 signature takes %2 bytes; %3 are reserved for it")
                            .arg(places.at(i).qsStyle)
                            .arg(baSignature.size())
                            .arg(places.at(i).nSize));
        const QByteArray baPadded = baSignature + QByteArray(int(places.at(i).nSize) - baSignature.size(), '\0');
        if (!WriteAt(nFd, baPadded, nPosition))
            return false;
        nPosition += places.at(i).nSize;
    }
    if (m_bHasData && !reader.CopyHeap(m_nDataStart, m_nDataEnd - m_nDataStart, nFd, nPosition))
        return Fail(reader.ErrorString());
    return true;
}

bool CXarSignedWriter::CollectDataRange(CXarReader& reader)
{
    m_bHasData = false;
    QXmlStreamReader xml(reader.TocXml());
    CElementStack stack;
    std::uint64_t nOffset = 0;
    std::uint64_t nLength = 0;
    bool bOffset = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool bReference = stack.InHeapReference();
            if (bReference && (xml.name() == QLatin1String("offset") || xml.name() == QLatin1String("length"))) {
                const bool bIsOffset = xml.name() == QLatin1String("offset");
                if (!Xar::ParseNumber(xml.readElementText(), bIsOffset ? &nOffset : &nLength))
                    return Fail(QStringLiteral("An entry of the table of contents has an invalid offset or length"));
                bOffset = bOffset || bIsOffset;
                continue;
            }
            if (!stack.Push(xml.name()))
                return Fail(
                    QStringLiteral("The table of contents nests elements more than %1 levels deep").arg(kMaxNesting));
            if (stack.InHeapReference()) {
                nOffset = nLength = 0;
                bOffset = false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.InHeapReference() && bOffset) {
                if (nOffset > reader.HeapSize() || nLength > reader.HeapSize() - nOffset)
                    return Fail(QStringLiteral("The table of contents places data beyond the end of the file"));
                m_nDataStart = m_bHasData ? std::min(m_nDataStart, nOffset) : nOffset;
                m_nDataEnd = m_bHasData ? std::max(m_nDataEnd, nOffset + nLength) : nOffset + nLength;
                m_bHasData = true;
                bOffset = false;
            }
            stack.Pop();
        }
    }
    if (xml.hasError())
        return Fail(QStringLiteral("The table of contents is not well-formed XML: %1").arg(xml.errorString()));
    return true;
}

bool CXarSignedWriter::RewriteToc(const QByteArray& baToc, const QVector<XarSignatureSlot>& places,
                                  std::uint64_t nSignaturesEnd, QByteArray* pbaXml)
{
    // Namespace declarations stay plain attributes, so they are copied as written.
    QXmlStreamReader xml(baToc);
    xml.setNamespaceProcessing(false);
    QByteArray baXml;
    QXmlStreamWriter out(&baXml);
    CElementStack stack;
    // White space is held back until the next token, so that a dropped element takes
    // the line it stood on with it.
    QString qsPendingSpace;
    int nSkipDepth = 0;
    bool bChecksumWritten = false;
    const auto flush = [&]() {
        if (!qsPendingSpace.isEmpty())
            out.writeCharacters(qsPendingSpace);
        qsPendingSpace.clear();
    };
    const auto writeSignatures = [&](const QString& qsIndent) {
        const QString qsChild = qsIndent + QLatin1Char(' ');
        std::uint64_t nOffset = kChecksumSize;
        for (const XarSignatureSlot& place : places) {
            out.writeCharacters(qsIndent);
            out.writeStartElement(place.qsElement);
            out.writeAttribute(QStringLiteral("style"), place.qsStyle);
            out.writeCharacters(qsChild);
            out.writeTextElement(QStringLiteral("offset"), QString::number(nOffset));
            out.writeCharacters(qsChild);
            out.writeTextElement(QStringLiteral("size"), QString::number(place.nSize));
            out.writeCharacters(qsChild);
            out.writeStartElement(QStringLiteral("KeyInfo"));
            out.writeAttribute(QStringLiteral("xmlns"), QLatin1String(Xar::kKeyInfoNamespace));
            out.writeCharacters(qsChild + QLatin1Char(' '));
            out.writeStartElement(QStringLiteral("X509Data"));
            for (const QByteArray& baCertificate : place.certificates) {
                out.writeCharacters(qsChild + QStringLiteral("  "));
                out.writeTextElement(QStringLiteral("X509Certificate"), WrappedBase64(baCertificate));
            }
            out.writeCharacters(qsChild + QLatin1Char(' '));
            out.writeEndElement();
            out.writeCharacters(qsChild);
            out.writeEndElement();
            out.writeCharacters(qsIndent);
            out.writeEndElement();
            nOffset += place.nSize;
        }
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (nSkipDepth > 0) {
            nSkipDepth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
            continue;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // The reader reports no white space before the root element.
            out.writeStartDocument();
            out.writeCharacters(QStringLiteral("\n"));
            break;
        case QXmlStreamReader::EndDocument:
            out.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (stack.InToc() && (IsSignatureElement(xml.name()) || xml.name() == QLatin1String("checksum"))) {
                // Earlier signatures go; the first checksum becomes SHA-1 at the start of
                // the heap, followed by the new signatures.
                nSkipDepth = 1;
                const QString qsIndent = qsPendingSpace;
                qsPendingSpace.clear();
                if (xml.name() != QLatin1String("checksum") || bChecksumWritten)
                    break;
                bChecksumWritten = true;
                const QString qsChild = qsIndent + QLatin1Char(' ');
                out.writeCharacters(qsIndent);
                out.writeStartElement(QStringLiteral("checksum"));
                out.writeAttribute(QStringLiteral("style"), QStringLiteral("sha1"));
                out.writeCharacters(qsChild);
                out.writeTextElement(QStringLiteral("offset"), QStringLiteral("0"));
                out.writeCharacters(qsChild);
                out.writeTextElement(QStringLiteral("size"), QString::number(kChecksumSize));
                out.writeCharacters(qsIndent);
                out.writeEndElement();
                writeSignatures(qsIndent);
                break;
            }
            flush();
            out.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            if (stack.InHeapReference() && xml.name() == QLatin1String("offset")) {
                std::uint64_t nOffset = 0;
                if (!Xar::ParseNumber(xml.readElementText(), &nOffset) || nOffset < m_nDataStart)
                    return Fail(QStringLiteral("An entry of the table of contents has an invalid offset"));
                out.writeCharacters(QString::number(nOffset - m_nDataStart + nSignaturesEnd));
                out.writeEndElement();
                break;
            }
            if (!stack.Push(xml.name()))
                return Fail(
                    QStringLiteral("The table of contents nests elements more than %1 levels deep").arg(kMaxNesting));
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            out.writeEndElement();
            stack.Pop();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isWhitespace()) {
                qsPendingSpace += xml.text();
                break;
            }
            flush();
            if (xml.isCDATA())
                out.writeCDATA(xml.text().toString());
            else
                out.writeCharacters(xml.text().toString());
            break;
        case QXmlStreamReader::Comment:
            flush();
            out.writeComment(xml.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            flush();
            out.writeProcessingInstruction(xml.processingInstructionTarget().toString(),
                                           xml.processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return Fail(QStringLiteral("The table of contents has a document type declaration or an unknown entity"));
        default:
            break;
        }
    }
    if (xml.hasError())
        return Fail(QStringLiteral("The table of contents is not well-formed XML: %1").arg(xml.errorString()));
    if (!bChecksumWritten)
        return Fail(QStringLiteral("The table of contents does not say where its checksum is"));
    if (std::uint64_t(baXml.size()) > Xar::kMaxTocSize)
        return Fail(QStringLiteral("The signed table of contents would be larger than %1 bytes").arg(Xar::kMaxTocSize));
    *pbaXml = baXml;
    return true;
}

bool CXarSignedWriter::WriteAt(int nFd, const QByteArray& baData, std::uint64_t nOffset)
{
    QString qsError;
    if (!WriteAllAt(nFd, baData.constData(), std::size_t(baData.size()), nOffset, &qsError))
        return Fail(QStringLiteral("The signed archive: %1").arg(qsError));
    return true;
}

bool CXarSignedWriter::Fail(const QString& qsReason)
{
    qCWarning(lcPackage).noquote() << qsReason;
    m_qsError = qsReason;
    return false;
}
