#include "common/widgets/DlgAbout.h"
#include "ui_DlgAbout.h"

DlgAbout::DlgAbout(QDialog* parent)
    : QDialog(parent)
    , m_ui(new Ui::DlgAbout)
{
    m_ui->setupUi(this);
    setWindowFlags((windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) |
                   Qt::CustomizeWindowHint);
}

DlgAbout::~DlgAbout() = default;
