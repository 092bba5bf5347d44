/*
 * Shows one settings flag in a check box.
 */
#include "pages/preference/tab_prefer_advertisement.h"
#include "ui_tab_prefer_advertisement.h"

#include "settings/EditorXmlData.h"

tab_prefer_advertisement::tab_prefer_advertisement(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_advertisement)
{
    m_ui->setupUi(this);
}

// Defined here because deleting the Ui object needs its complete type, which the header only
// declares.
tab_prefer_advertisement::~tab_prefer_advertisement() = default;

void tab_prefer_advertisement::LoadSettings(const EditorXmlData& data)
{
    m_ui->checkBox_removeAdvertise->setChecked(data.m_bRemoveAdvertise);
}
