#pragma once

#include <QString>
#include <QVariant>

class QWidget;

// Value of the descendant of `widget` named `name`: a combo box's current index,
// a check box's or radio button's checked state, a line or text edit's trimmed
// text; an invalid QVariant for other controls, an unknown name or no widget.
QVariant GetWidgetProperty(QWidget* widget, const QString& name);
