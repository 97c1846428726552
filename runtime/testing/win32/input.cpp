// Synthetic input on Win32: messages delivered as the system's input gives them, at once or queued.

#include "runtime/testing/win32/input.h"

#include "runtime/win32/platform.h"

namespace rt::testing {

namespace {

// Turns keys, characters, clicks and pointer moves into window messages handed to the platform's
// deliver, so a platform must exist before any input is handled. give runs an input at once and
// then pumps, or stores it while the session is queueing; pump alternates between emptying the
// thread's message queue and running one stored input. sendKeys takes another way, through
// SendInput and the system's own queue.
struct KeyInfo {
    WORD vk = 0;
    // Sets apart keys that share a virtual-key code, such as the keypad's Enter from the main one.
    bool extended = false;
    bool shift = false;
};

KeyInfo keyInfo(Key key)
{
    switch (key) {
    case Key::Enter:
        return { VK_RETURN };
    case Key::KeypadEnter:
        return { VK_RETURN, true };
    case Key::Escape:
        return { VK_ESCAPE };
    case Key::Tab:
        return { VK_TAB };
    case Key::BackTab:
        return { VK_TAB, false, true };
    case Key::Space:
        return { VK_SPACE };
    case Key::Backspace:
        return { VK_BACK };
    case Key::Delete:
        return { VK_DELETE, true };
    case Key::Insert:
        return { VK_INSERT, true };
    case Key::Left:
        return { VK_LEFT, true };
    case Key::Right:
        return { VK_RIGHT, true };
    case Key::Home:
        return { VK_HOME, true };
    case Key::End:
        return { VK_END, true };
    default:
        break;
    }
    // The virtual-key codes of the letter keys are their capitals.
    return { WORD(letterOf(key)) };
}

// Packs the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// the extended flag in bit 24, and for a release bits 30 and 31, meaning that the key was down and
// is going up. Enter with scan code 0x1C gives 0x001C0001 down and 0xC01C0001 up.
LPARAM keyParam(const KeyInfo& key, bool up)
{
    UINT scan = MapVirtualKeyW(key.vk, MAPVK_VK_TO_VSC);
    LPARAM lp = 1 | LPARAM(scan & 0xFF) << 16;
    if (key.extended)
        lp |= LPARAM(1) << 24;
    if (up)
        lp |= LPARAM(3) << 30;
    return lp;
}

// The pointer's enter and motion, clicks: what the system sends the window under it.
LPARAM point(int x, int y)
{
    // The casts to short keep a negative coordinate's sign in its 16 bits: (-1, 5) packs as
    // 0x0005FFFF.
    return MAKELPARAM(short(x), short(y));
}

}

Input::Input(SessionCore& session, win32::Win32Platform*& platform)
    : m_session(session)
    , m_platform(platform)
{
}

bool Input::fromRealPointer(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE || message == WM_MOUSEHOVER
        || (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_NCMOUSELEAVE;
}

void Input::drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue; // the end is the rules' business; nobody runs a loop here
        if (fromRealPointer(msg.message))
            continue; // the pointer is the test's: the desktop's stays where no test looks
        m_platform->deliver(msg, true);
    }
    m_platform->flush();
}

void Input::pump()
{
    for (;;) {
        drain();
        if (m_pending.empty())
            return;
        // Taken out of the queue before it runs, since its handlers may queue more input or come
        // back into pump, which must not find it again.
        std::function<void()> input = std::move(m_pending.front());
        m_pending.pop_front();
        input();
    }
}

void Input::give(std::function<void()> input)
{
    if (m_session.queueing) {
        m_pending.push_back(std::move(input));
        return;
    }
    input();
    pump();
}

void Input::discard()
{
    m_pending.clear();
}

void Input::send(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    // The window can go between two messages of one input: when a key's press closes it, the
    // release is dropped here.
    if (!hwnd || !IsWindow(hwnd))
        return;
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wp;
    msg.lParam = lp;
    msg.time = GetTickCount();
    GetCursorPos(&msg.pt);
    m_platform->deliver(msg, true);
}

void Input::holdModifiers(unsigned modifiers)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // 0x80 is the bit of a key held down. The general and the left-hand entries are written
    // together so that they agree, and the other keys keep their state. The table is the calling
    // thread's own, the one GetKeyState reads.
    keys[VK_SHIFT] = keys[VK_LSHIFT] = (modifiers & WithShift) ? 0x80 : 0;
    keys[VK_CONTROL] = keys[VK_LCONTROL] = (modifiers & WithControl) ? 0x80 : 0;
    SetKeyboardState(keys);
}

void Input::key(HWND target, Key which, unsigned modifiers)
{
    if (!target)
        return;
    KeyInfo info = keyInfo(which);
    if (info.shift)
        modifiers |= WithShift;
    // Whether the key was queued is captured now, as the session's flag may have changed by the
    // time the input runs.
    give([this, target, info, modifiers, queued = m_session.queueing] {
        HWND to = queued && GetFocus() ? GetFocus() : target;
        holdModifiers(modifiers);
        send(to, WM_KEYDOWN, info.vk, keyParam(info, false));
        // The character the press makes is handled here, before the release and while the
        // modifiers are still held.
        drain();
        send(to, WM_KEYUP, info.vk, keyParam(info, true));
        drain();
        holdModifiers(NoModifier);
    });
}

void Input::characters(HWND target, const String& text)
{
    if (!target)
        return;
    // Each unit is an input of its own, so what one character posts is handled before the next; a
    // surrogate pair gives two messages.
    for (char16_t unit : text)
        give([this, target, unit] { send(target, WM_CHAR, WPARAM(unit), 1); });
}

// Goes down one level at a time and rewrites the point for each child, so the caller is left with
// coordinates in the returned window. With a child's client area at (10, 20), the point (15, 30)
// becomes (5, 10).
HWND Input::under(HWND window, POINT& at)
{
    HWND target = window;
    for (;;) {
        HWND child = ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (!child || child == target)
            return target;
        MapWindowPoints(target, child, &at, 1);
        target = child;
    }
}

void Input::pointer(HWND target, POINT at)
{
    if (!IsWindow(target))
        return;
    POINT screen = at;
    ClientToScreen(target, &screen);
    if (m_pointerIn && IsWindow(m_pointerIn)) {
        RECT r;
        GetWindowRect(m_pointerIn, &r);
        // The rectangle is the window's present one, the point the pointer's last: after a pointer
        // at screen x 100, a window whose left edge is now 150 gets the leave even if it is the
        // target again.
        if (m_pointerIn != target || !PtInRect(&r, m_pointerAt)) {
            send(m_pointerIn, WM_MOUSELEAVE, 0, 0);
            drain();
        }
    }
    m_pointerIn = target;
    m_pointerAt = screen;
    send(target, WM_MOUSEMOVE, 0, point(at.x, at.y));
    drain();
}

void Input::mouse(HWND target, POINT at, Button button, bool twice)
{
    if (!target)
        return;
    give([this, target, at, button, twice] {
        const bool left = button == Button::Left;
        const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        const UINT up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
        const UINT dbl = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        const WPARAM held = left ? MK_LBUTTON : MK_RBUTTON;
        const LPARAM lp = point(at.x, at.y);
        // A class without CS_DBLCLKS gets the second press as a press.
        const bool dblclks = GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS;
        pointer(target, at);
        send(target, down, held, lp);
        drain();
        send(target, up, 0, lp);
        drain();
        // A double click arrives as down, up, double-click message, up, so the first press and
        // release are complete by now.
        if (twice) {
            send(target, dblclks ? dbl : down, held, lp);
            drain();
            send(target, up, 0, lp);
            drain();
        }
    });
}

void Input::sendKeys(const std::vector<Key>& keys)
{
    std::vector<INPUT> inputs;
    for (Key which : keys) {
        const KeyInfo info = keyInfo(which);
        for (bool up : { false, true }) {
            INPUT input {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = info.vk;
            input.ki.wScan = WORD(MapVirtualKeyW(info.vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = (info.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    // One call inserts all the events together, two for each key, so other input can't come
    // between them.
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

}
