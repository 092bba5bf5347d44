/*
 * Answers a property request by name from the handler's own page widget.
 */
#include "app/ICutsomizationHandler.h"

#include "app/GetWidgetProperty.h"

QVariant ICutsomizationHandler::GetProperty(const QString& name)
{
    return GetWidgetProperty(GetWidget(false), name);
}
