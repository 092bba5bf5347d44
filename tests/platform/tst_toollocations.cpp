#include "platform/ResourceFolders.h"
#include "platform/ToolLocations.h"
#include "platform/ToolVersion.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "webview/IHelpViews.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Checks the programs the tool runs, and the web view library it loads, where the tree
// it was built in puts them. It needs nothing but its own executable, so scripts/test
// also copies it into a tree built by scripts/run and runs it there: a program or the
// library left out of that build fails it.
class tst_toollocations : public QObject
{
    Q_OBJECT

private slots:
    void everyToolIsInPlace_data();
    void everyToolIsInPlace();
    void everyStandInAnswersVersion_data();
    void everyStandInAnswersVersion();
    void webViewLibraryIsInPlace();
    void checkToolPathRefuses_data();
    void checkToolPathRefuses();
};

void tst_toollocations::everyToolIsInPlace_data()
{
    QTest::addColumn<int>("tool");
    for (const Tool tool :
         {Tool::Pkgutil, Tool::Installer, Tool::Profiles, Tool::Security, Tool::Productsign, Tool::Shell})
        QTest::newRow(qPrintable(ToolName(tool))) << int(tool);
}

void tst_toollocations::everyToolIsInPlace()
{
    QFETCH(int, tool);
    QVERIFY2(CheckToolPath(Tool(tool)), qPrintable(ToolPath(Tool(tool))));
}

void tst_toollocations::everyStandInAnswersVersion_data()
{
    QTest::addColumn<int>("tool");
    for (const Tool tool : {Tool::Pkgutil, Tool::Installer, Tool::Profiles, Tool::Security, Tool::Productsign})
        QTest::newRow(qPrintable(ToolName(tool))) << int(tool);
}

void tst_toollocations::everyStandInAnswersVersion()
{
    QFETCH(int, tool);
    const CommandResult result = RunCaptured(ToolPath(Tool(tool)), {QStringLiteral("--version")});
    QVERIFY2(result.bSuccess, result.baStdErr.constData());
    QCOMPARE(QString::fromUtf8(result.baStdOut), ToolName(Tool(tool)) + QLatin1Char(' ') + ToolVersion() + '\n');
    QCOMPARE(result.baStdErr, QByteArray());
}

void tst_toollocations::webViewLibraryIsInPlace()
{
    const QString qsLibrary = WebViewLibraryPath(QCoreApplication::applicationDirPath());
    QVERIFY2(QFileInfo(qsLibrary).isFile(), qPrintable(qsLibrary));
    // Read without loading it: the plugin the window asks for.
    const QPluginLoader loader(qsLibrary);
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral(ORVEX_HELP_VIEWS_IID));
}

void tst_toollocations::checkToolPathRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("not executable") << "plain";
}

void tst_toollocations::checkToolPathRefuses()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString qsPath = dir.filePath(QStringLiteral("pkgutil"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(qsPath));
    } else if (kind == QLatin1String("plain")) {
        QFile file(qsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("#!/bin/sh\nexit 0\n") > 0);
    }
    const ScopedEnv overrideEnv("ORVEX_TOOL_PKGUTIL", QFile::encodeName(qsPath));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The program pkgutil at ") +
                                                          QRegularExpression::escape(qsPath)));
    QVERIFY(!CheckToolPath(Tool::Pkgutil));
}

QTEST_GUILESS_MAIN(tst_toollocations)
#include "tst_toollocations.moc"
