#pragma once

// A window of the Win32 back end: a dialog of the dialog manager, the borderless stop
// window or a sprite, each a top-level window of a class of the back end's own, and the
// messages it answers.

#include "runtime/core/platform.h"
#include "runtime/win32/control.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

namespace rt::win32 {

class PrimaryScreen;
class Resources;

class Win32Window final : public detail::WindowPeer, public ControlParent {
public:
    // A dialog's handle goes into `dialogs` while the window lives.
    Win32Window(PrimaryScreen& screen, Resources& resources, std::vector<HWND>& dialogs,
        const detail::WindowTraits& traits, detail::WindowEvents& events);
    ~Win32Window() override;

    // The window classes, once per process before the first window: the dialogs' and the
    // stop window's with the program's icon or the system's, the sprites' with no
    // background.
    static void registerClasses(HICON icon, HICON smallIcon);

    void setCaption(const String& caption) override;
    void setGeometry(const detail::Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override
    {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    std::pair<int, int> frameSize() const override;
    std::unique_ptr<detail::ControlPeer> createControl(
        const detail::ControlTraits& traits, detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<detail::ControlPeer*>& order) override;

    HWND hwnd() const override { return m_hwnd; }
    bool isDialog() const override { return m_kind == detail::WindowKind::Dialog; }
    void forgetControl(Win32Control* control) override { std::erase(m_controls, control); }
    // A sprite's move, size and showing in one call.
    void apply(const detail::SpriteState& state) override;

private:
    // Control ids start above IDOK and IDCANCEL, which a dialog's keys send.
    static constexpr int kFirstControlId = 1000;

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    // Hands each message to its handler below; the rest go to the default procedure.
    LRESULT handle(UINT message, WPARAM wp, LPARAM lp);
    LRESULT onClose();
    LRESULT onCommand(WPARAM wp, LPARAM lp);
    LRESULT onActivate(WPARAM wp, LPARAM lp);
    LRESULT onMouseActivate(WPARAM wp, LPARAM lp);
    LRESULT onMouseMove(LPARAM lp);
    LRESULT onMouseLeave();
    LRESULT onRestate();
    LRESULT onWindowPosChanged(WPARAM wp, LPARAM lp);
    LRESULT onEraseBackground(WPARAM wp, LPARAM lp);
    LRESULT onPaint(WPARAM wp, LPARAM lp);
    // The picture at the top-left, the rest of `client` in the face colour.
    void drawPicture(HDC dc, const RECT& client);
    // A layered sprite's content, `size` device pixels, given once and kept by the system.
    void setLayeredContent(SIZE size);
    LRESULT onSystemChange(UINT message, WPARAM wp, LPARAM lp);
    LRESULT byDefault(UINT message, WPARAM wp, LPARAM lp)
    {
        return isDialog() ? DefDlgProcW(m_hwnd, message, wp, lp) : DefWindowProcW(m_hwnd, message, wp, lp);
    }
    RECT outer(const detail::Rect& client) const;
    // The frame's extent around the client area, from the styles. Wine works out the
    // system's non-client metrics at each AdjustWindowRectEx, with a DC and fonts
    // realised: once per window, and again after a settings change.
    const RECT& frame() const;

    PrimaryScreen& m_screen;
    Resources& m_resources;
    std::vector<HWND>& m_dialogs;
    detail::WindowEvents* m_events;
    detail::WindowKind m_kind;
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
    detail::Rect m_wanted;
    bool m_wantedPlaced = false;
    bool m_shown = false; // a sprite's showing as last applied
    SIZE m_layeredSize {}; // the size of a layered sprite's content, none yet
};

}
