/*
 * Shows message boxes and file dialogs, or answers them from queues. Each prompt looks in its
 * queue first: a queued entry is used up and returned in place of a dialog, and only an empty
 * queue leads to a real one. Messages are recorded before that choice, so a test can read them
 * either way. The queues, the record and the switch that demands answers are shared by the whole
 * process, so entries left over from one test reach the next unless ClearTestState() runs between
 * them.
 */
#include "common/prompts/CPrompts.h"

#include "platform/FileManager.h"
#include "platform/LogCategories.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>

namespace {

// This and the other state accessors return a reference to a local static, which is built on first
// use and so does not depend on the start-up order of other files.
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

// A result's text: a line break, then the sentence, plain text cut after a thousand
// characters.
QString resultText(const QString& qsSentence)
{
    // A sentence of 1200 characters becomes the line break, its first 1000 characters and an
    // ellipsis, 1002 in all.
    const int nMaxLength = 1000;
    return QStringLiteral("\n") +
           (qsSentence.size() > nMaxLength ? qsSentence.left(nMaxLength) + QChar(0x2026) : qsSentence);
}

void recordMessage(QMessageBox::Icon icon, const QString& qsText)
{
    qCDebug(lcApp).noquote() << "message:" << qsText.trimmed();
    // The text is kept as displayed, with the leading line break and any cut; only the log line is
    // trimmed.
    messages().append({icon, qsText});
}

bool& answersRequired()
{
    static bool bRequired = false;
    return bRequired;
}

// A prompt is about to be shown for real; under test that is a failure, named by what
// the prompt says.
void checkShownForReal(const QString& qsPrompt)
{
    if (answersRequired())
        qFatal("No answer was queued for the prompt: %s", qUtf8Printable(qsPrompt.trimmed()));
}

// A save dialog that gives the chosen name the filter's suffix. Qt's own dialog does it
// before it asks whether to replace an existing file of that name; a native dialog adds
// the suffix itself, and Run adds it to what one returns without.
class CSaveDialog : public QFileDialog
{
public:
    CSaveDialog(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter)
        : QFileDialog(pParent, QString(), qsProposedPath, qsFilter)
        , m_qsFilter(qsFilter)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        selectFile(qsProposedPath);
    }

    // The one chosen file; empty when cancelled.
    QString Run()
    {
        if (exec() != QDialog::Accepted || selectedFiles().size() != 1)
            return QString();
        // Adding the suffix a second time is harmless: a name that accept() or a native dialog has
        // completed comes back unchanged.
        return CPrompts::WithFilterSuffix(selectedFiles().constFirst(), m_qsFilter);
    }

protected:
    // Qt's dialog takes the name from its name field (object name "fileNameEdit"); a
    // folder typed there is entered, as before.
    void accept() override
    {
        const QStringList files = selectedFiles();
        auto* pName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The field must be changed before the base accept(), which asks about replacing an
        // existing file. With "*.pkg", a typed "tool" becomes "tool.pkg" first, so the question is
        // about the file that will really be written.
        if (pName && files.size() == 1 && !QFileInfo(files.constFirst()).isDir())
            pName->setText(CPrompts::WithFilterSuffix(pName->text(), m_qsFilter));
        QFileDialog::accept();
    }

private:
    QString m_qsFilter;
};

} // namespace

bool CPrompts::InstallLook()
{
    QFile styleSheet(QStringLiteral(":/style/dialogs.qss"));
    if (!styleSheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcApp).noquote() << "The style sheet of the dialogs cannot be read:" << styleSheet.errorString();
        return false;
    }
    // Appended to the sheet already set, so earlier rules stay; a second call would append the
    // same rules again.
    qApp->setStyleSheet(qApp->styleSheet() + QString::fromUtf8(styleSheet.readAll()));
    return true;
}

void CPrompts::ShowResult(QWidget* pParent, QMessageBox::Icon icon, const QString& qsSentence)
{
    const QString qsText = resultText(qsSentence);
    recordMessage(icon, qsText);
    if (!nextAnswers().isEmpty()) {
        // The value is ignored, but one entry is used up. A test has to queue an answer for this
        // box as well, or the box takes the one meant for the next prompt.
        nextAnswers().dequeue();
        return;
    }
    checkShownForReal(qsText);
    QMessageBox box(icon, QString(), qsText, QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void CPrompts::ShowFileResult(QWidget* pParent, QMessageBox::Icon icon, const QString& qsSentence,
                              const QStringList& qslPaths)
{
    QStringList qslLines;
    for (const QString& qsPath : qslPaths)
        qslLines << QDir::toNativeSeparators(QFileInfo(qsPath).absoluteFilePath());
    // The paths count towards the length limit, so a long list can be cut short in the box and in
    // the record.
    const QString qsText = resultText(qsSentence + QStringLiteral("\n\n") + qslLines.join(QLatin1Char('\n')));
    recordMessage(icon, qsText);

    // The values are the numbers that tests queue: 0 for OK and 1 for showing the file.
    enum
    {
        Ok,
        Show
    };
    int nAnswer = Ok;
    if (!nextAnswers().isEmpty()) {
        nAnswer = nextAnswers().dequeue();
    } else {
        QMessageBox box(icon, QString(), qsText, QMessageBox::Ok, pParent);
        box.setTextFormat(Qt::PlainText);
        QPushButton* pShow = box.addButton(RevealInFileManagerLabel(), QMessageBox::ActionRole);
        pShow->setObjectName(QStringLiteral("btnShowFile"));
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        // Whatever closed the box, anything but the extra button counts as OK.
        nAnswer = box.clickedButton() == pShow ? Show : Ok;
    }
    if (nAnswer != Show || qslPaths.isEmpty())
        return;
    QString qsError;
    // A failure is reported through ShowResult, which takes a further queued answer under test.
    if (!RevealInFileManager(qslPaths.first(), &qsError))
        ShowResult(
            pParent, QMessageBox::Warning,
            QCoreApplication::translate("CPrompts", "The file cannot be shown in the file manager: %1").arg(qsError));
}

int CPrompts::Ask(QWidget* pParent, QMessageBox::Icon icon, const QString& qsText, const QStringList& buttons,
                  int nDefaultButton)
{
    recordMessage(icon, qsText);
    if (!nextAnswers().isEmpty())
        return nextAnswers().dequeue();

    checkShownForReal(qsText);
    QMessageBox box(icon, QString(), qsText, QMessageBox::NoButton, pParent);
    QList<QPushButton*> pushButtons;
    // The buttons share one role, so the role cannot tell which was pressed; their order in
    // pushButtons gives the index to return.
    for (const QString& qsButton : buttons)
        pushButtons.append(box.addButton(qsButton, QMessageBox::AcceptRole));
    // An index outside the list, such as -1, leaves the choice of default button to Qt.
    if (nDefaultButton >= 0 && nDefaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(nDefaultButton));
    box.exec();
    // When no button was clicked the cast gives null, which is not in the list, so indexOf()
    // returns -1.
    return pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
}

QString CPrompts::GetOpenFileName(QWidget* pParent, const QString& qsDirectory, const QString& qsFilter)
{
    // A queued empty name plays the part of a cancelled dialog.
    if (!nextFileNames().isEmpty())
        return nextFileNames().dequeue();
    checkShownForReal(QStringLiteral("open a file (%1) in %2").arg(qsFilter, qsDirectory));
    return QFileDialog::getOpenFileName(pParent, QString(), qsDirectory, qsFilter);
}

QString CPrompts::GetSaveFileName(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter)
{
    // Queued names get the suffix too, so a test sees the same path as a user; an empty one stays
    // empty.
    if (!nextFileNames().isEmpty())
        return WithFilterSuffix(nextFileNames().dequeue(), qsFilter);
    checkShownForReal(QStringLiteral("save a file (%1) as %2").arg(qsFilter, qsProposedPath));
    return CSaveDialog(pParent, qsProposedPath, qsFilter).Run();
}

QString CPrompts::GetSaveFileNameWithOption(QWidget* pParent, const QString& qsProposedPath, const QString& qsFilter,
                                            const QString& qsOption, bool* pbOptionChecked)
{
    if (!nextFileNames().isEmpty()) {
        const QString qsPath = nextFileNames().dequeue();
        // The answer is optional here: with none queued the box counts as unchecked. One queued
        // for a later message box would be taken at this point.
        const bool bChecked = !nextAnswers().isEmpty() && nextAnswers().dequeue() != 0;
        if (pbOptionChecked)
            *pbOptionChecked = bChecked;
        return WithFilterSuffix(qsPath, qsFilter);
    }

    checkShownForReal(QStringLiteral("save a file (%1) as %2, with \"%3\"").arg(qsFilter, qsProposedPath, qsOption));
    // The stock dialogs offer no extra control, so this one is Qt's own dialog
    // with the check box added below its fields.
    CSaveDialog dialog(pParent, qsProposedPath, qsFilter);
    // Set before the layout is used below, because the check box needs the widgets of Qt's own
    // dialog around it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* pOption = new QCheckBox(qsOption, &dialog);
    pOption->setObjectName(QStringLiteral("cb_saveOption"));
    pOption->setEnabled(true);
    // Rows count from 0, so rowCount() is the first free row: a grid of 4 rows gets the box in row
    // 4, across all columns.
    if (auto* pGrid = qobject_cast<QGridLayout*>(dialog.layout()))
        pGrid->addWidget(pOption, pGrid->rowCount(), 0, 1, pGrid->columnCount());
    else
        dialog.layout()->addWidget(pOption);

    const QString qsPath = dialog.Run();
    // After a cancel in the real dialog, the caller's flag keeps the value it had.
    if (!qsPath.isEmpty() && pbOptionChecked)
        *pbOptionChecked = pOption->isChecked();
    return qsPath;
}

QString CPrompts::WithFilterSuffix(const QString& qsPath, const QString& qsFilter)
{
    // Only the first match is used: "Packages (*.pkg);;Text (*.txt)" gives "pkg", while "All files
    // (*)" has no match and leaves the path alone.
    static const QRegularExpression rePattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = rePattern.match(qsFilter);
    if (qsPath.isEmpty() || !match.hasMatch())
        return qsPath;
    // The suffix is added, not exchanged: with ".pkg", "tool.v2" becomes "tool.v2.pkg", "tool."
    // becomes "tool.pkg" and "TOOL.PKG" stays.
    const QString qsSuffix = QLatin1Char('.') + match.captured(1);
    if (QFileInfo(qsPath).fileName().endsWith(qsSuffix, Qt::CaseInsensitive))
        return qsPath;
    // "Name." ends in a dot already: the suffix takes its place.
    return (qsPath.endsWith(QLatin1Char('.')) ? qsPath.chopped(1) : qsPath) + qsSuffix;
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
    // The swap hands over the messages and empties the record, so the next call returns only what
    // came later.
    taken.swap(messages());
    return taken;
}

// The switch set by SetAnswersRequired() is left as it is.
void CPrompts::ClearTestState()
{
    nextAnswers().clear();
    nextFileNames().clear();
    messages().clear();
}

void CPrompts::SetAnswersRequired(bool bRequired)
{
    answersRequired() = bRequired;
}
