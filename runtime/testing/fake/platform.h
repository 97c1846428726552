#pragma once

// A back end of no platform, for the rules' own tests: it implements the seams of
// runtime/core/platform.h, logs every call it gets, and has a screen, a window frame and
// horizontal and vertical densities of its own, so that a rule that mixes up the two
// axes or forgets the frame shows on Linux in the fast suite.

#include "runtime/core/platform.h"
#include "runtime/testing/fake/display.h"
#include "runtime/testing/fake/window.h"
#include "runtime/testing/manual_clock.h"

#include <memory>
#include <string>

namespace fake {

class Platform final : public rt::detail::Platform, public Display {
public:
    explicit Platform(Desktop desktop)
        : Display(desktop)
    {
    }

    std::unique_ptr<rt::detail::WindowPeer> createWindow(
        const rt::detail::WindowTraits& traits, rt::detail::WindowEvents& events) override;
    std::unique_ptr<rt::detail::Clock> createClock() override { return std::make_unique<rt::detail::ManualClock>(); }
    rt::detail::ScreenInfo screen() override { return desktop.screen; }
    char16_t decimalSeparator() override { return desktop.separator; }
    void messageBox(
        const String& title, const String& text, rt::detail::BoxIcon icon, rt::detail::WindowPeer* owner) override;
    void discardQueuedInput() override { note("discard input"); }
    void flush() override { ++flushes; }
    int exec() override { return 0; }
    void quit(int status) override { note("quit " + std::to_string(status)); }

    // The window of a form; null when it has none.
    static Window* windowOf(rt::Form& form);
    static Control* controlOf(rt::Control& control);

    int flushes = 0;
};

}
