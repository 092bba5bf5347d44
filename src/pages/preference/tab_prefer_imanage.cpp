/*
 * Copies m_bIManageUseOAuth2 from the settings data into the form's check box; the data is taken
 * by const reference and stays unchanged.
 */
#include "pages/preference/tab_prefer_imanage.h"
#include "ui_tab_prefer_imanage.h"

#include "settings/EditorXmlData.h"

tab_prefer_imanage::tab_prefer_imanage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_imanage)
{
    m_ui->setupUi(this);
}

tab_prefer_imanage::~tab_prefer_imanage() = default;

void tab_prefer_imanage::LoadSettings(const EditorXmlData& data)
{
    m_ui->cb_biManageLogin->setChecked(data.m_bIManageUseOAuth2);
}
