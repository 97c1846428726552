#pragma once

// Sprite windows straight on the X server, when the layer runs on Qt's X11 platform.
//
// Each picture is held once in the server as a pixmap and is every window's background,
// so exposures cost the program nothing; a move is one request, with no round trip and
// no event back. Only the pointer's entering and moving over a window come back.
//
// Places and sizes come in the layer's pixels, the desktop's logical ones; the server
// gets device pixels (runtime/core/scale.h), and each picture is uploaded scaled
// (smooth) by the same ratio, one server pixmap per picture and scale.

#include "runtime/core/platform.h"

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

struct xcb_connection_t;

namespace rt::qt {

class Pictures;
class PrimaryScreen;

class NativeSprites final : public QAbstractNativeEventFilter {
public:
    // None when the platform is not X11 or the screen's format is one we do not draw.
    static std::unique_ptr<NativeSprites> create(PrimaryScreen& primary, Pictures& pictures);
    ~NativeSprites() override;

    uint32_t createWindow(detail::WindowEvents& events, const detail::WindowTraits& traits);
    void destroyWindow(uint32_t window);
    // What the server was last given for the window, in the layer's pixels.
    const detail::SpriteState& state(uint32_t window) const;
    // Sends what differs from what the server has: size and place in one request, then
    // the mapping. Buffered until flush.
    void apply(uint32_t window, const detail::SpriteState& state);
    // Sends the buffered requests to the server; called once core has applied every
    // sprite that changed.
    void flush();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    NativeSprites(PrimaryScreen& screen, Pictures& pictures, xcb_connection_t* connection, uint32_t root,
        uint32_t visual, uint8_t depth);
    uint32_t background(const char* picture, int width, int height);
    // Follows a change of the screen's scale or origin: every window gets its new device
    // size, place and picture.
    void rescale();
    void internAtoms();

    PrimaryScreen& m_screen;
    Pictures& m_pictures;
    xcb_connection_t* m_connection;
    uint32_t m_root;
    uint32_t m_visual;
    uint8_t m_depth;
    double m_scale = 1.0;
    QPoint m_origin; // the primary screen's top-left, in device pixels
    uint32_t m_netWmName = 0;
    uint32_t m_utf8String = 0;
    uint32_t m_netWmPid = 0;
    struct Record {
        detail::WindowEvents* events = nullptr;
        const char* picture = nullptr;
        detail::SpriteState at; // as the server has it
    };
    void send(uint32_t window, Record& record, const detail::SpriteState& state, bool rescaled);

    std::unordered_map<uint32_t, Record> m_windows;
    // By picture, scale and the device size it must cover.
    std::map<std::tuple<std::string, double, int, int>, uint32_t> m_pixmaps;
};

// A sprite window of the X11 path: a peer with no controls, drawn by the server.
class NativeWindow final : public detail::WindowPeer {
public:
    NativeWindow(NativeSprites& sprites, const detail::WindowTraits& traits, detail::WindowEvents& events);
    ~NativeWindow() override;

    void setCaption(const String&) override { }
    void setGeometry(const detail::Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void apply(const detail::SpriteState& state) override;
    void repaint() override { } // the server paints the background itself
    std::pair<int, int> frameSize() const override { return { 0, 0 }; }
    std::unique_ptr<detail::ControlPeer> createControl(const detail::ControlTraits&, detail::ControlEvents&) override
    {
        return nullptr;
    }
    void setTabOrder(const std::vector<detail::ControlPeer*>&) override { }

private:
    NativeSprites& m_sprites;
    uint32_t m_window;
};

}
