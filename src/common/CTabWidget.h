#pragma once

#include <QPointer>
#include <QWidget>

class QSplitter;

// Base of every top-level page widget. The page puts its content into the
// splitter; the information panel is added beside it.
class CTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTabWidget(QWidget* parent = nullptr);
    ~CTabWidget() override;

    // The page's splitter, made on the first call.
    QSplitter* Splitter();

private:
    QPointer<QSplitter> m_pSplitter;
};
