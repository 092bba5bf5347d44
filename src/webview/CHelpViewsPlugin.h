#pragma once

#include "webview/IHelpViews.h"

#include <QObject>

// The web view library's entry: makes the help's web views (WebViewInQt, tab_userguide).
class CHelpViewsPlugin : public QObject, public IHelpViews
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVEX_HELP_VIEWS_IID)
    Q_INTERFACES(IHelpViews)

public:
    QWidget* NewPanelView(IWebViewHandler* pHandler, QWidget* pParent) override;
    void Load(QWidget* pPanelView, const QString& qsUrl) override;
    QWidget* NewUserGuide(IWebViewHandler* pHandler, const QString& qsUrl, QWidget* pParent) override;
};
