#pragma once

#include "platform/ToolLocations.h"
#include "platform/WorkResult.h"

struct CommandResult;

// How a failed tool tells its caller what failed. Beside its one-line reason on standard
// error ("pkgutil: <reason>"), a stand-in (tools/) exits with kToolWorkFailed when the work
// failed (a read or write of the system, a full or read-only disk, a signature it cannot
// make), as the macOS tools exit on any failure, and with kToolInputRefused when its
// input is one it refuses (malformed, hostile, over a bound, an output that is not a
// regular file). The stand-ins' main() functions and the engine both go through here.
constexpr int kToolWorkFailed = 1;
constexpr int kToolInputRefused = 65; // EX_DATAERR of sysexits.h: the input data was incorrect

// The exit status a stand-in ends with for a failure of this kind.
inline int ToolExitStatus(WorkResult::Failure failure)
{
    return failure == WorkResult::Failure::BadInput ? kToolInputRefused : kToolWorkFailed;
}

// The tool's own reason for a failed run: the first line it wrote on standard error (else
// on standard output) without its program prefix ("pkgutil: "); else what RunCommand says
// (it could not start, crashed, was killed, or exited with a status and no word).
QString ToolReason(const CommandResult& result, Tool tool);

// A failed run as the engine's failure: bad input when the tool exited with
// kToolInputRefused, else failed work (whatever else it exited with, a crash or a kill);
// the reason is qsStep, then the tool's reason ("the package cannot be expanded: ...").
WorkResult ToolFailure(const CommandResult& result, Tool tool, const QString& qsStep);
