#pragma once

// True where the desktop shows the application's menu bar at the top of the screen
// rather than in its windows (macOS); there the window's commands are in a menu bar.
bool HasScreenMenuBar();
