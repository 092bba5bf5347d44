#pragma once

#include <QString>

// The version of this release, set once in the build (the project version).
QString ToolVersion();
