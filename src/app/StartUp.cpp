#include "app/StartUp.h"

#include "app/DlgCustomizationTool_v2.h"
#include "app/dlg_select_app_type.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "platform/ResourceFolders.h"
#include "platform/Translation.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

int RunStartUp(QApplication& app)
{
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

void InstallSystemTranslation(QApplication& app)
{
    InstallTranslation(app, QLocale::system(), TranslationsFolderPath(QCoreApplication::applicationDirPath()));
}

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("SF Pro Text"), {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
}
