/*
 * Runs RunOrvexCustomize under a Qt application without widgets and returns its result as the exit
 * code.
 */
#include "cli/CliMain.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(customizationtool);
    QCoreApplication app(argc, argv);
    return RunOrvexCustomize(QCoreApplication::arguments());
}
