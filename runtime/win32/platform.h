#pragma once

// The back end on the plain Win32 API: the platform that makes the layer's windows as
// native windows (window.h), runs its timers on the scheduler and its boxes as message boxes.
//
// Sizes at the seam are the desktop's logical pixels; the process is aware of the
// system's DPI (its manifest), so the back end multiplies by DPI / 96 on the way to the
// system and divides on the way back.

#include "runtime/core/box_bounce.h"
#include "runtime/core/platform.h"
#include "runtime/win32/resources.h"
#include "runtime/win32/scheduler.h"
#include "runtime/win32/screen.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace rt::win32 {

class Win32Platform final : public detail::Platform {
public:
    struct Options {
        // The screen's size in logical pixels in place of the primary monitor's: for the
        // tests on Wine's headless driver, whose screen is at most 1024 x 768. A display
        // change message then brings the size it carries.
        int screenWidth = 0;
        int screenHeight = 0;
    };
    Win32Platform();
    explicit Win32Platform(Options options);
    ~Win32Platform() override;

    std::unique_ptr<detail::WindowPeer> createWindow(
        const detail::WindowTraits& traits, detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override;
    void flush() override;
    int exec() override;
    void quit(int status) override;

    // Device pixels per logical pixel: the system DPI / 96.
    double scale() const { return m_screen.scale(); }

    Scheduler& scheduler() { return m_scheduler; }
    MessageLoop& loop() { return m_loop; }

    // One message as the loop handles it: through IsDialogMessage for a dialog's, else
    // dispatched (translated first when it comes from the system's input).
    void deliver(MSG& msg, bool translate);

private:
    Scheduler m_scheduler;
    MessageLoop m_loop { m_scheduler };
    PrimaryScreen m_screen;
    Resources m_resources;
    bool m_comInitialised = false;
    // Windows whose messages go through IsDialogMessage.
    std::vector<HWND> m_dialogs;
    // The bounce of the key or click that closed the last box.
    detail::BoxBounce m_boxBounce;
};

// The native windows behind peers, for the test face; null for another back end's.
HWND windowHandle(detail::WindowPeer* peer);
HWND controlHandle(detail::ControlPeer* peer);

}
