#pragma once

#include "package/PackageBuildResult.h"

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
    // How the package is taken apart and put together again: expanded whole and
    // flattened by pkgutil (the window, on macOS Apple's tool), or passed through
    // (CPassThroughPackage, the command line): only the install scripts are unpacked and
    // everything else is copied as it is stored.
    enum class Method
    {
        Pkgutil,
        PassThrough,
    };

    Method method = Method::Pkgutil;
    QString qsInputPackage;
    QString qsOutputPackage;
    QString qsSettingsCopy;
    bool bIsEditor = true;
    const EditorXmlData* pData = nullptr;
    // Called when a long step starts (bFinished false) and when it ends; may be empty.
    // It runs on the building thread.
    std::function<void(PackageBuildStep step, bool bFinished)> progress;
};

// Builds a customized package: expands the input into a work folder of its own in the
// private temporary folder, writes ProfStore.xml and the install-script edits into the
// product package, flattens the result beside the output and moves it over the output
// only when complete. Passed through, the work folder holds the install scripts only,
// and the result carries the output's SHA-256. A package this tool customized before takes the new settings as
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
