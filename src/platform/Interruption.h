#pragma once

#include <QString>

// A request to stop the work under way: SIGINT, SIGTERM or SIGHUP to the command line, or
// the window closing during a build. RunCommand then stops the program it runs (with its
// process group) and fails, and ReplaceFile puts no output in place, so the work unwinds as
// on any failure: its folders go and an existing output stays as it was. The request stays
// for the rest of the process.
//
// The signal handlers only record the first signal; everything else happens in the code
// that checks for it.

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, except for a signal the process was
// started with ignored (nohup). A second signal of the same kind ends the process at once.
void InstallInterruptionHandlers();

// Asks the work to stop, as a signal does (the window when it is closed during a build).
void RequestInterruption();

bool IsInterrupted();
// The signal that asked to stop; 0 when none did (or the request came from the program).
int InterruptionSignal();
// "interrupted by SIGTERM", or "interrupted".
QString InterruptionReason();

// Forgets the request, for the next piece of work in the same process (tests).
void ClearInterruption();
