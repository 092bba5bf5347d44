/*
 * Asks at start-up what to customize and turns the chosen list entry into an edition and a mode.
 * Both answers are worked out in OnOk, so they count only after the dialog was accepted.
 */
#include "app/dlg_select_app_type.h"
#include "ui_dlg_select_app_type.h"

#include "platform/LogCategories.h"

dlg_select_app_type::dlg_select_app_type(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::dlg_select_app_type)
{
    m_ui->setupUi(this);
    m_ui->comboBox->setCurrentIndex(0);
    m_ui->pushButton_OK->setDefault(true);
    connect(m_ui->pushButton_OK, &QPushButton::clicked, this, &dlg_select_app_type::OnOk);
    connect(m_ui->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

dlg_select_app_type::~dlg_select_app_type()
{
    qCDebug(lcApp) << "dlg_select_app_type destructor";
}

bool dlg_select_app_type::IsEditor() const
{
    return m_bIsEditor;
}

ZRK_CONFIGTYPE dlg_select_app_type::ConfigType() const
{
    return m_configType;
}

// Entries: editor package, reader package, editor profile, reader profile.
void dlg_select_app_type::OnOk()
{
    const int nIndex = m_ui->comboBox->currentIndex();
    // Even entries are the editor, entries from 2 on are profiles: index 2 gives an editor
    // profile, index 1 a reader package.
    m_bIsEditor = nIndex % 2 == 0;
    m_configType = nIndex > 1 ? CONFIGTYPE_PROFILE : CONFIGTYPE_PACKAGE;
    accept();
}
