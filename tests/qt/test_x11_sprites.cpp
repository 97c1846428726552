// The sprite windows that the Qt back end makes straight on the X server, as another
// client of the same server sees them: what core applies goes out once, in as few
// requests as it takes, when the platform flushes, with no event loop to flush it later.
#include "runtime/qt/platform.h"
#include "runtime/qt/x11.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using rt::detail::Rect;
using rt::detail::SpriteState;

// What the platform tells core of the pointer; nothing else matters here.
struct PointerEvents final : rt::detail::WindowEvents {
    struct Move {
        double x, y;
        bool entering;
    };
    std::vector<Move> moves;

    void activated() override { }
    void mouseMoved(double x, double y, bool entering) override { moves.push_back({ x, y, entering }); }
    void closeRequested() override { }
    void cancelPressed() override { }
    void frameChanged() override { }
    void mapped() override { }
};

// What the server told a watching client about one window.
struct Seen {
    int configures = 0;
    int maps = 0;
    int unmaps = 0;
    Rect last {}; // the place and size of the last configure
    unsigned requests = 0; // what the platform sent for it, all kinds
};

class X11Sprites : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_watcher = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_watcher));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_watcher)).data->root;
        const uint32_t events[] = { XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY };
        xcb_change_window_attributes(m_watcher, m_root, XCB_CW_EVENT_MASK, events);
        std::free(xcb_get_input_focus_reply(m_watcher, xcb_get_input_focus(m_watcher), nullptr));
        m_platform = std::make_unique<rt::qt::QtPlatform>(rt::qt::QtPlatform::Options {});
    }

    void TearDown() override
    {
        m_sprite.reset();
        m_platform.reset();
        if (m_watcher)
            xcb_disconnect(m_watcher);
    }

    void create(const Rect& client)
    {
        rt::detail::WindowTraits traits;
        traits.kind = rt::detail::WindowKind::Sprite;
        traits.client = client;
        traits.placed = true;
        m_sprite = m_platform->createWindow(traits, m_events);
        m_platform->flush();
        m_window = 0;
        waitFor([&](xcb_generic_event_t* event) {
            auto* made = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY && made->override_redirect
                && made->width == client.width && made->height == client.height)
                m_window = made->window;
            return m_window != 0;
        });
        ASSERT_NE(m_window, 0u) << "no sprite window made on the server";
    }

    // Applies the state as core does once no handler runs, then flushes. When a change
    // is expected, waits for its first event without letting Qt run (nothing else sends
    // what the platform did not flush); then takes all the server did.
    Seen apply(const SpriteState& state, bool changes)
    {
        xcb_connection_t* own = rt::qt::connection();
        const xcb_get_input_focus_cookie_t start = xcb_get_input_focus(own);
        std::free(xcb_get_input_focus_reply(own, start, nullptr));
        m_sprite->apply(state);
        m_platform->flush();
        Seen seen;
        if (changes) {
            EXPECT_TRUE(reached(seen, std::chrono::seconds(2))) << "nothing reached the server after the flush";
        }
        // Everything sent is done, and every event it made has reached the watcher.
        const xcb_get_input_focus_cookie_t done = xcb_get_input_focus(own);
        seen.requests = done.sequence - start.sequence - 1;
        std::free(xcb_get_input_focus_reply(own, done, nullptr));
        std::free(xcb_get_input_focus_reply(m_watcher, xcb_get_input_focus(m_watcher), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_watcher)) {
            count(event, seen);
            std::free(event);
        }
        return seen;
    }

    // Whether the server told of a change to the window within the time.
    bool reached(Seen& seen, std::chrono::milliseconds within)
    {
        return waitFor(
            [&](xcb_generic_event_t* event) {
                const Seen before = seen;
                count(event, seen);
                return before.configures + before.maps + before.unmaps != seen.configures + seen.maps + seen.unmaps;
            },
            within);
    }

    uint8_t mapState()
    {
        auto* attributes
            = xcb_get_window_attributes_reply(m_watcher, xcb_get_window_attributes(m_watcher, m_window), nullptr);
        const uint8_t state = attributes ? attributes->map_state : 0xff;
        std::free(attributes);
        return state;
    }

    Rect geometry()
    {
        auto* reply = xcb_get_geometry_reply(m_watcher, xcb_get_geometry(m_watcher, m_window), nullptr);
        Rect at = reply ? Rect { reply->x, reply->y, reply->width, reply->height } : Rect {};
        std::free(reply);
        return at;
    }

    std::unique_ptr<rt::detail::WindowPeer> m_sprite;

private:
    // Takes the watcher's events (each freed after the check) until one passes the
    // check; false if none does in time.
    template <typename Check>
    bool waitFor(Check check, std::chrono::milliseconds within = std::chrono::seconds(2))
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_watcher)) {
                const bool passed = check(event);
                std::free(event);
                if (passed)
                    return true;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd { xcb_get_file_descriptor(m_watcher), POLLIN, 0 };
            poll(&fd, 1, int(left.count()));
        }
    }

    void count(xcb_generic_event_t* event, Seen& seen)
    {
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configure->window == m_window) {
                ++seen.configures;
                seen.last = { configure->x, configure->y, configure->width, configure->height };
            }
            break;
        }
        case XCB_MAP_NOTIFY:
            seen.maps += reinterpret_cast<xcb_map_notify_event_t*>(event)->window == m_window;
            break;
        case XCB_UNMAP_NOTIFY:
            seen.unmaps += reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_window;
            break;
        }
    }

    xcb_connection_t* m_watcher = nullptr;
    xcb_window_t m_root = 0;

protected:
    // The pointer put at a place of the screen as a user leaves it, then still.
    void warpPointer(int x, int y)
    {
        xcb_warp_pointer(m_watcher, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(x), int16_t(y));
        std::free(xcb_get_input_focus_reply(m_watcher, xcb_get_input_focus(m_watcher), nullptr));
    }

    // Runs Qt's loop, which hands the platform the server's events, until the sprite has
    // told core of the pointer or the time is up.
    bool pointerTold(std::chrono::milliseconds within)
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (m_events.moves.empty() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !m_events.moves.empty();
    }

    PointerEvents m_events;
    std::unique_ptr<rt::qt::QtPlatform> m_platform;
    xcb_window_t m_window = 0;
};

// Made where it is wanted, it is mapped there with no move.
TEST_F(X11Sprites, IsMappedWhereItWasMadeWithNoMove)
{
    create({ 100, 50, 122, 104 });
    EXPECT_EQ(mapState(), XCB_MAP_STATE_UNMAPPED);
    const Seen seen = apply({ { 100, 50, 122, 104 }, true, true }, true);
    EXPECT_EQ(seen.maps, 1);
    EXPECT_EQ(seen.configures, 0);
    EXPECT_EQ(mapState(), XCB_MAP_STATE_VIEWABLE);
    EXPECT_EQ(geometry(), (Rect { 100, 50, 122, 104 }));
}

// A new place and size go out as one configure; a state the server has already, as none.
TEST_F(X11Sprites, ANewPlaceAndSizeAreOneRequestAndNoChangeNone)
{
    create({ 0, 0, 122, 104 });
    apply({ { 0, 0, 122, 104 }, true, true }, true);
    Seen seen = apply({ { 300, 200, 98, 104 }, true, true }, true);
    EXPECT_EQ(seen.configures, 1);
    EXPECT_EQ(seen.last, (Rect { 300, 200, 98, 104 }));
    EXPECT_EQ(seen.maps + seen.unmaps, 0);
    EXPECT_EQ(geometry(), (Rect { 300, 200, 98, 104 }));

    seen = apply({ { 300, 200, 98, 104 }, true, true }, false);
    EXPECT_EQ(seen.configures + seen.maps + seen.unmaps, 0);
    EXPECT_EQ(seen.requests, 0u);

    seen = apply({ { 310, 200, 98, 104 }, true, true }, true);
    EXPECT_EQ(seen.configures, 1);
    EXPECT_EQ(seen.last, (Rect { 310, 200, 98, 104 }));
    EXPECT_EQ(seen.requests, 1u); // a move, and nothing else
}

// Hidden, it is unmapped, where it stays; shown again, mapped once.
TEST_F(X11Sprites, IsUnmappedWhenHiddenAndMappedAgainWhenShown)
{
    create({ 40, 40, 122, 104 });
    apply({ { 40, 40, 122, 104 }, true, true }, true);
    Seen seen = apply({ { 60, 40, 122, 104 }, true, false }, true);
    EXPECT_EQ(seen.unmaps, 1);
    EXPECT_EQ(seen.configures, 1);
    EXPECT_EQ(mapState(), XCB_MAP_STATE_UNMAPPED);

    seen = apply({ { 60, 40, 122, 104 }, true, false }, false);
    EXPECT_EQ(seen.configures + seen.maps + seen.unmaps, 0);
    EXPECT_EQ(seen.requests, 0u);

    seen = apply({ { 60, 40, 122, 104 }, true, true }, true);
    EXPECT_EQ(seen.maps, 1);
    EXPECT_EQ(seen.configures, 0);
    EXPECT_EQ(seen.requests, 1u);
    EXPECT_EQ(mapState(), XCB_MAP_STATE_VIEWABLE);
}

// What core applies waits in the connection until the platform's flush sends it, once
// for every sprite that changed.
TEST_F(X11Sprites, NothingGoesOutBeforeThePlatformFlushes)
{
    create({ 0, 0, 122, 104 });
    apply({ { 0, 0, 122, 104 }, true, true }, true);
    m_sprite->apply({ { 20, 0, 122, 104 }, true, true });
    Seen seen;
    EXPECT_FALSE(reached(seen, std::chrono::milliseconds(100)));
    m_platform->flush();
    EXPECT_TRUE(reached(seen, std::chrono::seconds(2)));
    EXPECT_EQ(seen.last, (Rect { 20, 0, 122, 104 }));
}

// A sprite that comes under a pointer that does not move (it drifts or lands there, or
// shows there) is entered, with no motion: the sprite hears of it all the same.
TEST_F(X11Sprites, ASpriteThatComesUnderAStillPointerIsEntered)
{
    struct Case {
        const char* name;
        SpriteState before, after;
    };
    const Case cases[] = {
        { "moved under it", { { 0, 0, 122, 104 }, true, true }, { { 450, 350, 122, 104 }, true, true } },
        { "shown under it", { { 450, 350, 122, 104 }, true, false }, { { 450, 350, 122, 104 }, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create({ 0, 0, 122, 104 });
        warpPointer(500, 400);
        apply(c.before, c.before.shown);
        QCoreApplication::processEvents();
        m_events.moves.clear();
        apply(c.after, true);
        ASSERT_TRUE(pointerTold(std::chrono::seconds(2))) << "the sprite was not told of the pointer under it";
        EXPECT_TRUE(m_events.moves.front().entering);
        EXPECT_EQ(m_events.moves.front().x, 50);
        EXPECT_EQ(m_events.moves.front().y, 50);
        m_sprite.reset();
        QCoreApplication::processEvents();
    }
}

}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fputs("test_x11_sprites needs an X display\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
