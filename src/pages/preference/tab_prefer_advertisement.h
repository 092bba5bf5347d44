#pragma once

#include <QScopedPointer>
#include <QWidget>

struct EditorXmlData;

namespace Ui {
class tab_prefer_advertisement;
}

// Advertisement sub-page: whether the target application removes advertisements.
class tab_prefer_advertisement : public QWidget
{
    Q_OBJECT

public:
    explicit tab_prefer_advertisement(QWidget* parent = nullptr);
    ~tab_prefer_advertisement() override;

    // Sets "checkBox_removeAdvertise" from m_bRemoveAdvertise.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_prefer_advertisement> m_ui;
};
