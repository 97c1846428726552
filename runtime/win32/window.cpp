// The windows' making, placing and showing, and the messages they answer.

#include "runtime/win32/window.h"

#include "runtime/win32/resources.h"
#include "runtime/win32/screen.h"
#include "runtime/win32/strings.h"

#include <windowsx.h>

#include <cstdint>

namespace rt::win32 {

using detail::ControlEvents;
using detail::ControlTraits;
using detail::Rect;
using detail::WindowEvents;
using detail::WindowKind;
using detail::WindowTraits;

namespace {

constexpr wchar_t kDialogClass[] = L"MorvalineDialog";
constexpr wchar_t kWindowClass[] = L"MorvalineWindow";
constexpr wchar_t kSpriteClass[] = L"MorvalineSprite";
// Posted to a window to ask the window manager again for its place and size.
constexpr UINT kRestate = WM_APP + 1;
// The window that got the last pointer motion.
HWND g_lastUnderPointer = nullptr;

}

void Win32Window::registerClasses(HICON icon, HICON smallIcon)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &Win32Window::procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    cls.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    cls.hIcon = icon;
    cls.hIconSm = smallIcon;
    // A dialog of the dialog manager: Tab, Enter and Escape through IsDialogMessage.
    cls.cbWndExtra = DLGWINDOWEXTRA;
    cls.lpszClassName = kDialogClass;
    RegisterClassExW(&cls);
    cls.cbWndExtra = 0;
    cls.lpszClassName = kWindowClass;
    // The stop window keeps the system's default icon.
    cls.hIcon = nullptr;
    cls.hIconSm = nullptr;
    RegisterClassExW(&cls);
    cls.lpszClassName = kSpriteClass;
    cls.hbrBackground = nullptr;
    RegisterClassExW(&cls);
}

Win32Window::Win32Window(PrimaryScreen& screen, Resources& resources, std::vector<HWND>& dialogs,
    const WindowTraits& traits, WindowEvents& events)
    : m_screen(screen)
    , m_resources(resources)
    , m_dialogs(dialogs)
    , m_events(&events)
    , m_kind(traits.kind)
{
    const wchar_t* cls = kWindowClass;
    switch (traits.kind) {
    case WindowKind::Dialog:
        // A fixed dialog frame: caption, the system menu and close box, nothing to size.
        cls = kDialogClass;
        m_style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | (traits.controlBox ? WS_SYSMENU : 0);
        m_exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
        break;
    case WindowKind::Frameless:
        // No border, and a task-bar button of its own.
        m_style = WS_POPUP | WS_CLIPCHILDREN;
        m_exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
        break;
    case WindowKind::Sprite:
        // No border, no task-bar button, never activated (an override-redirect window
        // under Wine's X11 driver: placed exactly, off the screen too).
        cls = kSpriteClass;
        m_style = WS_POPUP;
        m_exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        break;
    }
    if (traits.picture)
        m_picture = m_resources.picture(traits.picture, &m_pictureSize);
    // A sprite's picture is given to the system once, as a layered window's content,
    // and then only moved. Painted in WM_PAINT instead, Wine's X11 driver makes a new
    // window surface whenever the part of the window on the screen changes (at every
    // step across an edge), each with a round trip to the X server.
    if (m_picture && m_kind == WindowKind::Sprite)
        m_exStyle |= WS_EX_LAYERED;
    RECT r = outer(traits.client);
    int x = traits.placed ? r.left : CW_USEDEFAULT;
    int y = traits.placed ? r.top : CW_USEDEFAULT;
    m_hwnd = CreateWindowExW(m_exStyle, cls, wide(traits.caption).c_str(), m_style, x, y, r.right - r.left,
        r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    m_wanted = traits.client;
    m_wantedPlaced = traits.placed;
    if (traits.icon && m_hwnd) {
        SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, LPARAM(m_resources.icon(false)));
        SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, LPARAM(m_resources.icon(true)));
    }
    if (isDialog())
        m_dialogs.push_back(m_hwnd);
}

Win32Window::~Win32Window()
{
    m_events = nullptr;
    if (g_lastUnderPointer == m_hwnd)
        g_lastUnderPointer = nullptr;
    std::erase(m_dialogs, m_hwnd);
    for (Win32Control* control : m_controls)
        control->windowGone();
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

void Win32Window::setCaption(const String& caption)
{
    SetWindowTextW(m_hwnd, wide(caption).c_str());
}

const RECT& Win32Window::frame() const
{
    if (m_frameGeneration != m_screen.settingsGeneration()) {
        m_frame = { 0, 0, 0, 0 };
        AdjustWindowRectEx(&m_frame, m_style, FALSE, m_exStyle);
        m_frameGeneration = m_screen.settingsGeneration();
    }
    return m_frame;
}

RECT Win32Window::outer(const Rect& client) const
{
    // The frame from the styles: known before the window is shown, and the same that
    // the system draws.
    const RECT& f = frame();
    int x = m_screen.toDevice(client.x), y = m_screen.toDevice(client.y);
    return { x, y, x + m_screen.toDeviceSize(client.width) + f.right - f.left,
        y + m_screen.toDeviceSize(client.height) + f.bottom - f.top };
}

std::pair<int, int> Win32Window::frameSize() const
{
    const RECT& f = frame();
    return { m_screen.toWholeLogical(f.right - f.left), m_screen.toWholeLogical(f.bottom - f.top) };
}

void Win32Window::setGeometry(const Rect& client, bool placed)
{
    m_wanted = client;
    m_wantedPlaced = placed;
    RECT r = outer(client);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (placed ? 0 : SWP_NOMOVE);
    m_placing = true;
    SetWindowPos(m_hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    m_placing = false;
}

void Win32Window::show()
{
    if (IsWindowVisible(m_hwnd))
        return;
    if (!m_shownOnce && m_kind == WindowKind::Frameless)
        m_restatePending = true;
    m_shownOnce = true;
    m_showing = true;
    ShowWindow(m_hwnd, SW_SHOW);
    m_showing = false;
    UpdateWindow(m_hwnd);
}

void Win32Window::hide()
{
    ShowWindow(m_hwnd, SW_HIDE);
}

void Win32Window::apply(const detail::SpriteState& state)
{
    if (!m_hwnd)
        return;
    if (!state.shown) {
        if (m_shown)
            ShowWindow(m_hwnd, SW_HIDE);
        m_shown = false;
    }
    RECT r = outer(state.client);
    const SIZE size { r.right - r.left, r.bottom - r.top };
    // Before the window shows: a layered window shows nothing until it has a content.
    if (state.shown && (m_exStyle & WS_EX_LAYERED) && (size.cx != m_layeredSize.cx || size.cy != m_layeredSize.cy))
        setLayeredContent(size);
    UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | (state.placed ? 0 : SWP_NOMOVE);
    HWND after = nullptr;
    if (state.shown && !m_shown) {
        // Shown where it was put, on top, without taking the focus.
        flags |= SWP_SHOWWINDOW;
        after = HWND_TOP;
    } else {
        flags |= SWP_NOZORDER;
    }
    m_showing = state.shown && !m_shown;
    // The next motion over it comes with an enter.
    m_tracking = false;
    SetWindowPos(m_hwnd, after, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    m_showing = false;
    m_shown = state.shown;
}

std::unique_ptr<detail::ControlPeer> Win32Window::createControl(const ControlTraits& traits, ControlEvents& events)
{
    auto control = Win32Control::create(*this, m_screen, m_resources, m_nextId++, traits, events);
    m_controls.push_back(control.get());
    return control;
}

void Win32Window::setTabOrder(const std::vector<detail::ControlPeer*>& order)
{
    // The dialog manager walks the children in their z-order.
    HWND previous = HWND_TOP;
    for (detail::ControlPeer* peer : order) {
        HWND hwnd = static_cast<Win32Control*>(peer)->hwnd();
        SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = hwnd;
    }
}

LRESULT CALLBACK Win32Window::procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) {
        WCHAR cls[32] = {};
        GetClassNameW(hwnd, cls, 32);
        return lstrcmpW(cls, kDialogClass) == 0 ? DefDlgProcW(hwnd, message, wp, lp)
                                                : DefWindowProcW(hwnd, message, wp, lp);
    }
    return self->handle(message, wp, lp);
}

// Each event goes up last: the rules may destroy this window while handling it.
LRESULT Win32Window::handle(UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_CLOSE:
        return onClose();
    case WM_COMMAND:
        return onCommand(wp, lp);
    case WM_ACTIVATE:
        return onActivate(wp, lp);
    case WM_MOUSEACTIVATE:
        return onMouseActivate(wp, lp);
    case WM_MOUSEMOVE:
        return onMouseMove(lp);
    case WM_MOUSELEAVE:
        return onMouseLeave();
    case kRestate:
        return onRestate();
    case WM_WINDOWPOSCHANGED:
        return onWindowPosChanged(wp, lp);
    case WM_ERASEBKGND:
        return onEraseBackground(wp, lp);
    case WM_PAINT:
        return onPaint(wp, lp);
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
    case WM_SETTINGCHANGE:
        return onSystemChange(message, wp, lp);
    case WM_CTLCOLORSTATIC:
        // Labels on the window's face colour (read-only boxes keep theirs).
    default:
        return byDefault(message, wp, lp);
    }
}

LRESULT Win32Window::onClose()
{
    // The layer decides what a close does: unload the form.
    if (m_events)
        m_events->closeRequested();
    return 0;
}

LRESULT Win32Window::onCommand(WPARAM wp, LPARAM lp)
{
    const int id = LOWORD(wp);
    if (isDialog() && id == IDCANCEL && lp == 0) {
        // Escape.
        if (m_events)
            m_events->cancelPressed();
        return 0;
    }
    if (id == IDOK && lp == 0)
        return 0; // Enter with no default button
    for (Win32Control* control : m_controls) {
        if (control->id() == id && HWND(lp) == control->hwnd()) {
            control->command(HIWORD(wp));
            return 0;
        }
    }
    return byDefault(WM_COMMAND, wp, lp);
}

LRESULT Win32Window::onActivate(WPARAM wp, LPARAM lp)
{
    if (LOWORD(wp) == WA_INACTIVE || !m_events)
        return byDefault(WM_ACTIVATE, wp, lp);
    LRESULT result = byDefault(WM_ACTIVATE, wp, lp);
    m_events->activated();
    return result;
}

LRESULT Win32Window::onMouseActivate(WPARAM wp, LPARAM lp)
{
    if (m_kind == WindowKind::Sprite)
        return MA_NOACTIVATE;
    return byDefault(WM_MOUSEACTIVATE, wp, lp);
}

LRESULT Win32Window::onMouseMove(LPARAM lp)
{
    // A sprite tells an enter without TrackMouseEvent: under Wine each call asks the X
    // server where the pointer is, and polls it until the pointer leaves. The pointer
    // enters a sprite when the last motion was another window's, or the sprite moved
    // since (a sprite moves away from the pointer that touches it).
    const bool sprite = m_kind == WindowKind::Sprite;
    bool entering = !m_tracking || (sprite && g_lastUnderPointer != m_hwnd);
    g_lastUnderPointer = m_hwnd;
    if (entering && sprite) {
        m_tracking = true;
    } else if (entering) {
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hwnd, 0 };
        m_tracking = TrackMouseEvent(&track);
    }
    if (m_events)
        m_events->mouseMoved(m_screen.toLogical(GET_X_LPARAM(lp)), m_screen.toLogical(GET_Y_LPARAM(lp)), entering);
    return 0;
}

LRESULT Win32Window::onMouseLeave()
{
    m_tracking = false;
    return 0;
}

LRESULT Win32Window::onRestate()
{
    setGeometry(m_wanted, m_wantedPlaced);
    return 0;
}

LRESULT Win32Window::onWindowPosChanged(WPARAM wp, LPARAM lp)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    LRESULT result = byDefault(WM_WINDOWPOSCHANGED, wp, lp);
    // Shown by something else than the layer.
    if ((pos->flags & SWP_SHOWWINDOW) && !m_showing && m_events)
        m_events->mapped();
    else if (!(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOSIZE)) {
        if (m_restatePending && !m_showing && !m_placing && IsWindowVisible(m_hwnd)) {
            m_restatePending = false;
            const RECT r = outer(m_wanted);
            // Asked once the window manager's change is through, not inside it.
            if (pos->cx != r.right - r.left || pos->cy != r.bottom - r.top
                || (m_wantedPlaced && (pos->x != r.left || pos->y != r.top)))
                PostMessageW(m_hwnd, kRestate, 0, 0);
        }
        if (m_events)
            m_events->frameChanged();
    }
    return result;
}

LRESULT Win32Window::onEraseBackground(WPARAM wp, LPARAM lp)
{
    if (m_picture)
        return 1; // painted whole in WM_PAINT
    return byDefault(WM_ERASEBKGND, wp, lp);
}

void Win32Window::setLayeredContent(SIZE size)
{
    uint32_t* bits = nullptr;
    HBITMAP bitmap = createTopDownBitmap(size, bits);
    HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (dc) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        drawPicture(dc, { 0, 0, size.cx, size.cy });
        GdiFlush();
        // GDI leaves the alpha bytes at 0: opaque everywhere, so that the whole window
        // shows and takes the pointer.
        for (size_t i = 0, n = size_t(size.cx) * size_t(size.cy); i < n; ++i)
            bits[i] |= 0xff000000u;
        POINT origin {};
        BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        if (UpdateLayeredWindow(m_hwnd, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA))
            m_layeredSize = size;
        SelectObject(dc, old);
    }
    if (m_layeredSize.cx != size.cx || m_layeredSize.cy != size.cy) {
        // Refused: the window paints its picture in WM_PAINT as any other.
        m_exStyle &= ~DWORD(WS_EX_LAYERED);
        SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, LONG_PTR(m_exStyle));
    }
    if (dc)
        DeleteDC(dc);
    if (bitmap)
        DeleteObject(bitmap);
}

void Win32Window::drawPicture(HDC dc, const RECT& client)
{
    if (HDC source = m_resources.pictureDC(m_picture)) {
        // At the top-left, scaled with the window so it fills it at every DPI.
        int w = m_screen.toDeviceSize(m_pictureSize.cx), h = m_screen.toDeviceSize(m_pictureSize.cy);
        if (w == m_pictureSize.cx && h == m_pictureSize.cy) {
            BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, w, h, source, 0, 0, m_pictureSize.cx, m_pictureSize.cy, SRCCOPY);
        }
        ExcludeClipRect(dc, 0, 0, w, h);
    }
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SelectClipRgn(dc, nullptr);
}

LRESULT Win32Window::onPaint(WPARAM wp, LPARAM lp)
{
    if (!m_picture)
        return byDefault(WM_PAINT, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    drawPicture(dc, client);
    EndPaint(m_hwnd, &ps);
    return 0;
}

LRESULT Win32Window::onSystemChange(UINT message, WPARAM wp, LPARAM lp)
{
    m_screen.systemChanged(message, wp, lp);
    return byDefault(message, wp, lp);
}

}
