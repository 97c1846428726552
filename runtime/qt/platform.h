#pragma once

// The Qt back end: windows of widgets, the sprite windows on the X server itself when Qt
// runs on X11, Qt's message boxes, screens and timers.

#include "runtime/core/platform.h"

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <map>
#include <memory>
#include <string>

class QApplication;
class QScreen;
class QWidget;
struct xcb_screen_t;

namespace rt::qt {

class NativeSprites;

class QtPlatform final : public detail::Platform {
public:
    struct Options {
        // Sprite windows as widgets even on X11: the portable path, for comparison.
        bool spritesAsWidgets = false;
        // The application when the platform made it; none when it runs inside one.
        std::unique_ptr<QApplication> app;
    };
    explicit QtPlatform(Options options);
    ~QtPlatform() override;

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

    // The decoded picture of an id, one copy however many windows show it; at another
    // scale, one smooth-scaled copy per scale, its device-pixel ratio set to it.
    const QPixmap& picture(const char* id, double scale = 1.0);
    QIcon icon(const char* id);
    // The primary screen's device pixels per logical pixel.
    double scale();
    // The primary screen's top-left on the desktop, the layer's 0, 0: the same in Qt's
    // logical pixels and in device pixels (Qt keeps each screen's own origin).
    QPoint origin();

    // Unmaps a window that Qt believes hidden but something outside has mapped.
    static void withdraw(QWidget* window);
    // The frame that the window manager will put round a framed window not mapped yet,
    // in device pixels, asked with _NET_REQUEST_FRAME_EXTENTS; null margins when no
    // window manager says it answers that, or it does not answer in time.
    static QMargins requestFrameExtents(QWidget* window);
    // The frame that the window manager says is round the window (_NET_FRAME_EXTENTS),
    // in device pixels; null while it says none. Read from the server at each call: Qt
    // learns a frame that comes after the window's last configure only at its next.
    static QMargins frameExtents(QWidget* window);
    static bool hasX11();
    // The X screen that DISPLAY names, where Qt puts its windows; null without X.
    static xcb_screen_t* x11Screen();

private:
    std::unique_ptr<QApplication> m_app; // goes last
    std::map<std::pair<std::string, double>, QPixmap> m_pictures;
    std::unique_ptr<NativeSprites> m_native;
    detail::ScreenInfo m_screen;
    double m_scale = 1.0;
    QPoint m_origin;
    bool m_screenValid = false;
    QObject m_watcher; // context of the screen connections
    QScreen* m_watched = nullptr;
};

// Before the application is made: Qt's scale factor taken as the desktop gives it,
// fractional ones too (rounded, a logical inch would no longer be 96 of the layer's
// pixels).
void applyScalePolicy();

}
