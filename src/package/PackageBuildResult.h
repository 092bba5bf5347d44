#pragma once

#include "platform/WorkResult.h"

// The result of a package build or of one of its steps.
using PackageBuildResult = WorkResult;
