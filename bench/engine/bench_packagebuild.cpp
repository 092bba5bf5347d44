// Runs the window's package build on IN.pkg with the settings file SETTINGS into OUT.pkg
// and prints its time in seconds: what Save does in package mode once the pages are
// gathered, without the window.
//   bench_packagebuild SETTINGS IN.pkg OUT.pkg [editor|reader]

#include "package/CPackageBuilder.h"
#include "settings/CSettingsFile.h"
#include "settings/Edition.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(customizationtool);
    QCoreApplication app(argc, argv);
    const QStringList qslArguments = QCoreApplication::arguments();
    if (qslArguments.size() < 4) {
        std::fprintf(stderr, "usage: bench_packagebuild SETTINGS IN.pkg OUT.pkg [editor|reader]\n");
        return 2;
    }
    EditorXmlData data;
    QString qsReason;
    if (!CSettingsFile::Read(qslArguments.at(1), &data, &qsReason)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(qslArguments.at(1)), qPrintable(qsReason));
        return 2;
    }

    PackageBuildRequest request;
    request.qsInputPackage = qslArguments.at(2);
    request.qsOutputPackage = qslArguments.at(3);
    request.edition = Edition::FromName(qslArguments.value(4)).value_or(Edition::Editor);
    request.pData = &data;
    QElapsedTimer timer;
    timer.start();
    const PackageBuildResult result = CPackageBuilder::Build(request);
    if (!result.bOk) {
        std::fprintf(stderr, "the build failed: %s\n", qPrintable(result.qsReason));
        return 1;
    }
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
