/*
 * Shows the default-viewer flag of the settings data in a check box; the form's scroll area goes
 * into the splitter supplied by CTabWidget.
 */
#include "pages/preference/tab_installoption.h"
#include "ui_tab_installoption.h"

#include "settings/EditorXmlData.h"

#include <QSplitter>

tab_installoption::tab_installoption(QWidget* parent)
    : CTabWidget(parent)
    , m_ui(new Ui::tab_installoption)
{
    m_ui->setupUi(this);
    Splitter()->addWidget(m_ui->scrollArea);
}

tab_installoption::~tab_installoption() = default;

void tab_installoption::LoadSettings(const EditorXmlData& data)
{
    m_ui->cb_defaultpdf->setChecked(data.m_bSetAsDefaultViewer);
}
