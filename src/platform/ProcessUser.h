#pragma once

// True when the process runs with the effective user id of root.
bool RunningAsRoot();
