// The primary monitor's size and the system's DPI, read from the system.

#include "runtime/win32/screen.h"

namespace rt::win32 {

namespace {

double systemScale()
{
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

}

PrimaryScreen::PrimaryScreen(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_scale(systemScale())
{
}

detail::ScreenInfo PrimaryScreen::info()
{
    if (m_known)
        return m_info;
    // The primary monitor, in logical pixels: 96 per inch at every scale.
    detail::ScreenInfo info;
    if (m_width > 0 && m_height > 0) {
        info.width = m_width;
        info.height = m_height;
    } else {
        info.width = toWholeLogical(GetSystemMetrics(SM_CXSCREEN));
        info.height = toWholeLogical(GetSystemMetrics(SM_CYSCREEN));
    }
    info.dpiX = 96;
    info.dpiY = 96;
    m_info = info;
    m_known = true;
    return info;
}

void PrimaryScreen::systemChanged(UINT message, WPARAM, LPARAM lp)
{
    // The size in place of the monitor's follows the change the message carries, in
    // device pixels.
    if (message == WM_DISPLAYCHANGE && m_width > 0 && m_height > 0 && LOWORD(lp) && HIWORD(lp)) {
        m_width = toWholeLogical(LOWORD(lp));
        m_height = toWholeLogical(HIWORD(lp));
    }
    m_known = false;
    ++m_settingsGeneration;
}

}
