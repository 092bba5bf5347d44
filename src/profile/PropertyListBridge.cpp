#include "profile/PropertyListBridge.h"

#include "platform/LogCategories.h"
#include "settings/CSettingsFile.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

namespace {

const QString kTextKey = QStringLiteral("text");

bool IsNameStartChar(uint nChar)
{
    return nChar == ':' || nChar == '_' || (nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z') ||
           (nChar >= 0xC0 && nChar <= 0xD6) || (nChar >= 0xD8 && nChar <= 0xF6) || (nChar >= 0xF8 && nChar <= 0x2FF) ||
           (nChar >= 0x370 && nChar <= 0x37D) || (nChar >= 0x37F && nChar <= 0x1FFF) ||
           (nChar >= 0x200C && nChar <= 0x200D) || (nChar >= 0x2070 && nChar <= 0x218F) ||
           (nChar >= 0x2C00 && nChar <= 0x2FEF) || (nChar >= 0x3001 && nChar <= 0xD7FF) ||
           (nChar >= 0xF900 && nChar <= 0xFDCF) || (nChar >= 0xFDF0 && nChar <= 0xFFFD) ||
           (nChar >= 0x10000 && nChar <= 0xEFFFF);
}

bool IsNameChar(uint nChar)
{
    return IsNameStartChar(nChar) || nChar == '-' || nChar == '.' || (nChar >= '0' && nChar <= '9') || nChar == 0xB7 ||
           (nChar >= 0x300 && nChar <= 0x36F) || (nChar >= 0x203F && nChar <= 0x2040);
}

// QDom creates elements and attributes of any name and writes them out as they are,
// so a key from an outside profile that is no XML name would make the settings file
// written from the model unreadable. The name must follow XML's rules and be taken, as
// an element and as an attribute name, by the reader of settings files itself (which
// refuses some names the rules allow, such as U+FFFD, what invalid UTF-8 decodes to).
bool IsXmlName(const QString& qsName)
{
    const QVector<uint> codePoints = qsName.toUcs4();
    if (codePoints.isEmpty() || !IsNameStartChar(codePoints.first()))
        return false;
    for (uint nChar : codePoints) {
        if (!IsNameChar(nChar))
            return false;
    }
    QDomDocument probe;
    return LoadXmlDocumentFromBytes(QStringLiteral("<%1 %1=\"\"/>").arg(qsName).toUtf8(), &probe);
}

QVariantMap ElementToDictionary(const QDomElement& element, int nDepth)
{
    QVariantMap dictionary;
    if (element.isNull())
        return dictionary;

    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        dictionary.insert(attribute.name(), attribute.value());
    }

    bool bDeeperLeftOut = false;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            if (nDepth >= kBridgeMaxDepth) {
                bDeeperLeftOut = true;
                continue;
            }
            const QDomElement childElement = child.toElement();
            const QString qsKey = childElement.tagName();
            const QVariant childDictionary = ElementToDictionary(childElement, nDepth + 1);
            const auto it = dictionary.find(qsKey);
            if (it == dictionary.end()) {
                dictionary.insert(qsKey, childDictionary);
            } else if (it->userType() == QMetaType::QVariantList) {
                QVariantList list = it->toList();
                list.append(childDictionary);
                *it = list;
            } else {
                *it = QVariantList{*it, childDictionary};
            }
        }
        // isText() is true for CDATA sections as well, which are not read.
        else if (child.nodeType() == QDomNode::TextNode) {
            const QString qsText = child.nodeValue();
            if (!qsText.trimmed().isEmpty())
                dictionary.insert(kTextKey, qsText);
        }
    }
    if (bDeeperLeftOut)
        qCWarning(lcProfile).noquote() << QStringLiteral("[QDomElementToNSDictionary] Elements nested deeper than "
                                                         "%1 levels are left out under <%2>")
                                              .arg(kBridgeMaxDepth)
                                              .arg(element.tagName());
    return dictionary;
}

QDomElement ValueToElement(QDomDocument& document, const QString& qsName, const QVariant& value, int nDepth)
{
    QDomElement element = document.createElement(qsName);

    if (value.userType() == QMetaType::QString) {
        element.appendChild(document.createTextNode(value.toString()));
        return element;
    }
    if (value.userType() != QMetaType::QVariantMap)
        return element;

    const QVariantMap dictionary = value.toMap();
    bool bDeeperLeftOut = false;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QString& qsKey = it.key();
        const int nType = it->userType();
        if (!IsXmlName(qsKey)) {
            qCWarning(lcProfile).noquote()
                << QStringLiteral("[dictToQDomElement] Key is not an XML name, skipped: %1").arg(qsKey);
        } else if (nType == QMetaType::QString) {
            element.setAttribute(qsKey, it->toString());
        } else if (nType == QMetaType::QVariantMap || nType == QMetaType::QVariantList) {
            if (nDepth >= kBridgeMaxDepth) {
                bDeeperLeftOut = true;
                continue;
            }
            const QVariantList items = nType == QMetaType::QVariantList ? it->toList() : QVariantList{*it};
            for (const QVariant& item : items)
                element.appendChild(ValueToElement(document, qsKey, item, nDepth + 1));
        } else {
            qCWarning(lcProfile).noquote() << QStringLiteral("[dictToQDomElement] Unsupported type for key %1: %2")
                                                  .arg(qsKey, QString::fromLatin1(it->typeName()));
        }
    }
    if (bDeeperLeftOut)
        qCWarning(lcProfile).noquote()
            << QStringLiteral("[dictToQDomElement] Values nested deeper than %1 levels are left out under <%2>")
                   .arg(kBridgeMaxDepth)
                   .arg(qsName);
    return element;
}

} // namespace

QVariantMap QDomElementToNSDictionary(const QDomElement& element)
{
    return ElementToDictionary(element, 1);
}

QDomElement dictToQDomElement(QDomDocument& document, const QString& name, const QVariant& value)
{
    return ValueToElement(document, name, value, 1);
}

QDomElement QDomElementFromNSDictionary(const QString& name, const QVariant& dictionary)
{
    // QDom does not keep a document alive for its elements: an element of a document that
    // ended here would point into freed memory. This one belongs to a document that lives
    // as long as the thread and stands in it alone (no parent, no siblings), so nothing
    // gathers there; whoever keeps the tree for longer copies it (the model does).
    thread_local QDomDocument s_owner;
    QDomElement element = dictToQDomElement(s_owner, name, dictionary);
    CSettingsFile::PrintDomElement(name + QStringLiteral("[debug] ==== QDomElementFromNSDictionary :"), element);
    return element;
}
