/*
 * Looks up a control by object name below a widget and turns its state into a QVariant by trying
 * one control class after another; the first cast that succeeds decides the type of the answer.
 */
#include "common/GetWidgetProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

QVariant GetWidgetProperty(QWidget* widget, const QString& name)
{
    if (!widget)
        return QVariant();
    auto* pFound = widget->findChild<QWidget*>(name, Qt::FindChildrenRecursively);
    if (!pFound)
        return QVariant();

    if (auto* pCombo = qobject_cast<QComboBox*>(pFound))
        return QVariant(pCombo->currentIndex());
    // A box in the partially checked state counts as false.
    if (auto* pCheck = qobject_cast<QCheckBox*>(pFound))
        return QVariant(pCheck->checkState() == Qt::Checked);
    if (auto* pLine = qobject_cast<QLineEdit*>(pFound))
        return QVariant(pLine->text().trimmed());
    if (auto* pText = qobject_cast<QTextEdit*>(pFound))
        return QVariant(pText->toPlainText().trimmed());
    if (auto* pRadio = qobject_cast<QRadioButton*>(pFound))
        return QVariant(pRadio->isChecked());
    return QVariant();
}
