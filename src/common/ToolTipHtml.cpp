/*
 * Builds one small HTML page from a title and a text and sets it on a widget, repeating the two
 * texts without the page for assistive technology.
 */
#include "common/ToolTipHtml.h"

#include <QWidget>

QString ToolTipHtml(const QString& qsTitle, const QString& qsText)
{
    static const QString kPattern =
        QStringLiteral("<html><head><style>"
                       "p.title { margin: 10px 10px 5px 10px; white-space: nowrap; font-family: 'SF Pro Text';"
                       " font-size: 14px; font-weight: 600; line-height: 20px; }"
                       "p.tooltip { margin: 5px 10px 10px 10px; font-family: 'SF Pro Text';"
                       " font-size: 14px; font-weight: 400; line-height: 20px; }"
                       "</style></head><body>"
                       "<p class=\"title\"><b>%1</b></p><p class=\"tooltip\">%2</p>"
                       "</body></html>");
    // Both texts go in with one call, so a "%2" inside the title stays as typed; chained calls
    // would replace it with the text.
    return kPattern.arg(qsTitle, qsText);
}

void SetTitledToolTip(QWidget* pWidget, const QString& qsTitle, const QString& qsText)
{
    pWidget->setToolTip(ToolTipHtml(qsTitle, qsText));
    pWidget->setAccessibleName(qsTitle);
    pWidget->setAccessibleDescription(qsText);
}
