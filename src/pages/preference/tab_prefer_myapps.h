#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_myapps;
}

// Hide My Apps sub-page: whether the target application hides My Apps.
class tab_prefer_myapps : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_myapps(QWidget* parent = nullptr);
    ~tab_prefer_myapps() override;

    // Sets "cb_hidemyapps" from m_bHideMyApps.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_myapps> m_ui;
};
