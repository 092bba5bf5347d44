/*
 * Gives a page one splitter, made on demand and placed in the page's layout. The page needs its
 * layout before the first Splitter() call, because only that call adds the splitter to it.
 */
#include "common/CTabWidget.h"

#include <QLayout>
#include <QSplitter>

CTabWidget::CTabWidget(QWidget* parent)
    : QWidget(parent)
{}

CTabWidget::~CTabWidget() = default;

QSplitter* CTabWidget::Splitter()
{
    // QPointer turns null when the splitter is destroyed, so a later call makes a new one instead
    // of returning a dangling pointer.
    if (m_pSplitter)
        return m_pSplitter;

    m_pSplitter = new QSplitter(this);
    m_pSplitter->setStyleSheet(
        QStringLiteral("QSplitter::handle {background-image: url(:/img/Split_view_vertically_bar.png);"
                       "background-position: center;background-repeat: no-repeat;}"));
    if (layout())
        layout()->addWidget(m_pSplitter);
    return m_pSplitter;
}
