/*
 * Looks up a control's value in the sub-page's widget; while there is no widget, the answer is an
 * invalid QVariant.
 */
#include "common/IRibbonSetHandler.h"

#include "common/GetWidgetProperty.h"

QVariant IRibbonSetHandler::GetProperty(const QString& name)
{
    return GetWidgetProperty(GetWidget(false), name);
}
