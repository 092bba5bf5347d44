#pragma once

#include "platform/WorkResult.h"

#include <QString>

#include <functional>

struct EditorXmlData;

// The long steps of a build, for a caller that shows progress.
enum class PackageBuildStep
{
    Expanding,
    Flattening,
};

// What one package build needs: the vendor's package, where the customized one goes,
// the settings to carry, and optionally where to keep a copy of the settings file.
struct PackageBuildRequest
{
    QString qsInputPackage;
    QString qsOutputPackage;
    QString qsSettingsCopy;
    bool bIsEditor = true;
    const EditorXmlData* pData = nullptr;
    // Called when a long step starts (bFinished false) and when it ends; may be empty.
    // It runs on the building thread.
    std::function<void(PackageBuildStep step, bool bFinished)> progress;
};

// How a build ended; its reason says which step failed.
using PackageBuildResult = WorkResult;

// Builds a customized package: expands the input into a work folder of its own in the
// private temporary folder, writes ProfStore.xml and the install-script edits into the
// product package, flattens the result beside the output and moves it over the output
// only when complete. An existing output and settings copy are replaced only by whole
// files, and an output that already has the new bytes is not rewritten; the input is
// never written; the work folder is removed on every path.
class CPackageBuilder
{
public:
    CPackageBuilder() = delete;

    static PackageBuildResult Build(const PackageBuildRequest& request);
};
