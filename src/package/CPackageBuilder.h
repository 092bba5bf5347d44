#pragma once

#include "package/PackageBuildResult.h"

#include <QString>

struct EditorXmlData;

// What one package build needs: the vendor's package, where the customized one goes,
// the settings to carry, and optionally where to keep a copy of the settings file.
struct PackageBuildRequest
{
    QString qsInputPackage;
    QString qsOutputPackage;
    QString qsSettingsCopy;
    bool bIsEditor = true;
    const EditorXmlData* pData = nullptr;
};

// Builds a customized package: expands the input into a work folder of its own in the
// private temporary folder, writes ProfStore.xml and the install-script edits into the
// product package, flattens the result beside the output and moves it over the output
// only when complete. A package this tool customized before takes the new settings as
// the vendor's package would. An existing output and settings copy are replaced only by
// whole files; the input is never written; the work and staging folders are removed on
// every path, and those a killed build left in the same places are removed by the next
// build.
class CPackageBuilder
{
public:
    CPackageBuilder() = delete;

    static PackageBuildResult Build(const PackageBuildRequest& request);
};
