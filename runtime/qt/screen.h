#pragma once

// The primary screen as the layer sees it, the program's screen.
//
// Its size and densities, its device pixels per logical pixel and its top-left on the
// desktop.

#include "runtime/core/platform.h"

#include <QObject>
#include <QPoint>

class QScreen;

namespace rt::qt {

class PrimaryScreen final {
public:
    PrimaryScreen();

    // Read many times at every tick of every window: kept, and read again when the screen
    // changes; the kept one with no call.
    const detail::ScreenInfo& info() { return m_screenValid ? m_screen : read(); }
    // The primary screen's device pixels per logical pixel.
    double scale()
    {
        info();
        return m_scale > 0 ? m_scale : 1.0;
    }
    // The primary screen's top-left on the desktop, the layer's 0, 0: the same in Qt's
    // logical pixels and in device pixels (Qt keeps each screen's own origin).
    QPoint origin()
    {
        info();
        return m_origin;
    }

private:
    const detail::ScreenInfo& read();

    detail::ScreenInfo m_screen;
    double m_scale = 1.0;
    QPoint m_origin;
    bool m_screenValid = false;
    QObject m_watcher; // context of the screen connections
    QScreen* m_watched = nullptr;
};

}
