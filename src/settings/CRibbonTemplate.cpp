#include "settings/CRibbonTemplate.h"

#include "platform/LogCategories.h"
#include "settings/SafeXml.h"

#include <QDomDocument>
#include <QDomElement>

QString CRibbonTemplate::DefaultPath()
{
    return QStringLiteral(":/EditorXml/EditorXml/RibbonOstrelUI_Init.xml");
}

bool CRibbonTemplate::Load(const QString& qsPath, QDomDocument* pDoc)
{
    QDomDocument document;
    QString qsError;
    if (!LoadXmlDocument(qsPath, &document, &qsError)) {
        qCDebug(lcRibbon).noquote() << "Cannot read the ribbon template" << qsPath << ":" << qsError;
        return false;
    }
    if (document.documentElement().tagName() != QLatin1String("RibbonUI")) {
        qCDebug(lcRibbon).noquote() << "The ribbon template" << qsPath << "has no RibbonUI root element";
        return false;
    }
    *pDoc = document;
    return true;
}

bool CRibbonTemplate::IsInEdition(const QDomElement& element, Edition edition)
{
    return element.attribute(edition.Other().RibbonOnlyAttribute()).toInt() != 1;
}
