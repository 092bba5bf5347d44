#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_imanage;
}

// iManage 10 sub-page: whether its login uses single sign-on.
class tab_prefer_imanage : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_imanage(QWidget* parent = nullptr);
    ~tab_prefer_imanage() override;

    // Sets "cb_biManageLogin" from m_bIManageUseOAuth2.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_imanage> m_ui;
};
