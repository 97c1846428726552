// The controls' text, focus and notifications.

#include "runtime/win32/control.h"

#include "runtime/win32/strings.h"

namespace rt::win32 {

using detail::ControlKind;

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
