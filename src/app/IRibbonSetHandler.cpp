/*
 * Looks a named property up in the page widget of this handler.
 */
#include "app/IRibbonSetHandler.h"

#include "app/GetWidgetProperty.h"

QVariant IRibbonSetHandler::GetProperty(const QString& name)
{
    return GetWidgetProperty(GetWidget(false), name);
}
