#pragma once

#include <QWidget>

class QMovie;

// Animated waiting indicator, centred over its parent while shown. The parent
// is the widget it covers; nothing shows until start().
class CWaitingIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit CWaitingIndicator(QWidget* parent = nullptr);

    // The movie resource for a device pixel ratio: the single-resolution one
    // for exactly 1, the double-resolution one for every other ratio.
    static QString MovieFileForRatio(qreal dRatio);

    void start();
    void stop();
    // Centres the indicator over its parent without starting or showing it.
    void setpos();

private:
    QMovie* m_pMovie = nullptr;
};
