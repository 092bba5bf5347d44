#pragma once

#include <QString>

class QWidget;

// Rich-text tool tip of the toolbar and category buttons: the title in bold
// above the text.
QString ToolTipHtml(const QString& qsTitle, const QString& qsText);

// Gives pWidget that tool tip, and assistive technology the title as the control's name
// and the text as its description: without them it would read the tool tip's markup.
void SetTitledToolTip(QWidget* pWidget, const QString& qsTitle, const QString& qsText);
