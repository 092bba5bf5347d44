#include "common/prompts/CPrompts.h"

#include "platform/LogCategories.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QQueue>

namespace {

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
        nextAnswers().dequeue();
        return;
    }
    QMessageBox box(icon, QString(), qsText, QMessageBox::Ok, pParent);
    box.exec();
}

int CPrompts::Ask(QWidget* pParent, QMessageBox::Icon icon, const QString& qsText, const QStringList& buttons,
                  int nDefaultButton)
{
    recordMessage(icon, qsText);
    if (!nextAnswers().isEmpty())
        return nextAnswers().dequeue();

    QMessageBox box(icon, QString(), qsText, QMessageBox::NoButton, pParent);
    QList<QPushButton*> pushButtons;
    for (const QString& qsButton : buttons)
        pushButtons.append(box.addButton(qsButton, QMessageBox::AcceptRole));
    if (nDefaultButton >= 0 && nDefaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(nDefaultButton));
    box.exec();
    return pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
}

QString CPrompts::GetOpenFileName(QWidget* pParent, const QString& qsDirectory, const QString& qsFilter)
{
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

QString CPrompts::GetSaveFileNameWithOption(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter,
                                            const QString& qsOption, bool* pbOptionChecked)
{
    if (!nextFileNames().isEmpty()) {
        const QString qsPath = nextFileNames().dequeue();
        const bool bChecked = !nextAnswers().isEmpty() && nextAnswers().dequeue() != 0;
        if (pbOptionChecked)
            *pbOptionChecked = bChecked;
        return qsPath;
    }

    // The stock dialogs offer no extra control, so this one is Qt's own dialog
    // with the check box added below its fields.
    QFileDialog dialog(pParent, QString(), qsProposedPath, qsFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(qsProposedPath);
    auto* pOption = new QCheckBox(qsOption, &dialog);
    pOption->setObjectName(QStringLiteral("cb_saveOption"));
    pOption->setEnabled(true);
    if (auto* pGrid = qobject_cast<QGridLayout*>(dialog.layout()))
        pGrid->addWidget(pOption, pGrid->rowCount(), 0, 1, pGrid->columnCount());
    else
        dialog.layout()->addWidget(pOption);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return QString();
    if (pbOptionChecked)
        *pbOptionChecked = pOption->isChecked();
    return dialog.selectedFiles().constFirst();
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
    taken.swap(messages());
    return taken;
}

void CPrompts::ClearTestState()
{
    nextAnswers().clear();
    nextFileNames().clear();
    messages().clear();
}
