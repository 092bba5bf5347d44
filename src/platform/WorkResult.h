#pragma once

#include <QString>

#include <cerrno>

// How a piece of the engine's work that writes an output ended (a package build, a
// profile write, a profile read).
struct WorkResult
{
    // Why it failed: the input is not one the tool can use (a file that is missing,
    // malformed, hostile or for the other edition, an install script it does not know,
    // settings a profile cannot carry, an output that is not a regular file), or the work
    // itself failed (a tool, a write).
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
    // The SHA-256, in lower-case hexadecimal, of the bytes put in place as the output
    // (also when they were there already); empty when the work does not report it.
    QString qsSha256 = QString();

    static WorkResult Succeeded(bool bChanged = true) { return WorkResult{true, Failure::None, QString(), bChanged}; }
    static WorkResult BadInput(const QString& qsReason) { return WorkResult{false, Failure::BadInput, qsReason}; }
    static WorkResult WorkFailed(const QString& qsReason) { return WorkResult{false, Failure::WorkFailed, qsReason}; }
};

// What a failed system call stands for: the work failed (a full or read-only disk, a
// permission, an I/O error), unless the call refused a name the input chose.
inline WorkResult::Failure FailureOfErrno(int nErrno)
{
    return nErrno == ENAMETOOLONG ? WorkResult::Failure::BadInput : WorkResult::Failure::WorkFailed;
}
