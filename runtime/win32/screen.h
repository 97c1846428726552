#pragma once

// The primary monitor as the layer sees it: its size in logical pixels, and the system's
// DPI as device pixels per logical pixel, with the conversions both ways.

#include "runtime/core/platform.h"
#include "runtime/core/scale.h"

#include <windows.h>

#include <cstdint>
#include <functional>

namespace rt::win32 {

// Where the monitor's size comes from: the system's metrics and its clock, or a test's.
struct ScreenSource {
    std::function<SIZE()> size; // device pixels
    std::function<int64_t()> milliseconds;
    static ScreenSource system();
};

class PrimaryScreen final {
public:
    // A width and height in logical pixels, both given, stand in for the monitor's.
    PrimaryScreen(int width, int height, ScreenSource source = ScreenSource::system());

    // Read at most every kMaxAge and at once after a change message: Wine makes three
    // server round trips of each GetSystemMetrics of the screen's size, and every Screen
    // read and pixel conversion of the rules asks for it. The age bound is for Wine too,
    // which follows a change of the X screen in its metrics but sends no WM_DISPLAYCHANGE.
    static constexpr int64_t kMaxAge = 200; // ms
    detail::ScreenInfo info();

    // A system change message that a top-level window got (display, DPI, settings):
    // the screen's size is read again at the next use.
    void systemChanged(UINT message, WPARAM wp, LPARAM lp);
    // Counts those messages: a window's frame, from the system's metrics, is worked out
    // again once it changed.
    unsigned settingsGeneration() const { return m_settingsGeneration; }

    // Device pixels per logical pixel: the system DPI / 96.
    double scale() const { return m_scale; }
    int toDevice(int logical) const { return detail::devicePixels(logical, m_scale); }
    int toDeviceSize(int logical) const { return detail::deviceSize(logical, m_scale); } // at least 1
    double toLogical(int device) const { return detail::logicalPixels(device, m_scale); }
    int toWholeLogical(int device) const { return detail::wholeLogicalPixels(device, m_scale); }

private:
    ScreenSource m_source;
    int m_width;
    int m_height;
    double m_scale = 1;
    detail::ScreenInfo m_info;
    bool m_known = false;
    int64_t m_readAt = 0; // ms
    unsigned m_settingsGeneration = 1;
};

}
