#pragma once

#include "pages/start/CDropFileStartPage.h"

#include <QScopedPointer>
#include <QString>

namespace Ui {
class tab_welcome;
}

// Package-mode start page: the installer package to customize is chosen with
// Browse or dropped onto the page.
class tab_welcome : public CDropFileStartPage
{
    Q_OBJECT

public:
    explicit tab_welcome(QWidget* parent);
    ~tab_welcome() override;

signals:
    void sig_fileloaded(QString filepath);

protected:
    void FileChosen(const QString& qsPath) override;

private:
    QScopedPointer<Ui::tab_welcome> m_ui;
};
