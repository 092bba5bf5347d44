#pragma once

#include <string>

// Callbacks of a web view's owner. Texts are wide strings of Unicode code points.
class IWebViewHandler
{
public:
    virtual ~IWebViewHandler() = default;

    // A synchronous script call; the handler may write the answer into `result`.
    virtual void OnDispatchFun(const std::wstring& module, const std::wstring& function, const std::wstring& parameter,
                               std::wstring& result) = 0;
    // An asynchronous script call; `callback` names a script function.
    virtual void OnDispatchFunAsync(const std::wstring& module, const std::wstring& function,
                                    const std::wstring& parameter, const std::wstring& callback) = 0;
    // A page load finished or failed.
    virtual void OnLoadEvent(int code, const std::wstring& text, int flag) = 0;
};
