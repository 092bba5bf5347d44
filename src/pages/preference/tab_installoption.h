#pragma once

#include "common/CTabWidget.h"

#include <QScopedPointer>

struct EditorXmlData;

namespace Ui {
class tab_installoption;
}

// The Installation Options page: whether the installer makes the target
// application the default PDF viewer.
class tab_installoption : public CTabWidget
{
    Q_OBJECT

public:
    explicit tab_installoption(QWidget* parent = nullptr);
    ~tab_installoption() override;

    // Sets "cb_defaultpdf" from m_bSetAsDefaultViewer.
    void LoadSettings(const EditorXmlData& data);

private:
    QScopedPointer<Ui::tab_installoption> m_ui;
};
