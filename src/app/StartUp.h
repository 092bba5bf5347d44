#pragma once

class QApplication;

// Installs the translation for the system's locale from the tool's resources beside
// the program, when there is one, and the look of the dialogs; then asks for the edition
// and mode and runs the main window with its pages. Returns 1 when the question is
// cancelled, else the event loop's result.
int RunStartUp(QApplication& app);

// The forms name the product font; where it is missing, a close sans face stands in.
void InstallFontSubstitutes();

// Keeps standard error free of the style-sheet parser's warning about our own marker
// property (the editor-only marker of CCommon::ReLayout); every other message goes on
// to the handler installed before. Installed once, before the application object.
void InstallMessageFilter();
