/*
 * Hands synchronous script calls to the stored callback; asynchronous calls and load events end in
 * empty bodies.
 */
#include "webview/CWebViewHandler.h"

#include <utility>

CWebViewHandler::CWebViewHandler(DispatchCallback callback)
    : m_fnDispatch(std::move(callback))
{}

void CWebViewHandler::OnDispatchFun(const std::wstring& module, const std::wstring& function,
                                    const std::wstring& parameter, std::wstring& result)
{
    // Calling an empty std::function throws, so without a callback `result` stays as the caller
    // passed it.
    if (m_fnDispatch)
        m_fnDispatch(module, function, parameter, result);
}

void CWebViewHandler::OnDispatchFunAsync(const std::wstring&, const std::wstring&, const std::wstring&,
                                         const std::wstring&)
{}

void CWebViewHandler::OnLoadEvent(int, const std::wstring&, int) {}
