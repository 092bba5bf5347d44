#include "webview/HelpViews.h"

#include "common/CCommon.h"
#include "platform/LogCategories.h"
#include "platform/ResourceFolders.h"
#include "webview/IHelpViews.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>

#if QT_CONFIG(opengl)
// Exported by QtGui for the modules that share the application's OpenGL contexts (the
// web engine among them); there is no public setter.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* pContext);
#endif

namespace {

// The web engine renders with OpenGL contexts that share their resources with the
// application's global share context. Qt makes that context with the application object
// when Qt::AA_ShareOpenGLContexts is set before it (the engine sets it when it is linked),
// but making a context costs every start-up about 10 ms (under Xvfb), help or not. So it
// is made here, just before the engine is loaded, which then finds it as if it had been
// linked.
void PrepareSharedContexts()
{
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext())
        return;
    auto* pContext = new QOpenGLContext(qApp);
    if (pContext->create()) {
        qt_gl_set_global_share_context(pContext);
        return;
    }
    // The engine then draws without the graphics processor.
    qCWarning(lcWebView) << "No OpenGL context to share with the web engine";
    delete pContext;
#endif
}

} // namespace

IHelpViews* HelpViews()
{
    static IHelpViews* s_pViews = []() -> IHelpViews* {
        PrepareSharedContexts();
        // Never unloaded: the views it makes live until the window goes.
        static QPluginLoader s_loader(WebViewLibraryPath(CCommon::GetAppDirPath()));
        auto* pViews = qobject_cast<IHelpViews*>(s_loader.instance());
        if (!pViews)
            qCWarning(lcWebView).noquote() << "The help cannot be shown: the web view library" << s_loader.fileName()
                                           << "cannot be loaded:" << s_loader.errorString();
        return pViews;
    }();
    return s_pViews;
}
