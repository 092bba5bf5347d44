#pragma once

#include "common/CTabWidget.h"

#include <QScopedPointer>
#include <QString>

namespace Ui {
class tab_welcome;
}

// Package-mode start page: the installer package to customize is chosen with
// Browse or dropped onto the page.
class tab_welcome : public CTabWidget
{
    Q_OBJECT

public:
    explicit tab_welcome(QWidget* parent);
    ~tab_welcome() override;

signals:
    void sig_fileloaded(QString filepath);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BrowsePackage();

    QScopedPointer<Ui::tab_welcome> m_ui;
};
