#pragma once

#include "package/PackageBuildResult.h"
#include "settings/Edition.h"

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
    Edition edition = Edition::Editor;
    const EditorXmlData* pData = nullptr;
    // Called when a long step starts (bFinished false) and when it ends; may be empty.
    // It runs on the building thread.
    std::function<void(PackageBuildStep step, bool bFinished)> progress;
};

// Builds a customized package: expands the input into a work folder of its own in the
// private temporary folder, writes ProfStore.xml and the install-script edits into the
// product package, flattens the result beside the output and moves it over the output
// only when complete. A package this tool customized before takes the new settings as
// the vendor's package would. An existing output and settings copy are replaced only by
// whole files, and an output that already has the new bytes is not rewritten; the input
// is never written; the work and staging folders are removed on every path, and those a
// killed build left in the same places are removed by the next build.
class CPackageBuilder
{
public:
    CPackageBuilder() = delete;

    static PackageBuildResult Build(const PackageBuildRequest& request);
};
