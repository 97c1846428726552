// The watch on the window a window manager frames ours in, whose pixels tell the frame.

#include "runtime/qt/x11_parent_watch.h"

#include "runtime/core/frame_shadow.h"
#include "runtime/qt/x11.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace rt::qt {

namespace {

// The alpha of each pixel of a row or column of the parent: from each end, how many
// are not opaque before the first that is.
bool clearRun(
    xcb_connection_t* x, uint32_t window, int left, int top, int width, int height, int& fromStart, int& fromEnd)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(x,
        xcb_get_image(
            x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(left), int16_t(top), uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    const int count = width * height;
    bool found = false;
    if (image && image->depth == 32 && xcb_get_image_data_length(image) >= 4 * count) {
        const bool lsbFirst = xcb_get_setup(x)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const uint8_t* data = xcb_get_image_data(image);
        auto opaque = [&](int i) { return data[4 * i + (lsbFirst ? 3 : 0)] == 0xff; };
        for (fromStart = 0; fromStart < count && !opaque(fromStart); ++fromStart) {
        }
        for (fromEnd = 0; fromEnd < count && !opaque(count - 1 - fromEnd); ++fromEnd) {
        }
        found = fromStart < count;
    }
    std::free(image);
    return found;
}

}

ParentWatch::ParentWatch(uint32_t window, std::function<void(const QMargins& frame)> placed)
    : m_placed(std::move(placed))
    , m_window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Its pixels are drawn after it is mapped, and no event says when.
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] { measure(); });
    QTimer::singleShot(2000, this, [this] { stop(); });
}

ParentWatch::~ParentWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ParentWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_placed || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_REPARENT_NOTIFY) {
        auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (reparent->window == m_window) {
            xcb_screen_t* screen = x11Screen();
            m_parent = screen && reparent->parent != screen->root ? reparent->parent : 0;
            if (m_parent)
                m_poll.start(20);
        }
    } else if (type == XCB_MAP_NOTIFY && !m_parent
        && reinterpret_cast<xcb_map_notify_event_t*>(event)->window == m_window) {
        stop(); // mapped on the root: no window manager frames it
    }
    return false;
}

void ParentWatch::stop()
{
    m_placed = nullptr;
    m_poll.stop();
}

void ParentWatch::measure()
{
    xcb_connection_t* x = connection();
    if (!m_placed || !x || !m_parent)
        return;
    xcb_get_geometry_reply_t* inParent = xcb_get_geometry_reply(x, xcb_get_geometry(x, m_window), nullptr);
    xcb_get_geometry_reply_t* parent = xcb_get_geometry_reply(x, xcb_get_geometry(x, m_parent), nullptr);
    detail::Margins shadow, frame;
    // Across the middle of the client area's rows, and down the middle of its columns.
    const bool told = inParent && parent && parent->depth == 32
        && clearRun(x, m_parent, 0, inParent->y + inParent->height / 2, parent->width, 1, shadow.left, shadow.right)
        && clearRun(x, m_parent, inParent->x + inParent->width / 2, 0, 1, parent->height, shadow.top, shadow.bottom)
        && detail::frameInsideShadow({ inParent->x, inParent->y, inParent->width, inParent->height }, parent->width,
            parent->height, shadow, frame);
    std::free(inParent);
    std::free(parent);
    if (!told)
        return;
    // Stopped before the call: the window may delete the watch on it.
    const std::function<void(const QMargins&)> placed = m_placed;
    stop();
    placed(QMargins(frame.left, frame.top, frame.right, frame.bottom));
}

}
