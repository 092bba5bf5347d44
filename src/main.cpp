#include "app/StartUp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    InstallMessageFilter();
    Q_INIT_RESOURCE(customizationtool);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    InstallFontSubstitutes();
    InstallLightPalette();
    InstallDesktopIdentity();
    return RunStartUp(app);
}
