/*
 * Looks up a control's value in the page's widget; while there is no widget, the answer is an
 * invalid QVariant.
 */
#include "common/ICutsomizationHandler.h"

#include "common/GetWidgetProperty.h"

QVariant ICutsomizationHandler::GetProperty(const QString& name)
{
    return GetWidgetProperty(GetWidget(false), name);
}
