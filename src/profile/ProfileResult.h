#pragma once

#include "platform/WorkResult.h"

// How writing or reading a profile ended.
using ProfileResult = WorkResult;
