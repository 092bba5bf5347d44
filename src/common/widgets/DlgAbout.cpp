/*
 * Fills the generated form and puts ToolVersion() into the translated version line.
 */
#include "common/widgets/DlgAbout.h"
#include "ui_DlgAbout.h"

#include "platform/ToolVersion.h"

DlgAbout::DlgAbout(QDialog* parent)
    : QDialog(parent)
    , m_ui(new Ui::DlgAbout)
{
    m_ui->setupUi(this);
    // setupUi creates label_version, so this has to come after it.
    m_ui->label_version->setText(tr("Version %1").arg(ToolVersion()));
    setWindowFlags((windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) |
                   Qt::CustomizeWindowHint);
}

DlgAbout::~DlgAbout() = default;
