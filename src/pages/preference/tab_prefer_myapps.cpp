/*
 * Copies the m_bHideMyApps flag from the settings data into the form's check box, replacing
 * whatever state the box had before.
 */
#include "pages/preference/tab_prefer_myapps.h"
#include "ui_tab_prefer_myapps.h"

#include "settings/EditorXmlData.h"

tab_prefer_myapps::tab_prefer_myapps(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_myapps)
{
    m_ui->setupUi(this);
}

tab_prefer_myapps::~tab_prefer_myapps() = default;

void tab_prefer_myapps::LoadSettings(const EditorXmlData& data)
{
    m_ui->cb_hidemyapps->setChecked(data.m_bHideMyApps);
}
