/*
 * Puts a web view into the form's layout and starts loading the given URL during construction.
 */
#include "webview/tab_userguide.h"
#include "ui_tab_userguide.h"

#include "webview/WebViewInQt.h"

tab_userguide::tab_userguide(IWebViewHandler* pHandler, const QString& qsUrl, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_userguide)
{
    m_ui->setupUi(this);

    auto* pWebView = new WebViewInQt(this);
    m_ui->verticalLayout->addWidget(pWebView);
    // Set before the load starts, so its first events already find the handler.
    pWebView->SetHandler(pHandler);
    pWebView->loadRequest(qsUrl);
}

// Defined here because QScopedPointer needs the complete form type to delete it.
tab_userguide::~tab_userguide() = default;
