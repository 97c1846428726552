#include "runtime/testing.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/core/scale.h"
#include "runtime/testing/face.h"
#include "runtime/win32/platform.h"

#include <windows.h>

#include <cmath>
#include <deque>
#include <set>
#include <unordered_map>
#include <vector>

namespace rt::testing {

using detail::Access;
using detail::Runtime;

namespace {

String textOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, text.data(), length + 1);
    return String(text.begin(), text.begin() + std::max(length, 0));
}

struct KeyInfo {
    WORD vk = 0;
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

HWND windowOf(Form& form)
{
    return win32::windowHandle(Access::impl(form).peer());
}

HWND windowOf(Control& control)
{
    return win32::controlHandle(Access::impl(control).peer());
}

// The pointer's enter and motion, clicks: what the system sends the window under it.
LPARAM point(int x, int y)
{
    return MAKELPARAM(short(x), short(y));
}

}

struct Session::State : SessionCore {
    win32::Win32Platform* platform = nullptr;
    std::set<HWND> answered;
    // Input given inside queued(), each already addressed: the system's input queue.
    std::deque<std::function<void()>> pending;
    UINT_PTR answerer = 0;
    HHOOK watcher = nullptr;
    // Where the pointer is: the window it is over and the point on the screen.
    HWND pointerIn = nullptr;
    POINT pointerAt {};

    static State* s_current;

    double scale() const { return platform ? platform->scale() : 1.0; }
    int device(int logical) const { return detail::devicePixels(logical, scale()); }
    int logical(int device) const { return detail::wholeLogicalPixels(device, scale()); }

    Form* formOf(HWND hwnd) const
    {
        return loadedForm([hwnd](Form& loaded) { return windowOf(loaded) == hwnd; });
    }

    static bool fromRealPointer(UINT message)
    {
        return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE
            || message == WM_MOUSEHOVER || (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
            || message == WM_NCMOUSELEAVE;
    }

    // Every message waiting for the program's windows; then sprites moved as when the
    // loop gets control.
    void drain()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue; // the end is the rules' business; nobody runs a loop here
            if (fromRealPointer(msg.message))
                continue; // the pointer is the test's: the desktop's stays where no test looks
            platform->deliver(msg, true);
        }
        platform->flush();
    }

    // The messages waiting, then the next queued input, as the system gives them: what
    // handling an input posts goes before the next one.
    void pump()
    {
        for (;;) {
            drain();
            if (pending.empty())
                return;
            std::function<void()> input = std::move(pending.front());
            pending.pop_front();
            input();
        }
    }

    // One input: handled at once, or queued behind the others.
    void give(std::function<void()> input)
    {
        if (queueing) {
            pending.push_back(std::move(input));
            return;
        }
        input();
        pump();
    }

    // A message as the system's input gives it, through the dialog manager.
    void send(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
    {
        if (!hwnd || !IsWindow(hwnd))
            return;
        MSG msg {};
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wp;
        msg.lParam = lp;
        msg.time = GetTickCount();
        GetCursorPos(&msg.pt);
        platform->deliver(msg, true);
    }

    static void holdModifiers(unsigned modifiers)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = (modifiers & WithShift) ? 0x80 : 0;
        keys[VK_CONTROL] = keys[VK_LCONTROL] = (modifiers & WithControl) ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // A key to a window, down and up; the characters it makes come as the system
    // translates it. Queued, it goes to the focus of the moment it is handled, as the
    // system's input queue gives it; to the window it was given to when none has it.
    void key(HWND target, Key which, unsigned modifiers = NoModifier)
    {
        if (!target)
            return;
        KeyInfo info = keyInfo(which);
        if (info.shift)
            modifiers |= WithShift;
        give([this, target, info, modifiers, queued = queueing] {
            HWND to = queued && GetFocus() ? GetFocus() : target;
            holdModifiers(modifiers);
            send(to, WM_KEYDOWN, info.vk, keyParam(info, false));
            drain();
            send(to, WM_KEYUP, info.vk, keyParam(info, true));
            drain();
            holdModifiers(NoModifier);
        });
    }

    // Characters as an input method or a layout's dead keys give them: WM_CHAR only,
    // one a UTF-16 unit.
    void characters(HWND target, const String& text)
    {
        if (!target)
            return;
        for (char16_t unit : text)
            give([this, target, unit] { send(target, WM_CHAR, WPARAM(unit), 1); });
    }

    // The deepest enabled, visible child under a point of a window's client area: where
    // the system sends the mouse.
    HWND under(HWND window, POINT& at)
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

    // The pointer moves onto a point of a window's client area. The window it was over
    // first gets the leave that the system's tracking posts when the pointer is no
    // longer over it: it is another window, or the window moved from under it.
    void pointer(HWND target, POINT at)
    {
        if (!IsWindow(target))
            return;
        POINT screen = at;
        ClientToScreen(target, &screen);
        if (pointerIn && IsWindow(pointerIn)) {
            RECT r;
            GetWindowRect(pointerIn, &r);
            if (pointerIn != target || !PtInRect(&r, pointerAt)) {
                send(pointerIn, WM_MOUSELEAVE, 0, 0);
                drain();
            }
        }
        pointerIn = target;
        pointerAt = screen;
        send(target, WM_MOUSEMOVE, 0, point(at.x, at.y));
        drain();
    }

    void mouse(HWND target, POINT at, Button button, bool twice)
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
            if (twice) {
                send(target, dblclks ? dbl : down, held, lp);
                drain();
                send(target, up, 0, lp);
                drain();
            }
        });
    }

    void answerBoxes()
    {
        std::vector<HWND> boxes;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM lp) -> BOOL {
                WCHAR cls[16] = {};
                GetClassNameW(hwnd, cls, 16);
                if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(hwnd))
                    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
                return TRUE;
            },
            LPARAM(&boxes));
        for (auto it = answered.begin(); it != answered.end();)
            it = IsWindow(*it) ? std::next(it) : answered.erase(it);
        for (HWND box : boxes) {
            if (!answered.insert(box).second)
                continue;
            answerBox(*this, { textOf(box), textOf(GetDlgItem(box, 0xFFFF)), style(box) },
                { .accept =
                        [box] {
                            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
                        },
                    .keys = &sendKeys });
        }
    }

    // Every key at once into the system's input queue, as the keyboard gives them: each
    // goes to the focus of the moment a loop takes it, and those after the one that
    // closes a box wait for the loop that runs next.
    static void sendKeys(const std::vector<Key>& keys)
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
        SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    // The MsgBox style of the box's icon, from the icon it shows.
    static int style(HWND box)
    {
        HICON shown = nullptr;
        for (int id : { 20, 0x0440 })
            if (HWND icon = GetDlgItem(box, id))
                if ((shown = HICON(SendMessageW(icon, STM_GETICON, 0, 0))))
                    break;
        if (!shown)
            return 0;
        const struct {
            LPCWSTR icon;
            int style;
        } icons[] = { { MAKEINTRESOURCEW(32513), 16 }, { MAKEINTRESOURCEW(32514), 32 },
            { MAKEINTRESOURCEW(32515), 48 }, { MAKEINTRESOURCEW(32516), 64 } };
        for (const auto& entry : icons)
            if (LoadIconW(nullptr, entry.icon) == shown)
                return entry.style;
        return 0;
    }

    static void CALLBACK answerTick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_current)
            s_current->answerBoxes();
    }

    // Sees the shows and hides of top-level windows once the system has made them: each
    // top-level window of the thread is subclassed as it is created. Not a hook on every
    // message sent: under Wine each hooked message costs two calls to its server, and a
    // sprite's move sends four.
    std::unordered_map<HWND, WNDPROC> watched;

    static LRESULT CALLBACK created(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_CREATEWND && s_current) {
            auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lp);
            HWND hwnd = HWND(wp);
            if (!(create->lpcs->style & WS_CHILD))
                s_current->watched[hwnd] = WNDPROC(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(&State::watch)));
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    static LRESULT CALLBACK watch(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
    {
        State* state = s_current;
        auto found = state ? state->watched.find(hwnd) : decltype(state->watched)::iterator {};
        if (!state || found == state->watched.end())
            return DefWindowProcW(hwnd, message, wp, lp);
        const WNDPROC original = found->second;
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(original));
            state->watched.erase(found);
        }
        const LRESULT result = CallWindowProcW(original, hwnd, message, wp, lp);
        if (message == WM_WINDOWPOSCHANGED && s_current == state) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
            if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
                RECT r;
                GetWindowRect(hwnd, &r);
                state->changes.push_back({ state->formOf(hwnd), textOf(hwnd), (pos->flags & SWP_SHOWWINDOW) != 0,
                    state->logical(r.left), state->logical(r.top) });
            }
        }
        return result;
    }
};

Session::State* Session::State::s_current = nullptr;

SessionCore& core(Session::State& state)
{
    return state;
}

Session::Session()
    : m_state(std::make_unique<State>())
{
    State::s_current = m_state.get();
    // The pointer where no window of a test goes.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    m_state->watcher = SetWindowsHookExW(WH_CBT, &State::created, nullptr, GetCurrentThreadId());
    // The tests' screen on every back end: 1280 x 1024 at 96 dpi.
    auto platform = std::make_unique<win32::Win32Platform>(
        win32::Win32Platform::Options { .screenWidth = 1280, .screenHeight = 1024 });
    m_state->platform = platform.get();
    m_state->makeRuntime(std::move(platform));
    // Answers every box as soon as its loop runs, and keeps what it showed.
    m_state->answerer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &State::answerTick);
}

Session::~Session()
{
    if (m_state->answerer)
        KillTimer(nullptr, m_state->answerer);
    m_state->pending.clear();
    m_state->runtime.reset();
    m_state->platform = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (const auto& [hwnd, original] : m_state->watched)
        if (IsWindow(hwnd))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(original));
    if (m_state->watcher)
        UnhookWindowsHookEx(m_state->watcher);
    State::s_current = nullptr;
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
    m_state->pump();
}

void Session::processEvents()
{
    m_state->pump();
}

void Session::type(TextBox& box, const String& text)
{
    HWND target = windowOf(box);
    if (!target)
        return;
    // Focused as a click after its text would: the caret at the end.
    m_state->give([target] {
        SetFocus(target);
        const int length = GetWindowTextLengthW(target);
        SendMessageW(target, EM_SETSEL, length, length);
    });
    m_state->characters(target, text);
}

void Session::retype(TextBox& box, const String& text)
{
    HWND target = windowOf(box);
    if (!target)
        return;
    m_state->give([target] { SetFocus(target); });
    m_state->key(target, Key::A, WithControl);
    if (text.empty())
        m_state->key(target, Key::Delete);
    m_state->characters(target, text);
}

void Session::press(Key key)
{
    m_state->key(GetFocus() ? GetFocus() : GetActiveWindow(), key);
}

void Session::press(Form& form, Key key)
{
    press(form, key, NoModifier);
}

namespace {

// The window's focused control, or the window: the focus of an inactive dialog is the
// one it will restore.
HWND focusOf(HWND window)
{
    if (!window)
        return nullptr;
    HWND focus = GetFocus();
    if (focus && (focus == window || IsChild(window, focus)))
        return focus;
    return window;
}

}

void Session::press(Form& form, Key key, unsigned modifiers)
{
    m_state->key(focusOf(windowOf(form)), key, modifiers);
}

void Session::type(Form& form, const String& text)
{
    // Each character goes where the focus is when it is given.
    for (char16_t unit : text) {
        HWND target = focusOf(windowOf(form));
        if (!target)
            return;
        m_state->characters(target, String(1, unit));
    }
}

void Session::commit(Form& form, const String& text)
{
    // An input method's committed text comes as characters.
    m_state->characters(focusOf(windowOf(form)), text);
}

void Session::setClipboard(const String& text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (!text.empty()) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (memory) {
            auto* data = static_cast<wchar_t*>(GlobalLock(memory));
            std::copy(text.begin(), text.end(), data);
            data[text.size()] = 0;
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void Session::click(CommandButton& button)
{
    HWND target = windowOf(button);
    if (!target)
        return;
    RECT r;
    GetClientRect(target, &r);
    POINT at { r.right / 2, r.bottom / 2 };
    // A disabled or hidden button lets the click through to its window.
    MapWindowPoints(target, GetParent(target), &at, 1);
    HWND window = GetParent(target);
    target = m_state->under(window, at);
    m_state->mouse(target, at, Button::Left, false);
}

void Session::click(Form& form, int x, int y, Button button)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    POINT at { m_state->device(x), m_state->device(y) };
    HWND target = m_state->under(window, at);
    m_state->mouse(target, at, button, false);
}

void Session::doubleClick(Form& form, int x, int y)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    POINT at { m_state->device(x), m_state->device(y) };
    HWND target = m_state->under(window, at);
    m_state->mouse(target, at, Button::Left, true);
}

void Session::doubleClick(Label& label)
{
    HWND target = windowOf(label);
    if (target)
        m_state->mouse(target, POINT { 2, 2 }, Button::Left, true);
}

void Session::close(Form& form)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    // The close box, or the window manager's close: the system command.
    m_state->give([this, window] {
        if (IsWindow(window))
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
}

void Session::pointTo(Form& form, int x, int y)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    POINT at { m_state->device(x), m_state->device(y) };
    HWND target = m_state->under(window, at);
    m_state->give([this, target, at] { m_state->pointer(target, at); });
}

void Session::mapFromOutside(Form& form)
{
    // Another program shows the hidden window through the system, which activates it.
    HWND window = windowOf(form);
    if (!window)
        return;
    m_state->give([window] {
        if (IsWindow(window))
            ShowWindow(window, SW_SHOW);
    });
}

void Session::activate(Form& form)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    m_state->give([window] {
        if (IsWindow(window))
            SetActiveWindow(window);
    });
}

String Session::shown(Control& control)
{
    HWND target = windowOf(control);
    return target ? textOf(target) : String();
}

bool Session::onScreen(Form& form)
{
    m_state->platform->flush(); // what the loop sends when it gets control
    HWND window = windowOf(form);
    return window && IsWindowVisible(window);
}

bool Session::onScreen(Control& control)
{
    HWND target = windowOf(control);
    return target && IsWindowVisible(target);
}

bool Session::enabled(Control& control)
{
    HWND target = windowOf(control);
    return target && IsWindowEnabled(target);
}

bool Session::focused(Control& control)
{
    HWND target = windowOf(control);
    return target && GetFocus() == target;
}

Rect Session::client(Form& form)
{
    m_state->platform->flush(); // what the loop sends when it gets control
    HWND window = windowOf(form);
    if (!window)
        return {};
    RECT r;
    GetClientRect(window, &r);
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    return { m_state->logical(origin.x), m_state->logical(origin.y), m_state->logical(r.right),
        m_state->logical(r.bottom) };
}

Rect Session::frame(Form& form)
{
    m_state->platform->flush(); // what the loop sends when it gets control
    HWND window = windowOf(form);
    if (!window)
        return {};
    RECT r;
    GetWindowRect(window, &r);
    return { m_state->logical(r.left), m_state->logical(r.top), m_state->logical(r.right - r.left),
        m_state->logical(r.bottom - r.top) };
}

Rect Session::geometry(Control& control)
{
    HWND target = windowOf(control);
    if (!target)
        return {};
    RECT r;
    GetWindowRect(target, &r);
    MapWindowPoints(nullptr, GetParent(target), reinterpret_cast<POINT*>(&r), 2);
    return { m_state->logical(r.left), m_state->logical(r.top), m_state->logical(r.right - r.left),
        m_state->logical(r.bottom - r.top) };
}

String Session::title(Form& form)
{
    HWND window = windowOf(form);
    return window ? textOf(window) : String();
}

struct BackEnd::State { };

BackEnd::BackEnd(int, char**, bool)
    : m_state(std::make_unique<State>())
{
    // The scale is the one the prefix sets, as for the program with its manifest.
    SetProcessDPIAware();
}

BackEnd::~BackEnd() = default;

}
