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

ScreenSource ScreenSource::system()
{
    return {
        [] {
            return SIZE { GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        },
        [] { return int64_t(GetTickCount64()); },
    };
}

PrimaryScreen::PrimaryScreen(int width, int height, ScreenSource source)
    : m_source(std::move(source))
    , m_width(width)
    , m_height(height)
    , m_scale(systemScale())
{
}

detail::ScreenInfo PrimaryScreen::info()
{
    const bool given = m_width > 0 && m_height > 0;
    if (m_known && given)
        return m_info;
    const int64_t now = given ? 0 : m_source.milliseconds();
    if (m_known && now - m_readAt < kMaxAge)
        return m_info;
    // The primary monitor, in logical pixels: 96 per inch at every scale.
    detail::ScreenInfo info;
    if (given) {
        info.width = m_width;
        info.height = m_height;
    } else {
        const SIZE size = m_source.size();
        info.width = toWholeLogical(size.cx);
        info.height = toWholeLogical(size.cy);
        m_readAt = now;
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
