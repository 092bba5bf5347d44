#include "pages/start/tab_welcome_profile.h"
#include "ui_tab_welcome_profile.h"

#include "common/StartPageFiles.h"
#include "platform/LogCategories.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSplitter>

namespace {

const QLatin1String kProfileSuffix("mobileconfig");

} // namespace

tab_welcome_profile::tab_welcome_profile(EditorXmlData* data, QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_welcome_profile)
{
    // The page does not read the model; the window's slot imports into it.
    Q_UNUSED(data);

    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnImport, &QPushButton::clicked, this, &tab_welcome_profile::ImportProfileFile);
    connect(m_ui->btnRetrieve, &QPushButton::clicked, this, &tab_welcome_profile::sig_systemprofileloaded);
}

tab_welcome_profile::~tab_welcome_profile() = default;

void tab_welcome_profile::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstLocalFileWithSuffix(event->mimeData(), kProfileSuffix).isEmpty())
        event->acceptProposedAction();
}

void tab_welcome_profile::dropEvent(QDropEvent* event)
{
    const QString qsPath = FirstLocalFileWithSuffix(event->mimeData(), kProfileSuffix);
    if (qsPath.isEmpty())
        return;

    qCDebug(lcApp).noquote() << "Dropped file:" << qsPath;
    emit sig_profileloaded(qsPath);
    event->acceptProposedAction();
}

void tab_welcome_profile::ImportProfileFile()
{
    const QString qsPath = ChooseFileToOpen(this, tr("profile files (*.mobileconfig)"));
    if (!qsPath.isEmpty())
        emit sig_profileloaded(qsPath);
}
