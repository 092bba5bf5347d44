#pragma once

class QApplication;

// Installs the translation for the system's locale from the tool's resources beside
// the program, when there is one, and the look of the dialogs; then asks for the edition
// and mode and runs the main window with its pages. Returns 1 when the question is
// cancelled, else the event loop's result.
int RunStartUp(QApplication& app);

// The forms name the product font; where it is missing, a close sans face stands in.
void InstallFontSubstitutes();

// The tool's own light colours, whatever the desktop's are: every style sheet gives its
// colours against them, and a dark desktop palette would put the indicators of radio
// buttons and check boxes, drawn in the sheets' dark text colour, on near-black boxes.
void InstallLightPalette();

// Ties the windows to the tool's desktop entry (its name, and so on Wayland the window's
// application id) and gives them the tool's icon, the hicolor icons of the package.
void InstallDesktopIdentity();

// Keeps standard error free of the style-sheet parser's warning about our own marker
// property (the editor-only marker of CCommon::ReLayout); every other message goes on
// to the handler installed before. Installed once, before the application object.
void InstallMessageFilter();
