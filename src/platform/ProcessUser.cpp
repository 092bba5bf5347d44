/*
 * Asks for the effective user id, so a set-user-ID start counts too.
 */
#include "platform/ProcessUser.h"

#include <unistd.h>

bool RunningAsRoot()
{
    return geteuid() == 0;
}
