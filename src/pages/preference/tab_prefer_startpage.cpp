/*
 * Copies the m_bShowStartPage flag from the settings data into the form's check box, overwriting
 * the state it had before.
 */
#include "pages/preference/tab_prefer_startpage.h"
#include "ui_tab_prefer_startpage.h"

#include "settings/EditorXmlData.h"

tab_prefer_startpage::tab_prefer_startpage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_startpage)
{
    m_ui->setupUi(this);
}

tab_prefer_startpage::~tab_prefer_startpage() = default;

void tab_prefer_startpage::LoadSettings(const EditorXmlData& data)
{
    m_ui->checkBox_showStartPg->setChecked(data.m_bShowStartPage);
}
