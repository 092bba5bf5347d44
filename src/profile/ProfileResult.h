#pragma once

#include <QString>

// How writing or reading a profile ended.
struct ProfileResult
{
    // Why it failed: the input cannot be used (a file that is missing, malformed or for
    // the other edition, settings a profile cannot carry), or the work itself failed (a
    // tool, a write).
    enum class Failure
    {
        None,
        BadInput,
        WorkFailed,
    };

    bool bOk = false;
    Failure failure = Failure::None;
    // Why, in words for the administrator; the log has the details.
    QString qsReason;
    // Writing: false when the output already held exactly these bytes and was left alone.
    bool bChanged = false;
};
