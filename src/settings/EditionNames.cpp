/*
 * Turns the edition flag into its display name, true meaning Editor.
 */
#include "settings/EditionNames.h"

QString EditionName(bool bIsEditor)
{
    return bIsEditor ? QStringLiteral("Orvex PDF Editor") : QStringLiteral("Orvex PDF Reader");
}
