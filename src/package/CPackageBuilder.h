#pragma once

#include "package/CPackageSigning.h"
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
    Signing,
};

// What one package build needs: the vendor's package, where the customized one goes,
// the settings to carry, and optionally where to keep a copy of the settings file and
// the installer identity to sign with.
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
    Edition edition = Edition::Editor;
    const EditorXmlData* pData = nullptr;
    // Signs the package before it is put in place (CPackageSigning::SignCopy); empty: unsigned.
    QString qsSignIdentity;
    // The secure time stamp the signature asks for.
    PackageTimestamp timestamp;
    // Receives what pkgutil --check-signature said of the signed package; may be null.
    PackageSignature* pSignature = nullptr;
    // The result's qsSha256 gets the SHA-256 of the package put in place.
    bool bReportSha256 = false;
    // Called when a long step starts (bFinished false) and when it ends; may be empty.
    // It runs on the building thread.
    std::function<void(PackageBuildStep step, bool bFinished)> progress;
};

// Builds a customized package: expands the input into a work folder of its own in the
// private temporary folder, writes ProfStore.xml and the install-script edits into the
// product package, flattens the result beside the output (and signs and verifies it
// there when asked to) and moves it over the output in one step only when complete.
// Passed through, the work folder holds the install scripts only, and the result carries
// the output's SHA-256 as it was written. A package this tool customized before takes the
// new settings as the vendor's package would. An existing output and settings copy are
// replaced only by whole files (only a regular file is replaced: anything else at either
// path is refused as bad input), and an output that already has the new bytes is not
// rewritten; the input is never written; the work and staging folders are removed on
// every path, and those a killed build left in the same places are removed by the next
// build.
class CPackageBuilder
{
public:
    CPackageBuilder() = delete;

    static PackageBuildResult Build(const PackageBuildRequest& request);
};
