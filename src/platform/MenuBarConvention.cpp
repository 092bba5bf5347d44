/*
 * Settles the answer when the program is compiled, from the target platform alone.
 */
#include "platform/MenuBarConvention.h"

#include <QtGlobal>

bool HasScreenMenuBar()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}
