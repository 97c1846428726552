// Sprite windows straight on the X server, when the layer runs on Qt's X11 platform.

#include "runtime/qt/x11_sprites.h"

#include "runtime/core/scale.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/screen.h"
#include "runtime/qt/text.h"
#include "runtime/qt/x11.h"

#include <QGuiApplication>
#include <QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace rt::qt {

// Draws sprites as X windows of their own on Qt's xcb connection: the server paints each from a
// background pixmap, and pointer events on them go back to their owners. m_windows keeps the state
// last sent for each window, so apply sends only differences, and m_pixmaps keeps uploaded
// pictures until destruction. Requests gather in xcb's buffer until flush. One scale and origin
// serve all windows, so apply runs rescale before it compares a window's own change. create gives
// null unless the screen has depth 24, 32-bit little-endian pixels and the expected colour masks.
std::unique_ptr<NativeSprites> NativeSprites::create(PrimaryScreen& primary, Pictures& pictures)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    xcb_connection_t* connection = qt::connection();
    if (!connection)
        return nullptr;
    // The screen that DISPLAY names, Qt's, not the first of the display.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_t* screen = x11Screen();
    if (!screen || screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;
    // Pixels are uploaded as 32-bit BGRX words: the depth's format must be that.
    bool bgrx = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24 && it.data->bits_per_pixel == 32)
            bgrx = true;
    xcb_visualtype_t* visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                visual = visuals.data;
    if (!bgrx || !visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return nullptr;
    std::unique_ptr<NativeSprites> sprites(
        new NativeSprites(primary, pictures, connection, screen->root, screen->root_visual, screen->root_depth));
    sprites->internAtoms();
    // Taken before any window exists, so the first createWindow already works in device pixels.
    sprites->m_scale = primary.scale();
    sprites->m_origin = primary.origin();
    QCoreApplication::instance()->installNativeEventFilter(sprites.get());
    return sprites;
}

NativeSprites::NativeSprites(PrimaryScreen& screen, Pictures& pictures, xcb_connection_t* connection, uint32_t root,
    uint32_t visual, uint8_t depth)
    : m_screen(screen)
    , m_pictures(pictures)
    , m_connection(connection)
    , m_root(root)
    , m_visual(visual)
    , m_depth(depth)
{
}

NativeSprites::~NativeSprites()
{
    // The application object may already be gone at exit, and then there is no filter to remove.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (auto& [window, owner] : m_windows)
        xcb_destroy_window(m_connection, window);
    for (auto& [key, pixmap] : m_pixmaps)
        xcb_free_pixmap(m_connection, pixmap);
    // The requests above are only buffered until this. The connection stays open, since it is
    // Qt's.
    xcb_flush(m_connection);
}

void NativeSprites::internAtoms()
{
    m_netWmName = internAtom(m_connection, "_NET_WM_NAME");
    m_utf8String = internAtom(m_connection, "UTF8_STRING");
    m_netWmPid = internAtom(m_connection, "_NET_WM_PID");
}

// The picture at the screen's scale from the top-left corner, black where it does not
// reach, never tiled: the pixmap is at least the window's device size. The scaled copy
// lives in the server only.
uint32_t NativeSprites::background(const char* resource, int width, int height)
{
    // Windows share a pixmap only when all four parts agree: one picture behind windows of 100x80
    // and 120x80 is uploaded twice.
    auto key = std::make_tuple(std::string(resource ? resource : ""), m_scale, width, height);
    auto found = m_pixmaps.find(key);
    if (found != m_pixmaps.end())
        return found->second;
    QImage shown;
    if (resource) {
        const QPixmap& own = m_pictures.picture(resource);
        shown = own.toImage();
        // Each side is rounded by deviceSize on its own, so the aspect ratio is ignored; keeping
        // it could shift a side by a pixel.
        if (m_scale != 1.0 && !shown.isNull())
            shown = shown.scaled(detail::deviceSize(own.width(), m_scale), detail::deviceSize(own.height(), m_scale),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The larger of window and picture on each side: a 100x50 picture behind an 80x60 window gives
    // 100x60, with the last 10 rows black.
    QImage image(std::max(width, shown.width()), std::max(height, shown.height()), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!shown.isNull()) {
        // RGB32 has four bytes a pixel, which the row copy counts on. Rows go one by one because
        // the two images may differ in width.
        QImage converted = shown.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < converted.height(); ++y)
            std::memcpy(image.scanLine(y), converted.constScanLine(y), size_t(converted.width()) * 4);
    }
    uint32_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_depth, pixmap, m_root, uint16_t(image.width()), uint16_t(image.height()));
    uint32_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
    // Row bands keep each request well under the server's request size limit.
    const int rowsPerRequest = std::max(1, 60000 / (image.width() * 4));
    // For a 312x266 image a row is 1248 bytes, so 48 rows go in a request: five full bands, then
    // one of 26. A row over 60000 bytes still goes alone.
    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        int rows = std::min(rowsPerRequest, image.height() - y);
        // Packed at exactly width * 4 bytes a row, the length the server expects for 32-bit
        // pixels, whatever line length QImage uses.
        std::vector<uint8_t> data(size_t(image.width()) * 4 * size_t(rows));
        for (int r = 0; r < rows; ++r)
            std::memcpy(data.data() + size_t(r) * size_t(image.width()) * 4, image.constScanLine(y + r),
                size_t(image.width()) * 4);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows), 0,
            int16_t(y), 0, m_depth, uint32_t(data.size()), data.data());
    }
    xcb_free_gc(m_connection, gc);
    // Destroying a window does not free its pixmap, as other windows may share it; only the
    // destructor does.
    m_pixmaps.emplace(key, pixmap);
    return pixmap;
}

// Makes the window unmapped and records what the server now has; later calls name it by the
// returned id. The events object and the picture's name are kept as pointers, so both must outlive
// the window.
uint32_t NativeSprites::createWindow(detail::WindowEvents& events, const detail::WindowTraits& traits)
{
    uint32_t window = xcb_generate_id(m_connection);
    const detail::Rect& client = traits.client;
    const int deviceWidth = detail::deviceSize(client.width, m_scale);
    const int deviceHeight = detail::deviceSize(client.height, m_scale);
    const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // The values must follow the mask's bits from the lowest up: background, override-redirect,
    // events. Override-redirect keeps the window manager from framing or placing the window, which
    // is why frameSize can answer 0, 0.
    const uint32_t values[] = {
        background(traits.picture, deviceWidth, deviceHeight),
        1,
        XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_POINTER_MOTION,
    };
    // Unmapped where it is wanted: its first map needs no move.
    const int x = m_origin.x() + detail::devicePixels(client.x, m_scale);
    const int y = m_origin.y() + detail::devicePixels(client.y, m_scale);
    xcb_create_window(m_connection, m_depth, window, m_root, int16_t(x), int16_t(y), uint16_t(deviceWidth),
        uint16_t(deviceHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, mask, values);

    // What tools that list windows expect of a client's window.
    QByteArray name = toQt(traits.caption).toUtf8();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_netWmName, m_utf8String, 8,
        uint32_t(name.size()), name.constData());
    // WM_CLASS is two strings, instance and class, each ended by a zero byte. sizeof counts the
    // literal's own closing zero, so both ends are sent.
    static const char wmClass[] = "morvaline\0morvaline";
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);

    Record& created = m_windows[window];
    created.events = &events;
    created.picture = traits.picture;
    // Recorded as not shown, so the first apply that shows it sends the map request.
    created.at = { client, traits.placed, false };
    return window;
}

void NativeSprites::destroyWindow(uint32_t window)
{
    // With the record gone, a pointer event still queued for this id finds no owner in
    // nativeEventFilter.
    m_windows.erase(window);
    xcb_destroy_window(m_connection, window);
}

const detail::SpriteState& NativeSprites::state(uint32_t window) const
{
    // Throws std::out_of_range for an unknown id, where apply ignores one.
    return m_windows.at(window).at;
}

void NativeSprites::apply(uint32_t window, const detail::SpriteState& state)
{
    // At the screen's present scale, before this window's own change goes out.
    rescale();
    auto found = m_windows.find(window);
    if (found != m_windows.end())
        send(window, found->second, state, false);
}

// Size and place in one request, then the mapping: a window first appears where it was
// put. A larger window needs a larger background, so nothing tiles.
void NativeSprites::send(uint32_t window, Record& r, const detail::SpriteState& state, bool rescaled)
{
    const detail::Rect& to = state.client;
    // After a change of scale or origin the same logical rectangle means other device pixels, so
    // rescaled forces both parts.
    const bool move = rescaled || to.x != r.at.client.x || to.y != r.at.client.y;
    const bool resize = rescaled || to.width != r.at.client.width || to.height != r.at.client.height;
    uint16_t mask = 0;
    // The server reads these in the order x, y, width, height, leaving out what the mask leaves
    // out. So the move is written before the size, and a resize alone puts its width in values[0].
    uint32_t values[4];
    int n = 0;
    if (move) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[n++] = uint32_t(m_origin.x() + detail::devicePixels(to.x, m_scale));
        values[n++] = uint32_t(m_origin.y() + detail::devicePixels(to.y, m_scale));
    }
    if (resize) {
        const int width = detail::deviceSize(to.width, m_scale), height = detail::deviceSize(to.height, m_scale);
        const uint32_t back[] = { background(r.picture, width, height) };
        // Set before the window grows, so that new area is not painted from a pixmap too small for
        // it.
        xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXMAP, back);
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[n++] = uint32_t(width);
        values[n++] = uint32_t(height);
    }
    if (mask)
        xcb_configure_window(m_connection, window, mask, values);
    // A new background attribute repaints nothing by itself. Zero width and height clear the whole
    // window, and the first zero asks for no Expose events.
    if (resize)
        xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
    // During a rescale state is r.at itself, so no change of shown is found and nothing is mapped
    // or unmapped.
    if (state.shown && !r.at.shown)
        xcb_map_window(m_connection, window);
    else if (!state.shown && r.at.shown)
        xcb_unmap_window(m_connection, window);
    r.at = state;
}

void NativeSprites::rescale()
{
    const double scale = m_screen.scale();
    const QPoint origin = m_screen.origin();
    if (scale == m_scale && origin == m_origin)
        return;
    // Stored before the loop, because send and background compute with these members. Pixmaps of
    // the old scale stay cached for a return to it.
    m_scale = scale;
    m_origin = origin;
    for (auto& [window, r] : m_windows)
        send(window, r, r.at, true);
}

void NativeSprites::flush()
{
    // Catches a change of the screen even when no sprite was applied, so windows at rest follow it
    // too.
    rescale();
    xcb_flush(m_connection);
}

bool NativeSprites::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    uint32_t window = 0;
    int x = 0, y = 0;
    bool entering = false;
    // The top bit marks an event that a client sent with SendEvent; without the mask such an event
    // would match no case.
    switch (event->response_type & 0x7f) {
    case XCB_ENTER_NOTIFY: {
        auto* enter = reinterpret_cast<xcb_enter_notify_event_t*>(event);
        window = enter->event;
        x = enter->event_x;
        y = enter->event_y;
        entering = true;
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        window = motion->event;
        x = motion->event_x;
        y = motion->event_y;
        break;
    }
    default:
        return false;
    }
    auto found = m_windows.find(window);
    // Other ids include Qt's own windows, whose events must go on to Qt.
    if (found == m_windows.end())
        return false;
    // A handler that runs sends what it changed through core, when it returns.
    found->second.events->mouseMoved(detail::logicalPixels(x, m_scale), detail::logicalPixels(y, m_scale), entering);
    // True ends the event here, as Qt has no window for this id. found is not used after the
    // handler, which may have destroyed the window.
    return true;
}

NativeWindow::NativeWindow(NativeSprites& sprites, const detail::WindowTraits& traits, detail::WindowEvents& events)
    : m_sprites(sprites)
    , m_window(sprites.createWindow(events, traits))
{
}

// Calls back into the sprites object, which must therefore outlive every NativeWindow.
NativeWindow::~NativeWindow()
{
    m_sprites.destroyWindow(m_window);
}

void NativeWindow::apply(const detail::SpriteState& state)
{
    m_sprites.apply(m_window, state);
}

// Core gives a sprite its whole state through apply; these take one part of it the same way.
void NativeWindow::setGeometry(const detail::Rect& client, bool placed)
{
    detail::SpriteState state = m_sprites.state(m_window);
    state.client = client;
    // Once set, placed stays set: a later call with false does not clear it.
    state.placed = state.placed || placed;
    apply(state);
}

void NativeWindow::show()
{
    // Starting from the recorded state leaves the geometry as it was, so apply sends only the
    // mapping.
    detail::SpriteState state = m_sprites.state(m_window);
    state.shown = true;
    apply(state);
}

void NativeWindow::hide()
{
    detail::SpriteState state = m_sprites.state(m_window);
    state.shown = false;
    apply(state);
}

}
