#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_startpage;
}

// Start Page sub-page: whether the target application shows its start page.
class tab_prefer_startpage : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_startpage(QWidget* parent = nullptr);
    ~tab_prefer_startpage() override;

    // Sets "checkBox_showStartPg" from m_bShowStartPage.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_startpage> m_ui;
};
