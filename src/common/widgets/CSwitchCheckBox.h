#pragma once

#include <QScopedPointer>
#include <QWidget>

namespace Ui {
class CSwitchCheckBox;
}

// Switch-style check box: a text label and an image button that shows a grey
// switch when off and a green one when on. Only the button toggles the state;
// the state is the button's and the text is the label's. The text is the button's
// name for assistive technology too.
class CSwitchCheckBox : public QWidget
{
    Q_OBJECT

public:
    explicit CSwitchCheckBox(QWidget* parent = nullptr);
    explicit CSwitchCheckBox(const QString& qsText, QWidget* parent = nullptr);
    ~CSwitchCheckBox() override;

    void setText(const QString& qsText);
    QString text() const;
    // What switching on does, for assistive technology (already translated).
    void setDescription(const QString& qsDescription);

    // Never Qt::PartiallyChecked: a switch is either on or off.
    Qt::CheckState checkState() const;
    void setCheckState(Qt::CheckState state);

private:
    QScopedPointer<Ui::CSwitchCheckBox> m_ui;
};
