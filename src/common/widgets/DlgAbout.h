#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class DlgAbout;
}

// The About dialog: logo, product title, copyright line and version. It has no minimize
// or maximize button.
class DlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DlgAbout(QDialog* parent = nullptr);
    ~DlgAbout() override;

private:
    QScopedPointer<Ui::DlgAbout> m_ui;
};
