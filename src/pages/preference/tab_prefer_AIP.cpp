/*
 * Translates the stored label policy, a presence flag plus a number, into a row of the combo box.
 */
#include "pages/preference/tab_prefer_AIP.h"
#include "ui_tab_prefer_AIP.h"

#include "settings/EditorXmlData.h"

namespace {

// These are row positions in the combo box, so they must follow the form's item order; stored 1 is
// row 2.
enum AipOption
{
    AipDefault = 0,
    AipDisabled = 1,
    AipEnabled = 2
};

} // namespace

tab_prefer_AIP::tab_prefer_AIP(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_AIP)
{
    m_ui->setupUi(this);
}

tab_prefer_AIP::~tab_prefer_AIP() = default;

void tab_prefer_AIP::LoadSettings(const EditorXmlData& data)
{
    int nIndex = AipDefault;
    if (data.m_bHasMIPCheckPolicy && data.m_nMIPCheckPolicyOnDocSave == 1)
        nIndex = AipEnabled;
    else if (data.m_bHasMIPCheckPolicy && data.m_nMIPCheckPolicyOnDocSave == 0)
        nIndex = AipDisabled;
    m_ui->cb_aip_options->setCurrentIndex(nIndex);
}
