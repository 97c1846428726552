#pragma once

// The fake back end's windows and their controls: each logs every call it gets, and the
// user's input comes to them as a back end reports it.

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/platform.h"
#include "runtime/testing/fake/display.h"

#include <memory>
#include <utility>
#include <vector>

namespace fake {

class Control final : public rt::detail::ControlPeer {
public:
    Control(Display& display, const rt::detail::ControlTraits& traits, rt::detail::ControlEvents& events);

    void setText(const String& shown) override { text = shown; }
    void setEnabled(bool value) override { enabled = value; }
    void setVisible(bool value) override { visible = value; }
    void setFocus() override;
    bool takesFocus() const override { return traits.kind != rt::detail::ControlKind::Label; }

    // What the user does to it, as a back end reports it: whatever the control's state,
    // since input queued before a handler disabled or hid it still comes.
    void click() { events.clicked(); }
    void doubleClick() { events.doubleClicked(); }
    void edit(const String& typed)
    {
        text = typed; // shown as typed, then reported
        events.edited(typed);
    }

    Display& display;
    const rt::detail::ControlTraits traits;
    rt::detail::ControlEvents& events;
    String text;
    bool enabled;
    bool visible;
};

class Window final : public rt::detail::WindowPeer {
public:
    Window(Display& display, const rt::detail::WindowTraits& traits, rt::detail::WindowEvents& events);
    ~Window() override;

    void setCaption(const String& value) override;
    void setGeometry(const Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override { }
    std::pair<int, int> frameSize() const override;
    bool frameKnown() const override;
    std::unique_ptr<rt::detail::ControlPeer> createControl(
        const rt::detail::ControlTraits& traits, rt::detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<rt::detail::ControlPeer*>& order) override;

    // The window manager frames the shown window and says so (when it did not before
    // the map).
    void settle();
    // Another program maps the window.
    void mapFromOutside();
    // The window manager activates the window, or closes it at the user's command.
    void activate() { events.activated(); }
    void close() { events.closeRequested(); }
    // The pointer moves onto the window, there (pixels within the client area).
    void pointTo(int x, int y) { events.mouseMoved(x, y, true); }
    // The outer rectangle, frame included.
    Rect outer() const;
    bool framed() const;

    Display& display;
    const rt::detail::WindowTraits traits;
    rt::detail::WindowEvents& events;
    String caption;
    Rect client; // the outer top-left, the client size
    bool placed;
    bool shown = false;
    bool framedNow; // the window manager has told its frame
    std::vector<Rect> shows; // the outer rectangle at each show
    std::vector<Rect> places; // the outer rectangle at each place the layer asked
    std::vector<Control*> controls;
    Control* focus = nullptr;
};

}
