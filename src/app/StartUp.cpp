#include "app/StartUp.h"

#include "app/DlgCustomizationTool_v2.h"
#include "app/dlg_select_app_type.h"
#include "common/prompts/CPrompts.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "platform/ResourceFolders.h"
#include "platform/Translation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFont>
#include <QLocale>

namespace {

QtMessageHandler g_previousMessageHandler = nullptr;

// Qt's style-sheet parser reports every property it does not know, several times for
// each widget it styles; "apptype" is such a property by design.
bool IsOwnMarkerWarning(const QMessageLogContext& context, const QString& qsMessage)
{
    return qstrcmp(context.category, "default") == 0 && qsMessage == QLatin1String("Unknown property apptype");
}

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& qsMessage)
{
    if (!IsOwnMarkerWarning(context, qsMessage))
        g_previousMessageHandler(type, context, qsMessage);
}

void InstallSystemTranslation(QApplication& app)
{
    InstallTranslation(app, QLocale::system(), TranslationsFolderPath(QCoreApplication::applicationDirPath()));
}

} // namespace

int RunStartUp(QApplication& app)
{
    InstallSystemTranslation(app);
    // The name windows show for the tool: a message box, whose title is empty, shows it
    // instead of the executable's name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvex Customization Tool"));
    CPrompts::InstallLook();
    bool bIsEditor = true;
    ZRK_CONFIGTYPE configType = CONFIGTYPE_PACKAGE;
    {
        dlg_select_app_type dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return 1;
        bIsEditor = dialog.IsEditor();
        configType = dialog.ConfigType();
    }

    DlgCustomizationTool_v2 window(bIsEditor, configType, nullptr);
    // Installation Options is refused in profile mode and destroyed with its pointer.
    window.Register(std::make_shared<CHandler_InstallOption>(bIsEditor));
    window.Register(std::make_shared<CHandler_Preference>(bIsEditor));
    window.Register(std::make_shared<CHandler_RibbonSet>(bIsEditor));
    window.Register(std::make_shared<CHandler_Plugins>(bIsEditor));
    window.show();
    return app.exec();
}

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("SF Pro Text"), {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
}

void InstallMessageFilter()
{
    if (!g_previousMessageHandler)
        g_previousMessageHandler = qInstallMessageHandler(FilterMessages);
}
