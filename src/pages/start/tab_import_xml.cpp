/*
 * Wires the import button to the base class's file dialog for xml files and passes the chosen or
 * dropped path on as sig_fileloaded, without reading the file.
 */
#include "pages/start/tab_import_xml.h"
#include "ui_tab_import_xml.h"

#include <QSplitter>

tab_import_xml::tab_import_xml(QWidget* parent)
    : CDropFileStartPage(QStringLiteral("xml"), parent)
    , m_ui(new Ui::tab_import_xml)
{
    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->widget);

    connect(m_ui->btnImport, &QPushButton::clicked, this, [this]() { ChooseFile(tr("xml files (*.xml)")); });
}

tab_import_xml::~tab_import_xml() = default;

void tab_import_xml::FileChosen(const QString& qsPath)
{
    emit sig_fileloaded(qsPath);
}
