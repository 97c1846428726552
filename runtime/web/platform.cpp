#include "runtime/web/platform.h"

#include "runtime/core/gif.h"
#include "runtime/core/table_clock.h"
#include "runtime/web/page.h"
#include "runtime/web/pictures.h"
#include "runtime/web/window.h"

#include <emscripten.h>

#include <cstring>

namespace rt::web {

namespace {

// How long a box waits for its answer before it looks at the timers, when none is due.
constexpr double kBoxWaitLongest = 1000;

}

WebPlatform* WebPlatform::s_current = nullptr;

WebPlatform::WebPlatform()
{
    s_current = this;
    mv_page_start(WebWindow::kBorder, WebWindow::kCaption);
    for (std::size_t i = 0; i < kPictureCount; ++i) {
        const EmbeddedPicture& picture = kPictures[i];
        // A GIF's image may be smaller than its logical screen: the picture is the image.
        detail::Rect crop { 0, 0, 0, 0 };
        if (auto rect = detail::gifImageRect(picture.data, picture.size))
            crop = *rect;
        mv_picture(int(i), picture.data, int(picture.size), picture.type, crop.x, crop.y, crop.width, crop.height);
    }
}

WebPlatform::~WebPlatform()
{
    if (s_current == this)
        s_current = nullptr;
}

std::unique_ptr<detail::WindowPeer> WebPlatform::createWindow(
    const detail::WindowTraits& traits, detail::WindowEvents& events)
{
    return std::make_unique<WebWindow>(
        m_registry, m_registry.nextId(), traits, pictureIndex(traits.icon), pictureIndex(traits.picture), events);
}

std::unique_ptr<detail::Clock> WebPlatform::createClock()
{
    return std::make_unique<detail::TableClock>(detail::TableClock::Options { .table = m_scheduler.timers(),
        .now = &Scheduler::now,
        .perMillisecond = Scheduler::kPerMillisecond,
        .changed = [this] { m_scheduler.arm(); } });
}

detail::ScreenInfo WebPlatform::screen()
{
    // The viewport in CSS pixels, read afresh: a resize or a zoom is followed at once.
    // A CSS pixel is 1/96 inch, so the layer's pixel is 15 twips at every zoom.
    detail::ScreenInfo info;
    info.width = mv_screen_width();
    info.height = mv_screen_height();
    return info;
}

char16_t WebPlatform::decimalSeparator()
{
    return char16_t(mv_decimal_separator());
}

int WebPlatform::pictureIndex(const char* id) const
{
    if (!id)
        return -1;
    for (std::size_t i = 0; i < kPictureCount; ++i)
        if (std::strcmp(kPictures[i].id, id) == 0)
            return int(i);
    return -1;
}

void WebPlatform::messageBox(const String& title, const String& text, detail::BoxIcon icon, detail::WindowPeer* owner)
{
    auto* window = dynamic_cast<WebWindow*>(owner);
    m_boxBounce.opened();
    mv_box_open(title.data(), int(title.size()), text.data(), int(text.size()), int(icon), window ? window->id() : 0);
    // The program sleeps in the wait while the page runs; the due ticks fire between
    // waits, as a desktop's box runs the timers in its own loop.
    int device = 0, code = 0;
    double time = 0;
    while (!m_quit) {
        if (mv_box_wait(m_scheduler.delay(kBoxWaitLongest), &device, &code, &time))
            break;
        m_scheduler.fireDue();
    }
    if (m_quit) {
        mv_box_close();
        return;
    }
    // The press that closed the box goes through the guard: a bounce of it is the box's.
    if (device) {
        using Device = detail::UserInput::Device;
        m_boxBounce.drops({ device == 1 ? Device::Key : Device::Button, uint32_t(code), true, uint32_t(time) });
    }
    m_scheduler.arm(true);
}

void WebPlatform::discardQueuedInput()
{
    // What the page delivers from now on but was pressed before goes nowhere.
    m_boxBounce.closed();
    m_discardBefore = emscripten_get_now();
}

bool WebPlatform::drops(const detail::UserInput& input, double time)
{
    if (time < m_discardBefore) {
        // Seen by the guard all the same, so that the release of a dropped press goes too.
        m_boxBounce.drops(input);
        return true;
    }
    return m_boxBounce.drops(input);
}

void WebPlatform::quit(int status)
{
    if (m_quit)
        return;
    m_quit = true;
    mv_timer_arm(-1);
    mv_end(status);
}

}

namespace rt::detail {

std::unique_ptr<Platform> createPlatform(const PlatformOptions&)
{
    return std::make_unique<web::WebPlatform>();
}

}
