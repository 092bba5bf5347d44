#include "pages/start/tab_welcome.h"
#include "ui_tab_welcome.h"

#include <QSplitter>

// Any file is taken here; the window's package check refuses the wrong ones.
tab_welcome::tab_welcome(QWidget* parent)
    : CDropFileStartPage(QString(), parent)
    , m_ui(new Ui::tab_welcome)
{
    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnBrowse, &QPushButton::clicked, this, [this]() { ChooseFile(tr("Package files (*.pkg)")); });
}

tab_welcome::~tab_welcome() = default;

void tab_welcome::FileChosen(const QString& qsPath)
{
    emit sig_fileloaded(qsPath);
}
