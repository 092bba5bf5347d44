#pragma once

#include <QString>

// Absolute paths of the external tools. On macOS the system tools; elsewhere
// /bin/sh and the stand-ins in ../libexec/orvex-customization-tool/ beside the
// executable. ORVEX_TOOL_PKGUTIL, ORVEX_TOOL_INSTALLER, ORVEX_TOOL_PROFILES,
// ORVEX_TOOL_SECURITY and ORVEX_TOOL_PRODUCTSIGN override a path, so tests can put
// a stub in place. The opener (open on macOS, the desktop's xdg-open elsewhere, found
// on PATH) shows files in the file manager; ORVEX_TOOL_OPEN overrides it.
enum class Tool
{
    Pkgutil,
    Installer,
    Profiles,
    Security,
    Productsign,
    Shell,
    Opener
};

QString ToolPath(Tool tool);
// The name the administrator knows the program by: "pkgutil", "installer", "profiles", "security",
// "productsign", "sh", "open" (on macOS) or "xdg-open".
QString ToolName(Tool tool);
// True when ToolPath(tool) names an executable file. When it does not, the path and
// what is wrong with it are logged, so the first operation that needs the tool says why.
bool CheckToolPath(Tool tool);
// The reason an operation gives when CheckToolPath(tool) is false.
QString MissingToolReason(Tool tool);
// Folder of the stand-ins (empty on macOS); the check script runs with it first on PATH.
QString StandInDirectory();
// PATH for a child process: the stand-in folder first, then the tool's own PATH.
QString ChildSearchPath();
// Whether the system's productsign time-stamps with an authority of its own when
// asked for a time stamp without a URL: Apple's does (Apple's authority); the
// stand-in knows none.
bool ProductsignHasDefaultTimestampAuthority();
