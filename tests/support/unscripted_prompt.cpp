// Test helper: a widget program under test that shows one prompt nothing answered, the
// mistake a widget test can make. It must end at once with the prompt's text. Should a
// box open instead, it is closed after a moment and the helper exits with status 0, so
// that the caller sees the mistake rather than a modal box that nobody closes.
//
//   unscripted_prompt result|ask|open|save|save-with-option

#include "common/prompts/CPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <sys/resource.h>

int main(int argc, char* argv[])
{
    // The expected end is an abort: no core file for it.
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QApplication app(argc, argv);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        // done(): a message box without an escape button ignores close().
        if (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            pModal->done(QDialog::Rejected);
    });
    closer.start(500);

    const QString qsKind = app.arguments().value(1);
    bool bChecked = false;
    if (qsKind == QLatin1String("result"))
        CPrompts::ShowResult(nullptr, QMessageBox::Information, QStringLiteral("The package has been saved."));
    else if (qsKind == QLatin1String("ask"))
        CPrompts::Ask(nullptr, QMessageBox::Question, QStringLiteral("Replace the installed profile?"),
                      {QStringLiteral("Replace"), QStringLiteral("Cancel")}, 0);
    else if (qsKind == QLatin1String("open"))
        CPrompts::GetOpenFileName(nullptr, QStringLiteral("/nonexistent"), QStringLiteral("Package files (*.pkg)"));
    else if (qsKind == QLatin1String("save"))
        CPrompts::GetSaveFileName(nullptr, QStringLiteral("/nonexistent/Custom.pkg"),
                                  QStringLiteral("Package files (*.pkg)"));
    else if (qsKind == QLatin1String("save-with-option"))
        CPrompts::GetSaveFileNameWithOption(nullptr, QStringLiteral("/nonexistent/Custom.pkg"),
                                            QStringLiteral("Package files (*.pkg)"),
                                            QStringLiteral("Save config file for future modification"), &bChecked);
    else
        return 2;
    return 0;
}
