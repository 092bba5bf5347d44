/*
 * Returns the build's ORVEX_VERSION macro, a string literal, as a QString.
 */
#include "platform/ToolVersion.h"

QString ToolVersion()
{
    return QStringLiteral(ORVEX_VERSION);
}
