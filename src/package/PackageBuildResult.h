#pragma once

#include <QString>

// The result of a package build or of one of its steps.
struct PackageBuildResult
{
    // Why a build failed: the input is not one the tool can customize (a package it
    // cannot read, an install script it does not know), or the work itself failed
    // (a tool, a write).
    enum class Failure
    {
        None,
        BadInput,
        WorkFailed,
    };

    bool bOk = false;
    Failure failure = Failure::None;
    // Which step failed, in words for the administrator; the log has the details.
    QString qsReason;

    static PackageBuildResult Succeeded() { return PackageBuildResult{true, Failure::None, QString()}; }
    static PackageBuildResult BadInput(const QString& qsReason)
    {
        return PackageBuildResult{false, Failure::BadInput, qsReason};
    }
    static PackageBuildResult WorkFailed(const QString& qsReason)
    {
        return PackageBuildResult{false, Failure::WorkFailed, qsReason};
    }
};
