/*
 * Builds a page that shows nothing but its title, as a white label in the splitter inherited from
 * CTabWidget.
 */
#include "app/tab_placeholder.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

tab_placeholder::tab_placeholder(const QString& qsTitle, QWidget* parent)
    : CTabWidget(parent)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(16, 16, 16, 16);

    auto* pContent = new QLabel(qsTitle);
    // The style sheet below selects the label by this name, so both must change together.
    pContent->setObjectName(QStringLiteral("widget"));
    pContent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pContent->setMargin(16);
    pContent->setStyleSheet(QStringLiteral(
        "QLabel#widget { background: #FFFFFF; font-family: \"SF Pro Text\"; font-size: 14px;"
        " font-weight: 600; color: #131313; }"));
    // The splitter becomes the label's parent and deletes it.
    Splitter()->addWidget(pContent);
}
