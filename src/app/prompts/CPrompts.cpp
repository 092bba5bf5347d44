/*
 * Shows messages, questions and file dialogs, or answers them from queues so that tests can run
 * without a user. SetNextAnswer and SetNextFileName fill the queues, and a call that finds an
 * entry takes it and opens no dialog. Messages and questions are recorded either way, until
 * TakeMessages collects them.
 */
#include "app/prompts/CPrompts.h"

#include "platform/LogCategories.h"

#include <QFileDialog>
#include <QPushButton>
#include <QQueue>

namespace {

// A static inside the function is created on first use, so it does not depend on the
// initialization order of other globals.
QQueue<int>& nextAnswers()
{
    static QQueue<int> answers;
    return answers;
}

QQueue<QString>& nextFileNames()
{
    static QQueue<QString> fileNames;
    return fileNames;
}

QVector<CPrompts::Message>& messages()
{
    static QVector<CPrompts::Message> recorded;
    return recorded;
}

void recordMessage(QMessageBox::Icon icon, const QString& qsText)
{
    qCDebug(lcApp).noquote() << "message:" << qsText.trimmed();
    messages().append({icon, qsText});
}

} // namespace

void CPrompts::ShowResult(QWidget* pParent, QMessageBox::Icon icon, const QString& qsSentence)
{
    const QString qsText = QStringLiteral("\n") + qsSentence;
    recordMessage(icon, qsText);
    if (!nextAnswers().isEmpty()) {
        // The value is dropped, but it is used up: a test has to queue one answer for each result
        // message as well as for each question.
        nextAnswers().dequeue();
        return;
    }
    QMessageBox box(icon, QString(), qsText, QMessageBox::Ok, pParent);
    box.exec();
}

int CPrompts::Ask(QWidget* pParent, QMessageBox::Icon icon, const QString& qsText,
                  const QStringList& buttons, int nDefaultButton)
{
    recordMessage(icon, qsText);
    if (!nextAnswers().isEmpty())
        return nextAnswers().dequeue();

    QMessageBox box(icon, QString(), qsText, QMessageBox::NoButton, pParent);
    QList<QPushButton*> pushButtons;
    for (const QString& qsButton : buttons)
        pushButtons.append(box.addButton(qsButton, QMessageBox::AcceptRole));
    // An index outside the list, such as -1, leaves the default button to Qt.
    if (nDefaultButton >= 0 && nDefaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(nDefaultButton));
    box.exec();
    // Gives the position in buttons, or -1 when the box was closed without one of them.
    return pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
}

QString CPrompts::GetOpenFileName(QWidget* pParent, const QString& qsDirectory, const QString& qsFilter)
{
    // Open and save dialogs share one queue, so names must be queued in the order of the calls. An
    // empty name acts like a cancelled dialog.
    if (!nextFileNames().isEmpty())
        return nextFileNames().dequeue();
    return QFileDialog::getOpenFileName(pParent, QString(), qsDirectory, qsFilter);
}

QString CPrompts::GetSaveFileName(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter)
{
    if (!nextFileNames().isEmpty())
        return nextFileNames().dequeue();
    return QFileDialog::getSaveFileName(pParent, QString(), qsProposedPath, qsFilter);
}

void CPrompts::SetNextAnswer(int nButton)
{
    nextAnswers().enqueue(nButton);
}

void CPrompts::SetNextFileName(const QString& qsPath)
{
    nextFileNames().enqueue(qsPath);
}

QVector<CPrompts::Message> CPrompts::TakeMessages()
{
    QVector<Message> taken;
    // Swapping with an empty list hands the messages over and clears the record in one step.
    taken.swap(messages());
    return taken;
}

void CPrompts::ClearTestState()
{
    nextAnswers().clear();
    nextFileNames().clear();
    messages().clear();
}
