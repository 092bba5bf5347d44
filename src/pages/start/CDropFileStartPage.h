#pragma once

#include "common/CTabWidget.h"

#include <QString>

// A start page that takes one file: chosen with the page's button in a file dialog, or
// dropped onto the page. With a suffix, only a local file with exactly that suffix is
// taken, the first one a drop carries; without one, any drop of URLs is taken and its
// last URL reported (empty when that is no local file), for a later check to judge.
class CDropFileStartPage : public CTabWidget
{
    Q_OBJECT

public:
    CDropFileStartPage(QString qsSuffix, QWidget* parent);

protected:
    // Reports the chosen or dropped file with the page's own signal.
    virtual void FileChosen(const QString& qsPath) = 0;
    // Asks for a file with the dialog filter qsFilter and reports it; a cancelled
    // dialog reports nothing.
    void ChooseFile(const QString& qsFilter);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_qsSuffix;
};
