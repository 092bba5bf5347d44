#pragma once

#include "common/CCommon.h"

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class dlg_select_app_type;
}

// Start-up question: which edition is customized, and as package or profile.
class dlg_select_app_type : public QDialog
{
    Q_OBJECT

public:
    explicit dlg_select_app_type(QWidget* parent = nullptr);
    ~dlg_select_app_type() override;

    bool IsEditor() const;
    ZRK_CONFIGTYPE ConfigType() const;

private slots:
    void OnOk();

private:
    QScopedPointer<Ui::dlg_select_app_type> m_ui;
    bool m_bIsEditor = true;
    ZRK_CONFIGTYPE m_configType = CONFIGTYPE_PACKAGE;
};
