#pragma once

// The back end in a browser page (Emscripten): the page's viewport is the screen and a
// CSS pixel the layer's pixel; framed windows are classic dialogs drawn in the page,
// borderless ones positioned pictures; a task-bar strip holds the buttons a desktop's
// task bar would. The page's side is page.js, taskbar.js and boxes.js; the user's input
// comes up through events.cpp.

#include "runtime/core/box_bounce.h"
#include "runtime/core/platform.h"
#include "runtime/web/registry.h"
#include "runtime/web/scheduler.h"

namespace rt::web {

class WebPlatform final : public detail::Platform {
public:
    WebPlatform();
    ~WebPlatform() override;

    // The one platform of the page, for the page's events; null when none.
    static WebPlatform* current() { return s_current; }

    std::unique_ptr<detail::WindowPeer> createWindow(
        const detail::WindowTraits& traits, detail::WindowEvents& events) override;
    std::unique_ptr<detail::Clock> createClock() override;
    detail::ScreenInfo screen() override;
    char16_t decimalSeparator() override;
    void messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner) override;
    void discardQueuedInput() override;
    void flush() override { }
    // The page's event loop is the browser's: returns at once, the program living on
    // in the page's events.
    int exec() override { return 0; }
    void quit(int status) override;
    bool quitting() const { return m_quit; }

    Scheduler& scheduler() { return m_scheduler; }
    Registry& registry() { return m_registry; }
    // The page's index of a picture of that neutral id, -1 none.
    int pictureIndex(const char* id) const;

    // A key or button press or release as the page took it (time in ms of the page's
    // clock); true when it goes nowhere: a bounce of the press that closed a box, or
    // input that was waiting when one closed.
    bool drops(const detail::UserInput& input, double time);

private:
    static WebPlatform* s_current;
    Scheduler m_scheduler;
    detail::BoxBounce m_boxBounce;
    double m_discardBefore = -1;
    Registry m_registry;
    bool m_quit = false;
};

}
