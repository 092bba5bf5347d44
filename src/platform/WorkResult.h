#pragma once

#include <QString>

// How a piece of the engine's work that writes an output ended (a package build, a
// profile write, a profile read).
struct WorkResult
{
    // Why it failed: the input is not one the tool can use (a file that is missing,
    // malformed, hostile or for the other edition, an install script it does not know,
    // settings a profile cannot carry), or the work itself failed (a tool, a write).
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
    // False when the output already held exactly the bytes of this work and was left alone.
    bool bChanged = false;
    // The SHA-256 of the output in hexadecimal, when the work computed it as it wrote the
    // output; empty otherwise.
    QString qsSha256{};

    static WorkResult Succeeded(bool bChanged = true) { return WorkResult{true, Failure::None, QString(), bChanged}; }
    static WorkResult BadInput(const QString& qsReason) { return WorkResult{false, Failure::BadInput, qsReason}; }
    static WorkResult WorkFailed(const QString& qsReason) { return WorkResult{false, Failure::WorkFailed, qsReason}; }
};
