/*
 * Keeps no copy of the text or the state: both live in the child widgets that setupUi() creates,
 * so it has to run before the other methods.
 */
#include "common/widgets/CSwitchCheckBox.h"
#include "ui_CSwitchCheckBox.h"

CSwitchCheckBox::CSwitchCheckBox(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::CSwitchCheckBox)
{
    m_ui->setupUi(this);
    // Passes the form's own text through setText(), so the button has an accessible name even when
    // the caller gives no text.
    setText(m_ui->label->text());
}

CSwitchCheckBox::CSwitchCheckBox(const QString& qsText, QWidget* parent)
    : CSwitchCheckBox(parent)
{
    setText(qsText);
}

CSwitchCheckBox::~CSwitchCheckBox() = default;

void CSwitchCheckBox::setText(const QString& qsText)
{
    m_ui->label->setText(qsText);
    m_ui->toolButton->setAccessibleName(qsText);
}

QString CSwitchCheckBox::text() const
{
    return m_ui->label->text();
}

void CSwitchCheckBox::setDescription(const QString& qsDescription)
{
    m_ui->toolButton->setAccessibleDescription(qsDescription);
}

Qt::CheckState CSwitchCheckBox::checkState() const
{
    return m_ui->toolButton->isChecked() ? Qt::Checked : Qt::Unchecked;
}

void CSwitchCheckBox::setCheckState(Qt::CheckState state)
{
    // Qt::PartiallyChecked switches the button off.
    m_ui->toolButton->setChecked(state == Qt::Checked);
}
