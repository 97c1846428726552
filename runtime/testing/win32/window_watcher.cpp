// Watching windows on Win32: a creation hook that subclasses top-level windows, and their watch.

#include "runtime/testing/win32/window_watcher.h"

#include "runtime/testing/win32/handles.h"

namespace rt::testing {

// A CBT hook on the thread replaces the procedure of each window created without WS_CHILD and
// keeps the old one by handle. watch passes messages on to that kept procedure and, after a
// position change that shows or hides the window, records its form, title and place in the
// session's changes. Both callbacks work through this pointer, so start sets it before the hook
// goes in.
WindowWatcher* WindowWatcher::s_current = nullptr;

WindowWatcher::WindowWatcher(SessionCore& session, std::function<int(int)> logical)
    : m_session(session)
    , m_logical(std::move(logical))
{
}

void WindowWatcher::start()
{
    s_current = this;
    m_hook = SetWindowsHookExW(WH_CBT, &WindowWatcher::created, nullptr, GetCurrentThreadId());
}

void WindowWatcher::stop()
{
    // Done while the pointer is still set: once it is null, watch falls back to DefWindowProcW and
    // a window's own procedure would no longer be reached.
    for (const auto& [hwnd, original] : m_watched)
        if (IsWindow(hwnd))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(original));
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
    s_current = nullptr;
}

Form* WindowWatcher::formOf(HWND hwnd) const
{
    return m_session.loadedForm([hwnd](Form& loaded) { return windowOf(loaded) == hwnd; });
}

LRESULT CALLBACK WindowWatcher::created(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND && s_current) {
        auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lp);
        HWND hwnd = HWND(wp);
        if (!(create->lpcs->style & WS_CHILD))
            s_current->m_watched[hwnd]
                = WNDPROC(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(&WindowWatcher::watch)));
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK WindowWatcher::watch(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    WindowWatcher* watcher = s_current;
    auto found = watcher ? watcher->m_watched.find(hwnd) : decltype(watcher->m_watched)::iterator {};
    if (!watcher || found == watcher->m_watched.end())
        return DefWindowProcW(hwnd, message, wp, lp);
    // Copied out first, as the entry may be erased below and the call may change the map by
    // creating or destroying windows.
    const WNDPROC original = found->second;
    // This is the last message a window gets, so the entry goes now, before the system can reuse
    // the handle.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(original));
        watcher->m_watched.erase(found);
    }
    const LRESULT result = CallWindowProcW(original, hwnd, message, wp, lp);
    // The pointer is tested again because the original procedure may have run code that stopped
    // this watcher.
    if (message == WM_WINDOWPOSCHANGED && s_current == watcher) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
            RECT r;
            GetWindowRect(hwnd, &r);
            watcher->m_session.changes.push_back({ watcher->formOf(hwnd), textOf(hwnd),
                (pos->flags & SWP_SHOWWINDOW) != 0, watcher->m_logical(r.left), watcher->m_logical(r.top) });
        }
    }
    return result;
}

}
