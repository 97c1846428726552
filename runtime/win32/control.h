#pragma once

// A control of a window of the Win32 back end: a button, an edit or a static, a child
// window of the system's own classes.

#include "runtime/core/platform.h"

#include <windows.h>

#include <memory>

namespace rt::win32 {

class PrimaryScreen;
class Resources;
class Win32Control;

// The window that a control is a child of, as the control sees it.
class ControlParent {
public:
    virtual HWND hwnd() const = 0;
    virtual bool isDialog() const = 0;
    // The control goes: the window hands it no more commands.
    virtual void forgetControl(Win32Control* control) = 0;

protected:
    ~ControlParent() = default;
};

class Win32Control final : public detail::ControlPeer {
public:
    Win32Control(ControlParent& window, HWND hwnd, int id, detail::ControlKind kind, detail::ControlEvents& events)
        : m_window(&window)
        , m_hwnd(hwnd)
        , m_id(id)
        , m_kind(kind)
        , m_events(&events)
    {
    }
    ~Win32Control() override;

    // The child window of `window` for the traits, with that id, its font and text set; a
    // dialog's default button made its default.
    static std::unique_ptr<Win32Control> create(ControlParent& window, const PrimaryScreen& screen,
        Resources& resources, int id, const detail::ControlTraits& traits, detail::ControlEvents& events);

    void setText(const String& shown) override;
    void setEnabled(bool enabled) override { EnableWindow(m_hwnd, enabled); }
    void setVisible(bool visible) override { ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE); }
    void setFocus() override;
    bool takesFocus() const override { return m_kind != detail::ControlKind::Label; }

    // From the window's WM_COMMAND.
    void command(int code);

    HWND hwnd() const { return m_hwnd; }
    int id() const { return m_id; }
    void windowGone() { m_window = nullptr; }

private:
    ControlParent* m_window;
    HWND m_hwnd;
    int m_id;
    detail::ControlKind m_kind;
    detail::ControlEvents* m_events;
    bool m_quiet = false;
};

}
