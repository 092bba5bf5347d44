/*
 * Adapts a std::function to the web view's handler interface, so an owner can answer script calls
 * without deriving a class.
 */
#pragma once

#include "webview/IWebViewHandler.h"

#include <functional>

// A web view handler that answers synchronous script calls with one callback
// and ignores everything else.
class CWebViewHandler : public IWebViewHandler
{
public:
    using DispatchCallback = std::function<void(const std::wstring& module, const std::wstring& function,
                                                const std::wstring& parameter, std::wstring& result)>;

    // The default is an empty callback, with which a call leaves `result` untouched.
    explicit CWebViewHandler(DispatchCallback callback = DispatchCallback());

    void OnDispatchFun(const std::wstring& module, const std::wstring& function, const std::wstring& parameter,
                       std::wstring& result) override;
    // Does nothing, so the script function named by `callback` is not called from here.
    void OnDispatchFunAsync(const std::wstring& module, const std::wstring& function, const std::wstring& parameter,
                            const std::wstring& callback) override;
    void OnLoadEvent(int code, const std::wstring& text, int flag) override;

private:
    DispatchCallback m_fnDispatch;
};
