#pragma once

#include "pages/start/CDropFileStartPage.h"

#include <QScopedPointer>
#include <QString>

struct EditorXmlData;

namespace Ui {
class tab_welcome_profile;
}

// Profile-mode start page: start from scratch, retrieve the profile installed
// on this computer, or import a profile file (Import or drop).
class tab_welcome_profile : public CDropFileStartPage
{
    Q_OBJECT

public:
    tab_welcome_profile(EditorXmlData* data, QWidget* parent);
    ~tab_welcome_profile() override;

signals:
    void sig_profileloaded(QString filepath);
    void sig_systemprofileloaded();

protected:
    void FileChosen(const QString& qsPath) override;

private:
    QScopedPointer<Ui::tab_welcome_profile> m_ui;
};
