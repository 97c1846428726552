#pragma once

// The back end on the plain Win32 API: the windows and controls of the layer as native
// windows, its timers on the scheduler, its boxes as message boxes.
//
// Sizes at the seam are the desktop's logical pixels; the process is aware of the
// system's DPI (its manifest), so the back end multiplies by DPI / 96 on the way to the
// system and divides on the way back.

#include "runtime/core/box_bounce.h"
#include "runtime/core/platform.h"
#include "runtime/core/scale.h"
#include "runtime/win32/resources.h"
#include "runtime/win32/scheduler.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace rt::win32 {

class Win32Window;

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

    std::unique_ptr<detail::WindowPeer> createWindow(const detail::WindowTraits& traits,
        detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override;
    void flush() override;
    int exec() override;
    void quit(int status) override;

    // Device pixels per logical pixel: the system DPI / 96.
    double scale() const { return m_scale; }
    int toDevice(int logical) const { return detail::devicePixels(logical, m_scale); }
    int toDeviceSize(int logical) const { return detail::deviceSize(logical, m_scale); } // at least 1
    double toLogical(int device) const { return detail::logicalPixels(device, m_scale); }
    int toWholeLogical(int device) const { return detail::wholeLogicalPixels(device, m_scale); }

    Scheduler& scheduler() { return m_scheduler; }
    MessageLoop& loop() { return m_loop; }
    // The bitmaps, icon and fonts that the windows share.
    Resources& resources() { return m_resources; }

    // Windows whose messages go through IsDialogMessage.
    std::vector<HWND> dialogs;

    // One message as the loop handles it: through IsDialogMessage for a dialog's, else
    // dispatched (translated first when it comes from the system's input).
    void deliver(MSG& msg, bool translate);

    // A system change message that a top-level window got (display, DPI, settings):
    // the screen's size is read again at the next use.
    void systemChanged(UINT message, WPARAM wp, LPARAM lp);
    // Counts those messages: a window's frame, from the system's metrics, is worked out
    // again once it changed.
    unsigned settingsGeneration() const { return m_settingsGeneration; }

private:
    Scheduler m_scheduler;
    MessageLoop m_loop { m_scheduler };
    Options m_options;
    double m_scale = 1;
    Resources m_resources;
    bool m_comInitialised = false;
    // Read once and again after a change message: Wine makes three server round trips
    // of each GetSystemMetrics of the screen's size, and every Screen read and pixel
    // conversion of the rules asks for it.
    detail::ScreenInfo m_screen;
    bool m_screenKnown = false;
    unsigned m_settingsGeneration = 1;
    // The bounce of the key or click that closed the last box.
    detail::BoxBounce m_boxBounce;
};

// The native windows behind peers, for the test face; null for another back end's.
HWND windowHandle(detail::WindowPeer* peer);
HWND controlHandle(detail::ControlPeer* peer);

}
