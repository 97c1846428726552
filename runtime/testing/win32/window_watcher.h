#pragma once

// Watching windows on Win32: the shows and hides of top-level windows, once the system has made them.

#include "runtime/testing/session.h"

#include <windows.h>

#include <functional>
#include <unordered_map>

namespace rt::testing {

// Keeps every show and hide among the session's window changes: each top-level window of
// the thread is subclassed as it is created. Not a hook on every message sent: under Wine
// each hooked message costs two calls to its server, and a sprite's move sends four. One
// at a time: the hook and the window procedure know it by no argument.
class WindowWatcher {
public:
    // logical turns the system's device pixels into the layer's.
    WindowWatcher(SessionCore& session, std::function<int(int)> logical);

    void start();
    // Gives every window still watched its own procedure back.
    void stop();

private:
    Form* formOf(HWND hwnd) const;
    static LRESULT CALLBACK created(int code, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK watch(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

    static WindowWatcher* s_current;

    SessionCore& m_session;
    std::function<int(int)> m_logical;
    std::unordered_map<HWND, WNDPROC> m_watched;
    HHOOK m_hook = nullptr;
};

}
