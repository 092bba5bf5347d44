/*
 * Loads the translation file that suits a locale into a translator object and hands it to the
 * application, logging how it went.
 */
#include "platform/Translation.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool InstallTranslation(QCoreApplication& app, const QLocale& locale, const QString& qsFolder)
{
    // The application is the parent and deletes an installed translator when it is destroyed
    // itself; both failure paths delete it at once, so none stays behind unused.
    auto* pTranslator = new QTranslator(&app);
    if (!pTranslator->load(locale, QStringLiteral("orvex-customization-tool"), QStringLiteral("_"), qsFolder)) {
        qCDebug(lcPlatform).noquote() << "No translation for" << locale.uiLanguages().join(QStringLiteral(", ")) << "in"
                                      << qsFolder;
        delete pTranslator;
        return false;
    }
    if (!QCoreApplication::installTranslator(pTranslator)) {
        qCWarning(lcPlatform).noquote() << "The translation" << pTranslator->filePath() << "could not be installed";
        delete pTranslator;
        return false;
    }
    qCDebug(lcPlatform).noquote() << "Translation" << pTranslator->filePath() << "installed";
    return true;
}
