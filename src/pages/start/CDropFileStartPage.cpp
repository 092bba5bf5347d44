#include "pages/start/CDropFileStartPage.h"

#include "common/StartPageFiles.h"
#include "platform/LogCategories.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <utility>

CDropFileStartPage::CDropFileStartPage(QString qsSuffix, QWidget* parent)
    : CTabWidget(parent)
    , m_qsSuffix(std::move(qsSuffix))
{}

void CDropFileStartPage::ChooseFile(const QString& qsFilter)
{
    const QString qsPath = ChooseFileToOpen(this, qsFilter);
    if (!qsPath.isEmpty())
        FileChosen(qsPath);
}

void CDropFileStartPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting the drag is what lets Qt deliver the drop event later.
    const bool bAccepted = m_qsSuffix.isEmpty() ? event->mimeData()->hasUrls()
                                                : !FirstLocalFileWithSuffix(event->mimeData(), m_qsSuffix).isEmpty();
    if (bAccepted)
        event->acceptProposedAction();
}

void CDropFileStartPage::dropEvent(QDropEvent* event)
{
    QString qsPath;
    if (m_qsSuffix.isEmpty()) {
        const QList<QUrl> urls = event->mimeData()->urls();
        if (urls.isEmpty())
            return;
        for (const QUrl& url : urls) {
            qsPath = url.toLocalFile();
            qCDebug(lcPages).noquote() << "Dropped file:" << qsPath;
        }
    } else {
        qsPath = FirstLocalFileWithSuffix(event->mimeData(), m_qsSuffix);
        if (qsPath.isEmpty())
            return;
        qCDebug(lcPages).noquote() << "Dropped file:" << qsPath;
    }
    event->acceptProposedAction();
    FileChosen(qsPath);
}
