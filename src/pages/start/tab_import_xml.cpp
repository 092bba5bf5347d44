#include "pages/start/tab_import_xml.h"
#include "ui_tab_import_xml.h"

#include "common/StartPageFiles.h"
#include "platform/LogCategories.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSplitter>

namespace {

const QLatin1String kSettingsSuffix("xml");

} // namespace

tab_import_xml::tab_import_xml(QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_import_xml)
{
    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnImport, &QPushButton::clicked, this, &tab_import_xml::ImportSettingsFile);
}

tab_import_xml::~tab_import_xml() = default;

void tab_import_xml::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstLocalFileWithSuffix(event->mimeData(), kSettingsSuffix).isEmpty())
        event->acceptProposedAction();
}

void tab_import_xml::dropEvent(QDropEvent* event)
{
    const QString qsPath = FirstLocalFileWithSuffix(event->mimeData(), kSettingsSuffix);
    if (qsPath.isEmpty())
        return;

    qCDebug(lcApp).noquote() << "Dropped file:" << qsPath;
    emit sig_fileloaded(qsPath);
    event->acceptProposedAction();
}

void tab_import_xml::ImportSettingsFile()
{
    const QString qsPath = ChooseFileToOpen(this, tr("xml files (*.xml)"));
    if (!qsPath.isEmpty())
        emit sig_fileloaded(qsPath);
}
