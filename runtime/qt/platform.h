#pragma once

// The Qt back end's platform: the windows it makes, its message boxes, screen and clock.
//
// Windows are made of widgets, but sprite windows go on the X server itself when Qt runs
// on X11.

#include "runtime/core/platform.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/scheduler.h"
#include "runtime/qt/screen.h"

#include <memory>

class QApplication;
class QTranslator;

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

    std::unique_ptr<detail::WindowPeer> createWindow(
        const detail::WindowTraits& traits, detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    void setLoopEvents(detail::LoopEvents* events) override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override;
    void flush() override;
    int exec() override;
    void quit(int status) override;

private:
    std::unique_ptr<QApplication> m_app; // goes last
    std::unique_ptr<QTranslator> m_qtTexts;
    Scheduler m_scheduler;
    PrimaryScreen m_screen;
    Pictures m_pictures;
    std::unique_ptr<NativeSprites> m_native; // goes first
};

}
