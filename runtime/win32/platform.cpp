// The platform: its clock on the scheduler, the message boxes with their bounce guard, the loop.

#include "runtime/win32/platform.h"

#include "runtime/core/table_clock.h"
#include "runtime/win32/control.h"
#include "runtime/win32/strings.h"
#include "runtime/win32/window.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>

namespace rt::win32 {

using detail::WindowEvents;
using detail::WindowTraits;

Win32Platform::Win32Platform()
    : Win32Platform(Options {})
{
}

Win32Platform::Win32Platform(Options options)
    : m_screen(options.screenWidth, options.screenHeight)
    , m_resources(m_screen.scale())
{
    m_comInitialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES };
    InitCommonControlsEx(&controls);

    HICON icon = m_resources.icon(false);
    HICON smallIcon = m_resources.icon(true);
    Win32Window::registerClasses(icon, smallIcon);
}

Win32Platform::~Win32Platform()
{
    if (m_comInitialised)
        CoUninitialize();
}

std::unique_ptr<detail::WindowPeer> Win32Platform::createWindow(const WindowTraits& traits, WindowEvents& events)
{
    return std::make_unique<Win32Window>(m_screen, m_resources, m_dialogs, traits, events);
}

std::unique_ptr<detail::Clock> Win32Platform::createClock()
{
    // The loop arms its timer for the earliest deadline before it waits.
    return std::make_unique<detail::TableClock>(detail::TableClock::Options { .table = m_scheduler.timers(),
        .now = [this] { return m_scheduler.now(); },
        .perMillisecond = Scheduler::kPerMillisecond,
        .changed = {} });
}

detail::ScreenInfo Win32Platform::screen()
{
    return m_screen.info();
}

char16_t Win32Platform::decimalSeparator()
{
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0 && separator[0])
        return char16_t(separator[0]);
    return u'.';
}

namespace {

// A key or button message as the bounce guard of a box sees it.
bool userInput(const MSG& msg, detail::UserInput& input)
{
    using Device = detail::UserInput::Device;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        input = { Device::Key, uint32_t(msg.wParam), msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN };
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        input = { Device::Button, 1, msg.message != WM_LBUTTONUP };
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        input = { Device::Button, 2, msg.message != WM_RBUTTONUP };
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        input = { Device::Button, 3, msg.message != WM_MBUTTONUP };
        break;
    default:
        return false;
    }
    input.time = uint32_t(msg.time);
    return true;
}

// The guard sees the input that the box's own loop takes, through the message filter
// that the dialog manager calls: the last press is the one that closes the box.
detail::BoxBounce* g_boxGuard = nullptr;

LRESULT CALLBACK boxInput(int code, WPARAM wp, LPARAM lp)
{
    detail::UserInput input;
    if (code == MSGF_DIALOGBOX && g_boxGuard && userInput(*reinterpret_cast<MSG*>(lp), input)
        && g_boxGuard->drops(input))
        return 1;
    return CallNextHookEx(nullptr, code, wp, lp);
}

}

void Win32Platform::messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner)
{
    UINT style = MB_OK;
    switch (icon) {
    case detail::BoxIcon::NoIcon:
        break;
    case detail::BoxIcon::Critical:
        style |= MB_ICONHAND;
        break;
    case detail::BoxIcon::Question:
        style |= MB_ICONQUESTION;
        break;
    case detail::BoxIcon::Warning:
        style |= MB_ICONEXCLAMATION;
        break;
    case detail::BoxIcon::Information:
        style |= MB_ICONASTERISK;
        break;
    }
    auto* window = dynamic_cast<Win32Window*>(owner);
    // The box runs a loop of its own: the timers go on meanwhile.
    m_scheduler.beginModal();
    m_boxBounce.opened();
    // A box opened inside another's loop has the outer one's filter already.
    const bool outer = !g_boxGuard;
    HHOOK filter = outer ? SetWindowsHookExW(WH_MSGFILTER, &boxInput, nullptr, GetCurrentThreadId()) : nullptr;
    if (outer)
        g_boxGuard = &m_boxBounce;
    MessageBoxW(window ? window->hwnd() : nullptr, wide(text).c_str(), wide(title).c_str(), style);
    if (outer) {
        g_boxGuard = nullptr;
        if (filter)
            UnhookWindowsHookEx(filter);
    }
    m_scheduler.endModal();
}

void Win32Platform::discardQueuedInput()
{
    // All of it goes; the guard sees it, so that a bounce's release that comes later goes too.
    m_boxBounce.closed();
    MSG msg;
    detail::UserInput input;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (userInput(msg, input))
            m_boxBounce.drops(input);
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        if (userInput(msg, input))
            m_boxBounce.drops(input);
}

void Win32Platform::flush()
{
    // Each sprite that changed has had its one SetWindowPos (Win32Window::apply); the
    // rest went out as it was asked.
}

int Win32Platform::exec()
{
    return m_loop.run([this](MSG& msg) {
        deliver(msg, true);
        return true;
    });
}

void Win32Platform::deliver(MSG& msg, bool translate)
{
    // A bounce of the input that closed a box, come once the box had gone.
    if (detail::UserInput input; userInput(msg, input) && m_boxBounce.drops(input))
        return;
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && std::find(m_dialogs.begin(), m_dialogs.end(), root) != m_dialogs.end() && IsDialogMessageW(root, &msg))
        return;
    if (translate)
        TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

HWND windowHandle(detail::WindowPeer* peer)
{
    auto* window = dynamic_cast<Win32Window*>(peer);
    return window ? window->hwnd() : nullptr;
}

HWND controlHandle(detail::ControlPeer* peer)
{
    auto* control = dynamic_cast<Win32Control*>(peer);
    return control ? control->hwnd() : nullptr;
}

void Win32Platform::quit(int status)
{
    m_loop.quit(status);
}

}

namespace rt::detail {

std::unique_ptr<Platform> createPlatform(const PlatformOptions&)
{
    return std::make_unique<win32::Win32Platform>();
}

}
