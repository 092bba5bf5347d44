#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// The one place that shows message boxes and file dialogs. Result messages
// follow the tool's convention: empty title, one OK button, the translated
// sentence on the second line. Tests queue answers instead of showing dialogs.
class CPrompts
{
public:
    struct Message
    {
        QMessageBox::Icon icon;
        QString qsText;
    };

    CPrompts() = delete;

    // Gives the message boxes, file dialogs, menus and dialog button boxes of the whole
    // application the tool's look (one style sheet): its font, white backgrounds, the
    // brand colour on default buttons, no button icons, the tool's own message images.
    // False, with the reason in the log, when the style sheet cannot be read.
    static bool InstallLook();

    // Shows a result message; qsSentence is already translated by the caller. It is shown
    // as plain text, cut after a thousand characters: reasons in it may quote a file
    // (names, parser messages), which must not be read as markup or fill the screen.
    static void ShowResult(QWidget* pParent, QMessageBox::Icon icon, const QString& qsSentence);
    // A result message about files that were written: the sentence, then the path of
    // each file on a line of its own, and besides OK a button that shows the first file
    // in the file manager ("Show in Finder" on macOS). Answered in tests with 0 (OK) or
    // 1 (show).
    static void ShowFileResult(QWidget* pParent, QMessageBox::Icon icon, const QString& qsSentence,
                               const QStringList& qslPaths);
    // Asks a question with the given buttons; returns the index of the button
    // pressed, or -1 when the box was closed without one.
    static int Ask(QWidget* pParent, QMessageBox::Icon icon, const QString& qsText, const QStringList& buttons,
                   int nDefaultButton);
    // File dialogs; an empty result means cancelled. The save dialogs give the chosen
    // name the suffix of the filter (WithFilterSuffix), as native dialogs do.
    static QString GetOpenFileName(QWidget* pParent, const QString& qsDirectory, const QString& qsFilter);
    static QString GetSaveFileName(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter);
    // A save dialog with an extra, enabled check box labelled qsOption; its state
    // on acceptance goes to *pbOptionChecked. Empty unless exactly one file was chosen.
    static QString GetSaveFileNameWithOption(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter,
                                             const QString& qsOption, bool* pbOptionChecked);

    // qsPath with the suffix of the filter's first pattern ("*.pkg" gives ".pkg") added
    // when its file name does not end in it already (compared without regard to case);
    // unchanged when empty or when the filter names no suffix.
    static QString WithFilterSuffix(const QString& qsPath, const QString& qsFilter);

    // Test hooks: the next prompts return these answers without showing
    // anything, in the order queued (file dialogs take file names, message
    // boxes take answers, the check box of a save dialog takes an answer too:
    // nonzero is checked). Every message, shown or answered, is recorded.
    static void SetNextAnswer(int nButton);
    static void SetNextFileName(const QString& qsPath);
    static QVector<Message> TakeMessages();
    static void ClearTestState();
    // Under test, answers are required: a prompt that finds none queued ends the process
    // at once with the prompt's text (qFatal) instead of waiting for a person in front of
    // a modal box. Every widget test turns this on before its first test; a test that
    // drives the real dialog turns it off for that dialog.
    static void SetAnswersRequired(bool bRequired);
};
