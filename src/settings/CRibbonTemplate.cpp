#include "settings/CRibbonTemplate.h"

#include "platform/LogCategories.h"
#include "settings/SafeXml.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// An attribute that is the number 1, as the template marks its flags.
bool IsSet(const QXmlStreamAttributes& attributes, const QString& qsName)
{
    return attributes.value(qsName).toInt() == 1;
}

bool Refuse(const QString& qsPath, const QString& qsReason)
{
    qCDebug(lcRibbon).noquote() << "Cannot read the ribbon template" << qsPath << ":" << qsReason;
    return false;
}

} // namespace

QString CRibbonTemplate::DefaultPath()
{
    return QStringLiteral(":/EditorXml/EditorXml/RibbonOstrelUI_Init.xml");
}

bool CRibbonTemplate::Load(const QString& qsPath)
{
    m_elements.clear();
    QFile file(qsPath);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(qsPath, file.errorString());
    if (file.size() > kXmlMaxFileSize)
        return Refuse(qsPath, QStringLiteral("it is larger than %1 bytes").arg(kXmlMaxFileSize));
    QXmlStreamReader xml(file.read(kXmlMaxFileSize));

    // The elements open on the way down; the first is the RibbonUI element itself.
    RibbonElement root;
    QVector<RibbonElement*> open;
    int nElements = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return Refuse(qsPath, QStringLiteral("it has a document type declaration"));
        case QXmlStreamReader::StartElement: {
            if (open.isEmpty() && root.qsTag.isEmpty()) {
                if (xml.name() != QLatin1String("RibbonUI"))
                    return Refuse(qsPath, QStringLiteral("it has no RibbonUI root element"));
                root.qsTag = xml.name().toString();
                open << &root;
                break;
            }
            if (open.size() >= kXmlMaxDepth || ++nElements > kXmlMaxNodes)
                return Refuse(qsPath, QStringLiteral("it nests too deeply or has too many elements"));
            const QXmlStreamAttributes attributes = xml.attributes();
            RibbonElement element;
            element.qsTag = xml.name().toString();
            element.qsName = attributes.value(QLatin1String("Name")).toString();
            element.qsTitle = attributes.value(QLatin1String("Title")).toString();
            element.bOnlyEditor = IsSet(attributes, Edition(Edition::Editor).RibbonOnlyAttribute());
            element.bOnlyReader = IsSet(attributes, Edition(Edition::Reader).RibbonOnlyAttribute());
            open.last()->children.append(element);
            open << &open.last()->children.last();
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return Refuse(qsPath, QStringLiteral("it is not well-formed XML: %1").arg(xml.errorString()));
    m_elements = root.children;
    return true;
}

CRibbonTemplate CRibbonTemplate::Loaded(const QString& qsPath)
{
    CRibbonTemplate ribbonTemplate;
    ribbonTemplate.Load(qsPath);
    return ribbonTemplate;
}
