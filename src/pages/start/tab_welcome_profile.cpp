/*
 * Offers two ways to a profile: a chosen or dropped mobileconfig path goes out as
 * sig_profileloaded, and the retrieve button goes out as sig_systemprofileloaded, which carries no
 * path.
 */
#include "pages/start/tab_welcome_profile.h"
#include "ui_tab_welcome_profile.h"

#include <QSplitter>

tab_welcome_profile::tab_welcome_profile(EditorXmlData* data, QWidget* parent)
    : CDropFileStartPage(QStringLiteral("mobileconfig"), parent)
    , m_ui(new Ui::tab_welcome_profile)
{
    // The page does not read the model; the window's slot imports into it.
    Q_UNUSED(data);

    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnImport, &QPushButton::clicked, this,
            [this]() { ChooseFile(tr("profile files (*.mobileconfig)")); });
    // Signal to signal: the click is passed straight on, without its checked argument.
    connect(m_ui->btnRetrieve, &QPushButton::clicked, this, &tab_welcome_profile::sig_systemprofileloaded);
}

tab_welcome_profile::~tab_welcome_profile() = default;

void tab_welcome_profile::FileChosen(const QString& qsPath)
{
    emit sig_profileloaded(qsPath);
}
