#include "pages/start/tab_welcome.h"
#include "ui_tab_welcome.h"

#include "common/StartPageFiles.h"
#include "platform/LogCategories.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QUrl>

tab_welcome::tab_welcome(QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_welcome)
{
    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &tab_welcome::BrowsePackage);
}

tab_welcome::~tab_welcome() = default;

void tab_welcome::dragEnterEvent(QDragEnterEvent* event)
{
    // Any file is taken here; the window's package check refuses the wrong ones.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void tab_welcome::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;

    QString qsPath;
    for (const QUrl& url : urls) {
        qsPath = url.toLocalFile();
        qCDebug(lcApp).noquote() << "Dropped file:" << qsPath;
    }
    event->acceptProposedAction();
    emit sig_fileloaded(qsPath);
}

void tab_welcome::BrowsePackage()
{
    const QString qsPath = ChooseFileToOpen(this, tr("Package files (*.pkg)"));
    if (!qsPath.isEmpty())
        emit sig_fileloaded(qsPath);
}
