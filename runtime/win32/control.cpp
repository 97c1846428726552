// The controls' making, text, focus and notifications.

#include "runtime/win32/control.h"

#include "runtime/win32/resources.h"
#include "runtime/win32/screen.h"
#include "runtime/win32/strings.h"

#include <commctrl.h>

namespace rt::win32 {

using detail::ControlEvents;
using detail::ControlKind;
using detail::ControlTraits;

namespace {

// Ctrl+A selects all in a one-line box on Windows, but Wine's knows it not, and the
// system's multi-line edit never did: the layer gives it to both, as Qt's boxes and the
// page's have it. The character that the key then makes (SOH) would only beep. A
// multi-line edit also keeps Escape for itself and posts WM_CLOSE to its dialog with it:
// left to the dialog manager, Escape is the dialog's cancel, as from every other control.
LRESULT CALLBACK editKeys(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR multiLine)
{
    if (((message == WM_KEYDOWN && wp == 'A') || (message == WM_CHAR && wp == 0x01)) && GetKeyState(VK_CONTROL) < 0
        && GetKeyState(VK_MENU) >= 0) {
        if (message == WM_KEYDOWN)
            SendMessageW(hwnd, EM_SETSEL, 0, -1);
        return 0;
    }
    if (message == WM_GETDLGCODE && multiLine) {
        LRESULT code = DefSubclassProc(hwnd, message, wp, lp);
        const auto* msg = reinterpret_cast<const MSG*>(lp);
        if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_ESCAPE)
            code &= ~LRESULT(DLGC_WANTMESSAGE);
        return code;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, &editKeys, 0);
    return DefSubclassProc(hwnd, message, wp, lp);
}

}

std::unique_ptr<Win32Control> Win32Control::create(ControlParent& window, const PrimaryScreen& screen,
    Resources& resources, int id, const ControlTraits& traits, ControlEvents& events)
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
    HWND hwnd = CreateWindowExW(exStyle, cls, L"", style, screen.toDevice(traits.rect.x),
        screen.toDevice(traits.rect.y), screen.toDeviceSize(traits.rect.width), screen.toDeviceSize(traits.rect.height),
        window.hwnd(), HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hwnd, WM_SETFONT, WPARAM(resources.font(traits.fontName, traits.fontSize)), FALSE);
    if (traits.kind == ControlKind::TextBox)
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0); // no length limit
    if (traits.kind == ControlKind::TextBox)
        SetWindowSubclass(hwnd, &editKeys, 0, traits.multiLine && window.isDialog());
    auto control = std::make_unique<Win32Control>(window, hwnd, id, traits.kind, events);
    control->setText(traits.text);
    if (traits.kind == ControlKind::CommandButton && traits.isDefault && window.isDialog())
        SendMessageW(window.hwnd(), DM_SETDEFID, WPARAM(id), 0);
    return control;
}

Win32Control::~Win32Control()
{
    m_events = nullptr;
    if (m_window)
        m_window->forgetControl(this);
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
}

void Win32Control::setText(const String& shown)
{
    // The program's own text raises no event here: the rules raise it.
    m_quiet = true;
    SetWindowTextW(m_hwnd, wide(shown).c_str());
    m_quiet = false;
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

void Win32Control::command(int code)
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

}
