/*
 * Fills the security form from the settings data, one field per control and without converting or
 * checking the values.
 */
#include "pages/preference/tab_prefer_security.h"
#include "ui_tab_prefer_security.h"

#include "settings/EditorXmlData.h"

tab_prefer_security::tab_prefer_security(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_security)
{
    m_ui->setupUi(this);
    // A QWidget subclass paints the background of its style sheet only with this.
    setAttribute(Qt::WA_StyledBackground, true);
}

tab_prefer_security::~tab_prefer_security() = default;

void tab_prefer_security::LoadSettings(const EditorXmlData& data)
{
    // The stored mode is used directly as a row number, so reordering the form's items would
    // change its meaning.
    m_ui->cb_fileattachmentsMode->setCurrentIndex(data.m_nFileAttachmentsMode);
    m_ui->tt_defaultLaunchAttachmentPerms->setPlainText(data.m_qsBuiltInPermList);
    m_ui->rb_disableopenfile_all->setChecked(data.m_bDisableAllActions);
}
