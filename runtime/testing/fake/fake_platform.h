#pragma once

// A back end of no platform, for the rules' own tests: it implements the seams of
// runtime/core/platform.h, logs every call it gets, and has a screen, a window frame and
// horizontal and vertical densities of its own, so that a rule that mixes up the two
// axes or forgets the frame shows on Linux in the fast suite.

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/core/platform.h"
#include "runtime/testing/manual_clock.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fake {

using rt::Rect;
using rt::String;

struct Desktop {
    rt::detail::ScreenInfo screen { 1024, 768, 96, 120 };
    // The extra width and height the window manager puts round a dialog or a framed
    // window; none round the others.
    std::pair<int, int> frame { 0, 0 };
    // Whether the window manager tells the frame before the first map (as when it
    // answers a frame-extents request), or only once the window is mapped.
    bool frameToldBeforeMap = true;
    char16_t separator = u'.';
};

class Window;

// What the fake platform and its windows share: the desktop, the windows on it and the log
// of every call the fake gets.
class Display {
public:
    explicit Display(Desktop desktop)
        : desktop(desktop)
    {
    }

    void note(const std::string& entry) { log.push_back(entry); }

    Desktop desktop;
    std::vector<std::string> log; // "create Morvaline", "place Morvaline 352,236 312x266", "show Morvaline"...
    std::vector<Window*> windows;
};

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
    std::unique_ptr<rt::detail::ControlPeer> createControl(const rt::detail::ControlTraits& traits,
        rt::detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<rt::detail::ControlPeer*>& order) override;

    // The window manager frames the shown window and says so (when it did not before
    // the map).
    void settle();
    // Another program maps the window.
    void mapFromOutside();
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

class Platform final : public rt::detail::Platform, public Display {
public:
    explicit Platform(Desktop desktop)
        : Display(desktop)
    {
    }

    std::unique_ptr<rt::detail::WindowPeer> createWindow(const rt::detail::WindowTraits& traits,
        rt::detail::WindowEvents& events) override;
    std::unique_ptr<rt::detail::Clock> createClock() override { return std::make_unique<rt::detail::ManualClock>(); }
    rt::detail::ScreenInfo screen() override { return desktop.screen; }
    char16_t decimalSeparator() override { return desktop.separator; }
    void messageBox(const String& title, const String& text, rt::detail::BoxIcon icon,
        rt::detail::WindowPeer* owner) override;
    void discardQueuedInput() override { note("discard input"); }
    void flush() override { ++flushes; }
    int exec() override { return 0; }
    void quit(int status) override { note("quit " + std::to_string(status)); }

    // The window of a form; null when it has none.
    static Window* windowOf(rt::Form& form);
    static Control* controlOf(rt::Control& control);

    int flushes = 0;
};

// The run time on the fake platform, with a manual clock and scripted random numbers.
class Program {
public:
    explicit Program(Desktop desktop = {}, std::vector<float> random = {});
    ~Program();

    Platform& platform;
    rt::detail::ManualClock& clock;
    int draws = 0;

    void start(std::shared_ptr<rt::Form> form) { m_runtime->start(std::move(form)); }
    void advance(int64_t milliseconds);
    rt::detail::Runtime& runtime() { return *m_runtime; }

private:
    Program(std::vector<float> random, std::unique_ptr<Platform> platform,
        std::unique_ptr<rt::detail::ManualClock> clock);
    std::unique_ptr<rt::detail::Runtime> m_runtime;
};

std::string text(const Rect& rect); // "352,236 312x266"

}
