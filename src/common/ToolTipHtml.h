#pragma once

#include <QString>

// Rich-text tool tip of the toolbar and category buttons: the title in bold
// above the text.
QString ToolTipHtml(const QString& qsTitle, const QString& qsText);
