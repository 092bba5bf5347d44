#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_AIP;
}

// AIP sub-page: which mode the target application uses for default and
// mandatory labelling. Combo index 0 "Default" (no policy), 1 "Disabled"
// (stored value 0), 2 "Enabled" (stored value 1).
class tab_prefer_AIP : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_AIP(QWidget* parent = nullptr);
    ~tab_prefer_AIP() override;

    // Sets "cb_aip_options" from m_bHasMIPCheckPolicy and m_nMIPCheckPolicyOnDocSave;
    // an absent policy or a stored value other than 0 or 1 shows "Default".
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_AIP> m_ui;
};
