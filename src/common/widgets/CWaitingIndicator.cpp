#include "common/widgets/CWaitingIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>

namespace {
constexpr int kIndicatorSize = 64;
}

CWaitingIndicator::CWaitingIndicator(QWidget* parent)
    : QWidget(parent)
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    auto* pLabel = new QLabel(this);
    pLayout->addWidget(pLabel);

    // The ratio is read once: the movie stays the same if the window later
    // moves to a screen with another ratio.
    m_pMovie = new QMovie(MovieFileForRatio(devicePixelRatioF()), QByteArray(), this);
    pLabel->setMovie(m_pMovie);

    setFixedSize(kIndicatorSize, kIndicatorSize);
    // Hidden explicitly, so showing the parent does not show the indicator too.
    hide();
}

QString CWaitingIndicator::MovieFileForRatio(qreal dRatio)
{
    return dRatio == 1.0 ? QStringLiteral(":/img/waiting.gif") : QStringLiteral(":/img/waiting@2x.gif");
}

void CWaitingIndicator::start()
{
    m_pMovie->start();
    show();
    raise();
    setpos();
}

void CWaitingIndicator::stop()
{
    m_pMovie->stop();
    hide();
}

void CWaitingIndicator::setpos()
{
    const QWidget* pParent = parentWidget();
    if (!pParent)
        return;

    // Centre of the parent's rectangle (0, 0, width - 1, height - 1), truncated.
    const QRect rcParent = pParent->rect();
    move(rcParent.right() / 2 - width() / 2, rcParent.bottom() / 2 - height() / 2);
}
