#pragma once

// The Qt back end: windows of widgets, the sprite windows on the X server itself when Qt
// runs on X11, Qt's message boxes, screens and timers.

#include "runtime/core/platform.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <map>
#include <memory>
#include <string>

class QApplication;
class QScreen;
class QWidget;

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

    std::unique_ptr<detail::WindowPeer> createWindow(const detail::WindowSpec& spec,
        detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override { }
    void flush() override;
    int exec() override;
    void quit(int status) override;

    // The decoded picture of an id, one copy however many windows show it.
    const QPixmap& picture(const char* id);
    QIcon icon(const char* id);

    // Unmaps a window that Qt believes hidden but something outside has mapped.
    static void withdraw(QWidget* window);

private:
    std::unique_ptr<QApplication> m_app; // goes last
    std::map<std::string, QPixmap> m_pictures;
    std::unique_ptr<NativeSprites> m_native;
    detail::ScreenInfo m_screen;
    bool m_screenValid = false;
    QObject m_watcher; // context of the screen connections
    QScreen* m_watched = nullptr;
};

}
