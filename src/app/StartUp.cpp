/*
 * Starts the application and sets its global look. RunStartUp lets the user choose edition and
 * configuration type, builds the main window for that choice, registers the page handlers and runs
 * the event loop until the end. The font, palette, icon and message filter functions are separate
 * steps that RunStartUp does not call itself. The message filter shares one global, the handler
 * that was active before it, to which it forwards whatever it does not drop.
 */
#include "app/StartUp.h"

#include "app/DlgCustomizationTool_v2.h"
#include "app/dlg_select_app_type.h"
#include "common/prompts/CPrompts.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"
#include "platform/ResourceFolders.h"
#include "platform/Translation.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPalette>

namespace {

// Null until InstallMessageFilter has run; it also serves as the mark that the filter is
// installed.
QtMessageHandler g_previousMessageHandler = nullptr;

// Qt's style-sheet parser reports every property it does not know, several times for
// each widget it styles; "apptype" is such a property by design.
bool IsOwnMarkerWarning(const QMessageLogContext& context, const QString& qsMessage)
{
    // The whole text must match, so a warning about any other unknown property still gets through.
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

// Returns 1 when the selection dialog is cancelled, otherwise the exit code of the event loop.
int RunStartUp(QApplication& app)
{
    // Comes before any window is made, because tr() looks a text up at the moment it is called;
    // texts set earlier would stay untranslated.
    InstallSystemTranslation(app);
    // The name windows show for the tool: a message box, whose title is empty, shows it
    // instead of the executable's name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvex Customization Tool"));
    CPrompts::InstallLook();
    bool bIsEditor = true;
    ZRK_CONFIGTYPE configType = CONFIGTYPE_PACKAGE;
    {
        // The inner block destroys the dialog before the main window is created; only the two
        // choices outlive it.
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
    // The window lives on the stack, so it is destroyed only after exec() has returned.
    window.show();
    return app.exec();
}

void InstallFontSubstitutes()
{
    // Qt tries the substitutes in this order when SF Pro Text, the family named in the tool's own
    // markup, is not installed.
    QFont::insertSubstitutions(QStringLiteral("SF Pro Text"), {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
}

void InstallLightPalette()
{
    const QColor text(0x13, 0x13, 0x13);
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor brand(0x92, 0x30, 0x94);
    // This constructor takes the button and window colours and derives the remaining roles from
    // them; the calls below replace those that must be exact.
    QPalette palette(white, QColor(0xF3, 0xF3, 0xF5));
    // setColor without a group sets the active, inactive and disabled groups alike. The disabled
    // colours further down must therefore come after these loops, or they would be overwritten.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::ToolTipBase, QPalette::BrightText, QPalette::HighlightedText})
        palette.setColor(role, white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF6, 0xFA));
    // The text colour at alpha 0x80, 128 of 255, which is about half opaque.
    palette.setColor(QPalette::PlaceholderText, QColor(0x13, 0x13, 0x13, 0x80));
    palette.setColor(QPalette::Highlight, brand);
    palette.setColor(QPalette::Link, brand);
    palette.setColor(QPalette::LinkVisited, QColor(0x7C, 0x26, 0x80));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xD9, 0xB8, 0xDA));
    QApplication::setPalette(palette);
}

void InstallDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVEX_APP_ID));
    QIcon icon;
    // Each size names one resource, such as :/appicon/48x48.png, and the icon picks the best fit
    // for the place where it is drawn.
    for (const char* pszSize : {"48x48", "128x128", "256x256"})
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(QLatin1String(pszSize)));
    QApplication::setWindowIcon(icon);
}

void InstallMessageFilter()
{
    // A second installation would return FilterMessages itself as the previous handler, and
    // forwarding a message would then recurse without end.
    if (!g_previousMessageHandler)
        g_previousMessageHandler = qInstallMessageHandler(FilterMessages);
}
