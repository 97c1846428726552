#pragma once

// Synthetic input on Win32: keys, characters, clicks and pointer moves, given at once or queued.

#include "runtime/testing/session.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

namespace rt::win32 {
class Win32Platform;
}

namespace rt::testing {

// Each input is a message delivered through the platform, as the system's input gives
// it. Given inside queued(), it waits in a queue of its own, already addressed, as the
// system's input queue holds it.
class Input {
public:
    // The platform is the session's, null while it has none.
    Input(SessionCore& session, win32::Win32Platform*& platform);

    // Every message waiting for the program's windows; then sprites moved as when the
    // loop gets control.
    void drain();
    // The messages waiting, then the next queued input, as the system gives them: what
    // handling an input posts goes before the next one.
    void pump();
    // One input: handled at once, or queued behind the others.
    void give(std::function<void()> input);
    // Drops the queued input.
    void discard();
    // A message as the system's input gives it, through the dialog manager.
    void send(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

    // A key to a window, down and up; the characters it makes come as the system
    // translates it. Queued, it goes to the focus of the moment it is handled, as the
    // system's input queue gives it; to the window it was given to when none has it.
    void key(HWND target, Key which, unsigned modifiers = NoModifier);
    // Characters as an input method or a layout's dead keys give them: WM_CHAR only,
    // one a UTF-16 unit.
    void characters(HWND target, const String& text);
    // The deepest enabled, visible child under a point of a window's client area: where
    // the system sends the mouse.
    HWND under(HWND window, POINT& at);
    // The pointer moves onto a point of a window's client area. The window it was over
    // first gets the leave that the system's tracking posts when the pointer is no
    // longer over it: it is another window, or the window moved from under it.
    void pointer(HWND target, POINT at);
    void mouse(HWND target, POINT at, Button button, bool twice);

    // Every key at once into the system's input queue, as the keyboard gives them: each
    // goes to the focus of the moment a loop takes it, and those after the one that
    // closes a box wait for the loop that runs next.
    static void sendKeys(const std::vector<Key>& keys);

private:
    static bool fromRealPointer(UINT message);
    static void holdModifiers(unsigned modifiers);

    SessionCore& m_session;
    win32::Win32Platform*& m_platform;
    // Input given inside queued(), each already addressed: the system's input queue.
    std::deque<std::function<void()>> m_pending;
    // Where the pointer is: the window it is over and the point on the screen.
    HWND m_pointerIn = nullptr;
    POINT m_pointerAt {};
};

}
