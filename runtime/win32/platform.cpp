#include "runtime/win32/platform.h"

#include "runtime/core/clock.h"

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

namespace rt::win32 {

using detail::ControlEvents;
using detail::ControlKind;
using detail::ControlTraits;
using detail::Rect;
using detail::WindowEvents;
using detail::WindowKind;
using detail::WindowTraits;

namespace {

constexpr wchar_t kDialogClass[] = L"MorvalineDialog";
constexpr wchar_t kWindowClass[] = L"MorvalineWindow";
constexpr wchar_t kSpriteClass[] = L"MorvalineSprite";
// Control ids start above IDOK and IDCANCEL, which a dialog's keys send.
constexpr int kFirstControlId = 1000;
// Posted to a window to ask the window manager again for its place and size.
constexpr UINT kRestate = WM_APP + 1;

std::wstring wide(const String& text)
{
    return std::wstring(text.begin(), text.end());
}

String narrow(const wchar_t* text, size_t length)
{
    return String(text, text + length);
}

String windowText(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    length = GetWindowTextW(hwnd, text.data(), length + 1);
    return narrow(text.data(), size_t(std::max(length, 0)));
}

// One timer of the layer for each slot, on the scheduler.
class Win32Clock final : public detail::Clock {
public:
    explicit Win32Clock(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    ~Win32Clock() override
    {
        for (auto& [slot, id] : m_ids)
            m_scheduler.timers().remove(id);
    }
    void start(detail::TimerSlot& slot, int32_t interval) override
    {
        auto found = m_ids.find(&slot);
        if (found == m_ids.end())
            found = m_ids.emplace(&slot, m_scheduler.timers().add([&slot] { slot.fire(); })).first;
        slot.active = true;
        slot.interval = interval;
        m_scheduler.timers().start(found->second, m_scheduler.now(), int64_t(interval) * Scheduler::kPerMillisecond);
    }
    void stop(detail::TimerSlot& slot) override
    {
        slot.active = false;
        auto found = m_ids.find(&slot);
        if (found != m_ids.end())
            m_scheduler.timers().stop(found->second);
    }
    void forget(detail::TimerSlot& slot) override
    {
        slot.active = false;
        auto found = m_ids.find(&slot);
        if (found == m_ids.end())
            return;
        m_scheduler.timers().remove(found->second);
        m_ids.erase(found);
    }

private:
    Scheduler& m_scheduler;
    std::unordered_map<detail::TimerSlot*, TimerTable::Id> m_ids;
};

}

// Controls --------------------------------------------------------------------------------

class Win32Window;

class Win32Control final : public detail::ControlPeer {
public:
    Win32Control(Win32Window& window, HWND hwnd, int id, ControlKind kind, ControlEvents& events)
        : m_window(&window)
        , m_hwnd(hwnd)
        , m_id(id)
        , m_kind(kind)
        , m_events(&events)
    {
    }
    ~Win32Control() override;

    void setText(const String& shown) override
    {
        // The program's own text raises no event here: the rules raise it.
        m_quiet = true;
        SetWindowTextW(m_hwnd, wide(shown).c_str());
        m_quiet = false;
    }
    void setEnabled(bool enabled) override { EnableWindow(m_hwnd, enabled); }
    void setVisible(bool visible) override { ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE); }
    void setFocus() override;
    bool takesFocus() const override { return m_kind != ControlKind::Label; }

    // From the window's WM_COMMAND.
    void command(int code)
    {
        if (!m_events)
            return;
        switch (m_kind) {
        case ControlKind::CommandButton:
            if (code == BN_CLICKED)
                m_events->clicked();
            break;
        case ControlKind::TextBox:
            if (code == EN_CHANGE && !m_quiet)
                m_events->edited(windowText(m_hwnd));
            break;
        case ControlKind::Label:
            if (code == STN_DBLCLK)
                m_events->doubleClicked();
            break;
        }
    }

    HWND hwnd() const { return m_hwnd; }
    int id() const { return m_id; }
    void windowGone() { m_window = nullptr; }

private:
    Win32Window* m_window;
    HWND m_hwnd;
    int m_id;
    ControlKind m_kind;
    ControlEvents* m_events;
    bool m_quiet = false;
};

// Windows -----------------------------------------------------------------------------------

class Win32Window final : public detail::WindowPeer {
public:
    // A dialog's handle goes into `dialogs` while the window lives.
    Win32Window(PrimaryScreen& screen, Resources& resources, std::vector<HWND>& dialogs, const WindowTraits& traits,
        WindowEvents& events);
    ~Win32Window() override;

    void setCaption(const String& caption) override { SetWindowTextW(m_hwnd, wide(caption).c_str()); }
    void setGeometry(const Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override
    {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    std::pair<int, int> frameSize() const override;
    std::unique_ptr<detail::ControlPeer> createControl(const ControlTraits& traits, ControlEvents& events) override;
    void setTabOrder(const std::vector<detail::ControlPeer*>& order) override;

    HWND hwnd() const { return m_hwnd; }
    bool isDialog() const { return m_kind == WindowKind::Dialog; }
    void forgetControl(Win32Control* control) { std::erase(m_controls, control); }
    // A sprite's move, size and showing in one call.
    void apply(const detail::SpriteState& state) override;

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

private:
    LRESULT handle(UINT message, WPARAM wp, LPARAM lp);
    LRESULT byDefault(UINT message, WPARAM wp, LPARAM lp)
    {
        return isDialog() ? DefDlgProcW(m_hwnd, message, wp, lp) : DefWindowProcW(m_hwnd, message, wp, lp);
    }
    RECT outer(const Rect& client) const;
    // The frame's extent around the client area, from the styles. Wine works out the
    // system's non-client metrics at each AdjustWindowRectEx, with a DC and fonts
    // realised: once per window, and again after a settings change.
    const RECT& frame() const;
    void paint();

    PrimaryScreen& m_screen;
    Resources& m_resources;
    std::vector<HWND>& m_dialogs;
    WindowEvents* m_events;
    WindowKind m_kind;
    HWND m_hwnd = nullptr;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    HBITMAP m_picture = nullptr;
    SIZE m_pictureSize {};
    mutable RECT m_frame {};
    mutable unsigned m_frameGeneration = 0;
    std::vector<Win32Control*> m_controls;
    int m_nextId = kFirstControlId;
    bool m_tracking = false;
    bool m_showing = false; // a show of the layer's own is under way
    bool m_placing = false; // a move or size of the layer's own is under way
    // A borderless window managed by the window manager (the stop window), shown once: the
    // first change of place or size that comes from outside (i3 floats it centred at
    // 75 x 50) is answered with the layer's place and size once more.
    bool m_restatePending = false;
    bool m_shownOnce = false;
    // The layer's last place and size (not a sprite's: core holds those).
    Rect m_wanted;
    bool m_wantedPlaced = false;
    bool m_shown = false; // a sprite's showing as last applied
};

Win32Control::~Win32Control()
{
    m_events = nullptr;
    if (m_window)
        m_window->forgetControl(this);
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
}

void Win32Control::setFocus()
{
    if (!m_window)
        return;
    // In a dialog through the dialog manager, so that the default button follows.
    if (m_window->isDialog())
        SendMessageW(m_window->hwnd(), WM_NEXTDLGCTL, WPARAM(m_hwnd), TRUE);
    else
        SetFocus(m_hwnd);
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
    std::erase(m_dialogs, m_hwnd);
    for (Win32Control* control : m_controls)
        control->windowGone();
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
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
    SetWindowPos(m_hwnd, after, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    m_showing = false;
    m_shown = state.shown;
}

std::unique_ptr<detail::ControlPeer> Win32Window::createControl(const ControlTraits& traits, ControlEvents& events)
{
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | (traits.visible ? WS_VISIBLE : 0) | (traits.enabled ? 0 : WS_DISABLED);
    DWORD exStyle = 0;
    switch (traits.kind) {
    case ControlKind::CommandButton:
        cls = L"BUTTON";
        style |= WS_TABSTOP | (traits.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    case ControlKind::TextBox:
        cls = L"EDIT";
        exStyle = WS_EX_CLIENTEDGE;
        style |= WS_TABSTOP | (traits.locked ? ES_READONLY : 0);
        if (traits.multiLine)
            style |= ES_MULTILINE | ES_AUTOVSCROLL | (traits.verticalScrollBar ? WS_VSCROLL : 0);
        else
            style |= ES_AUTOHSCROLL;
        break;
    case ControlKind::Label:
        // Plain text, '&' shown; SS_NOTIFY for the double-click.
        style |= SS_LEFT | SS_NOPREFIX | SS_NOTIFY;
        break;
    }
    const int id = m_nextId++;
    HWND hwnd = CreateWindowExW(exStyle, cls, L"", style, m_screen.toDevice(traits.rect.x),
        m_screen.toDevice(traits.rect.y), m_screen.toDeviceSize(traits.rect.width),
        m_screen.toDeviceSize(traits.rect.height), m_hwnd, HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hwnd, WM_SETFONT, WPARAM(m_resources.font(traits.fontName, traits.fontSize)), FALSE);
    if (traits.kind == ControlKind::TextBox)
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0); // no length limit
    auto control = std::make_unique<Win32Control>(*this, hwnd, id, traits.kind, events);
    control->setText(traits.text);
    if (traits.kind == ControlKind::CommandButton && traits.isDefault && isDialog())
        SendMessageW(m_hwnd, DM_SETDEFID, WPARAM(id), 0);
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

void Win32Window::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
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
    EndPaint(m_hwnd, &ps);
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
        // The layer decides what a close does: unload the form.
        if (m_events)
            m_events->closeRequested();
        return 0;
    case WM_COMMAND: {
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
        break;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && m_events) {
            LRESULT result = byDefault(message, wp, lp);
            m_events->activated();
            return result;
        }
        break;
    case WM_MOUSEACTIVATE:
        if (m_kind == WindowKind::Sprite)
            return MA_NOACTIVATE;
        break;
    case WM_MOUSEMOVE: {
        bool entering = !m_tracking;
        if (entering) {
            TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hwnd, 0 };
            m_tracking = TrackMouseEvent(&track);
        }
        if (m_events)
            m_events->mouseMoved(m_screen.toLogical(GET_X_LPARAM(lp)), m_screen.toLogical(GET_Y_LPARAM(lp)),
                entering);
        return 0;
    }
    case WM_MOUSELEAVE:
        m_tracking = false;
        return 0;
    case kRestate:
        setGeometry(m_wanted, m_wantedPlaced);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        LRESULT result = byDefault(message, wp, lp);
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
    case WM_ERASEBKGND:
        if (m_picture)
            return 1; // painted whole in WM_PAINT
        break;
    case WM_PAINT:
        if (m_picture) {
            paint();
            return 0;
        }
        break;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
    case WM_SETTINGCHANGE:
        m_screen.systemChanged(message, wp, lp);
        break;
    case WM_CTLCOLORSTATIC:
        // Labels on the window's face colour (read-only boxes keep theirs).
        break;
    default:
        break;
    }
    return byDefault(message, wp, lp);
}

// The platform -----------------------------------------------------------------------------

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

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &Win32Window::procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    cls.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    cls.hIcon = m_resources.icon(false);
    cls.hIconSm = m_resources.icon(true);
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
    return std::make_unique<Win32Clock>(m_scheduler);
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

void Win32Platform::messageBox(const String& title, const String& text, detail::BoxIcon icon,
    detail::WindowPeer* owner)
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
