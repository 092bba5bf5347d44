#pragma once

#include <QScopedPointer>
#include <QWidget>

class IWebViewHandler;

namespace Ui {
class tab_userguide;
}

// The user guide: a full page of the main window's stack showing the help's
// start page.
class tab_userguide : public QWidget
{
    Q_OBJECT

public:
    // Shows qsUrl; pHandler receives the guide's script calls, it is not owned.
    tab_userguide(IWebViewHandler* pHandler, const QString& qsUrl, QWidget* parent = nullptr);
    ~tab_userguide() override;

private:
    QScopedPointer<Ui::tab_userguide> m_ui;
};
