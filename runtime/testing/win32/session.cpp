// The session on Win32: input given to the native windows, and what the screen shows read from them.

#include "runtime/testing/testing.h"

#include "runtime/core/scale.h"
#include "runtime/testing/session.h"
#include "runtime/testing/win32/box_answerer.h"
#include "runtime/testing/win32/handles.h"
#include "runtime/testing/win32/input.h"
#include "runtime/testing/win32/window_watcher.h"
#include "runtime/win32/platform.h"

#include <windows.h>

#include <algorithm>

namespace rt::testing {

// The session's three jobs beside what every back end keeps, and the platform's scale.
struct Session::State : SessionCore {
    win32::Win32Platform* platform = nullptr;
    Input input { *this, platform };
    BoxAnswerer answerer { *this };
    WindowWatcher watcher { *this, [this](int device) { return logical(device); } };

    double scale() const { return platform ? platform->scale() : 1.0; }
    int device(int logical) const { return detail::devicePixels(logical, scale()); }
    int logical(int device) const { return detail::wholeLogicalPixels(device, scale()); }

    // A click at a point of the window's client area (device pixels) goes to the child
    // there, as the system's hit test finds it.
    void clickAt(HWND window, POINT at, Button button, bool twice)
    {
        if (!window)
            return;
        HWND target = input.under(window, at);
        input.mouse(target, at, button, twice);
    }
    POINT devicePoint(int x, int y) const { return { device(x), device(y) }; }
    // A call on the window, given as input: made when the input is handled, if the window
    // is still there.
    void giveTo(HWND window, void (*call)(HWND))
    {
        if (window)
            input.give([window, call] {
                if (IsWindow(window))
                    call(window);
            });
    }
};

SessionCore& core(Session::State& state)
{
    return state;
}

Session::Session()
    : m_state(std::make_unique<State>())
{
    // The pointer where no window of a test goes.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    m_state->watcher.start();
    // The tests' screen on every back end: 1280 x 1024 at 96 dpi.
    auto platform = std::make_unique<win32::Win32Platform>(
        win32::Win32Platform::Options { .screenWidth = 1280, .screenHeight = 1024 });
    m_state->platform = platform.get();
    m_state->makeRuntime(std::move(platform));
    // Answers every box as soon as its loop runs, and keeps what it showed.
    m_state->answerer.start();
}

Session::~Session()
{
    m_state->answerer.stop();
    m_state->input.discard();
    m_state->runtime.reset();
    m_state->platform = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    m_state->watcher.stop();
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
    m_state->input.pump();
}

void Session::processEvents()
{
    m_state->input.pump();
}

void Session::type(TextBox& box, const String& text)
{
    HWND target = windowOf(box);
    if (!target)
        return;
    // Focused as a click after its text would: the caret at the end.
    m_state->input.give([target] {
        SetFocus(target);
        const int length = GetWindowTextLengthW(target);
        SendMessageW(target, EM_SETSEL, length, length);
    });
    m_state->input.characters(target, text);
}

void Session::retype(TextBox& box, const String& text)
{
    HWND target = windowOf(box);
    if (!target)
        return;
    m_state->input.give([target] { SetFocus(target); });
    m_state->input.key(target, Key::A, WithControl);
    if (text.empty())
        m_state->input.key(target, Key::Delete);
    m_state->input.characters(target, text);
}

void Session::press(Key key)
{
    m_state->input.key(GetFocus() ? GetFocus() : GetActiveWindow(), key);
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
    m_state->input.key(focusOf(windowOf(form)), key, modifiers);
}

void Session::type(Form& form, const String& text)
{
    // Each character goes where the focus is when it is given.
    for (char16_t unit : text) {
        HWND target = focusOf(windowOf(form));
        if (!target)
            return;
        m_state->input.characters(target, String(1, unit));
    }
}

void Session::commit(Form& form, const String& text)
{
    // An input method's committed text comes as characters.
    m_state->input.characters(focusOf(windowOf(form)), text);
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

String Session::clipboard()
{
    if (!OpenClipboard(nullptr))
        return {};
    String text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* data = static_cast<const wchar_t*>(GlobalLock(memory))) {
            // The text ends at its NUL, within the block the clipboard holds.
            const size_t room = GlobalSize(memory) / sizeof(wchar_t);
            const size_t length = std::find(data, data + room, L'\0') - data;
            text.assign(data, data + length);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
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
    m_state->clickAt(GetParent(target), at, Button::Left, false);
}

void Session::click(Form& form, int x, int y, Button button)
{
    m_state->clickAt(windowOf(form), m_state->devicePoint(x, y), button, false);
}

void Session::doubleClick(Form& form, int x, int y)
{
    m_state->clickAt(windowOf(form), m_state->devicePoint(x, y), Button::Left, true);
}

void Session::doubleClick(Label& label)
{
    HWND target = windowOf(label);
    if (target)
        m_state->input.mouse(target, POINT { 2, 2 }, Button::Left, true);
}

void Session::close(Form& form)
{
    // The close box, or the window manager's close: the system command.
    m_state->giveTo(windowOf(form), [](HWND window) { SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void Session::pointTo(Form& form, int x, int y)
{
    HWND window = windowOf(form);
    if (!window)
        return;
    POINT at = m_state->devicePoint(x, y);
    HWND target = m_state->input.under(window, at);
    m_state->input.give([this, target, at] { m_state->input.pointer(target, at); });
}

void Session::mapFromOutside(Form& form)
{
    // Another program shows the hidden window through the system, which activates it.
    m_state->giveTo(windowOf(form), [](HWND window) { ShowWindow(window, SW_SHOW); });
}

void Session::activate(Form& form)
{
    m_state->giveTo(windowOf(form), [](HWND window) { SetActiveWindow(window); });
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

}
