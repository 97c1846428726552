// The primary screen as the layer sees it, the program's screen.

#include "runtime/qt/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace rt::qt {

// Keeps the primary screen's geometry, resolution and scale: Qt's signals only mark them stale,
// and read() takes them afresh. With m_watcher as the context, the connections end when it does.
PrimaryScreen::PrimaryScreen()
{
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &m_watcher, [this] { m_screenValid = false; });
}

const detail::ScreenInfo& PrimaryScreen::read()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Reset first, so that with no screen the origin is zero and the scale 1.
    m_screen = {};
    m_scale = 1.0;
    m_origin = {};
    if (screen) {
        m_origin = screen->geometry().topLeft();
        m_screen.width = screen->geometry().width();
        m_screen.height = screen->geometry().height();
        m_screen.dpiX = screen->logicalDotsPerInchX();
        m_screen.dpiY = screen->logicalDotsPerInchY();
        m_scale = screen->devicePixelRatio();
    }
    m_screenValid = true;
    // Connects only when the screen differs from the one watched, so repeated reads of one screen
    // add no duplicate connections.
    if (screen && m_watched != screen) {
        m_watched = screen;
        auto forget = [this] { m_screenValid = false; };
        QObject::connect(screen, &QScreen::geometryChanged, &m_watcher, forget);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &m_watcher, forget);
        QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, &m_watcher, forget);
        QObject::connect(screen, &QObject::destroyed, &m_watcher, [this] {
            // Cleared so that a later screen allocated at the same address still gets connected.
            m_watched = nullptr;
            m_screenValid = false;
        });
    }
    return m_screen;
}

}
