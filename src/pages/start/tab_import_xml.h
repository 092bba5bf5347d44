#pragma once

#include "pages/start/CDropFileStartPage.h"

#include <QScopedPointer>
#include <QString>

namespace Ui {
class tab_import_xml;
}

// Package-mode page shown once a package was accepted: a settings file saved
// earlier may be imported with Import or dropped onto the page.
class tab_import_xml : public CDropFileStartPage
{
    Q_OBJECT

public:
    explicit tab_import_xml(QWidget* parent);
    ~tab_import_xml() override;

signals:
    void sig_fileloaded(QString filepath);

protected:
    void FileChosen(const QString& qsPath) override;

private:
    QScopedPointer<Ui::tab_import_xml> m_ui;
};
