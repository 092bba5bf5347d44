#pragma once

#include <QString>
#include <QtPlugin>

class IWebViewHandler;
class QWidget;

// The help's web views, which the web view library makes (CHelpViewsPlugin). The window
// reaches them through this interface alone, so that it links none of the web engine
// and maps its libraries only when help is first shown (HelpViews()).
class IHelpViews
{
public:
    virtual ~IHelpViews() = default;

    // A web view for the information panel; its script calls go to pHandler, which the
    // caller keeps alive as long as the view.
    virtual QWidget* NewPanelView(IWebViewHandler* pHandler, QWidget* pParent) = 0;
    // Loads a complete, percent-encoded URL into a view of NewPanelView.
    virtual void Load(QWidget* pPanelView, const QString& qsUrl) = 0;
    // The user guide page, a full page of the window's stack, showing qsUrl.
    virtual QWidget* NewUserGuide(IWebViewHandler* pHandler, const QString& qsUrl, QWidget* pParent) = 0;
};

#define ORVEX_HELP_VIEWS_IID "com.orvex-software.CustomizationTool.HelpViews/1"
Q_DECLARE_INTERFACE(IHelpViews, ORVEX_HELP_VIEWS_IID)
