// What the Qt back end asks of the X server itself, on Qt's own connection.

#include "runtime/qt/x11.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rt::qt {

// Waits for a server round trip at each call, so callers that ask often should keep the result.
// The 0 (only_if_exists) makes the server create an atom it doesn't know yet; XCB_ATOM_NONE comes
// back only when the request fails.
uint32_t internAtom(xcb_connection_t* x, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// An empty result can mean an absent property, another type or format, no items, or a failed
// request; callers can't tell these apart. A property longer than count is cut without notice.
std::vector<uint32_t> cardinals(xcb_connection_t* x, uint32_t window, uint32_t property, uint32_t type, uint32_t count)
{
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, count), nullptr);
    if (reply && reply->format == 32 && reply->type == type) {
        auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: 16 bytes make 4 items.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The type needs no check here: on a mismatch the server sends no data, which gives an empty
// array.
QByteArray textProperty(xcb_connection_t* x, uint32_t window, uint32_t property, uint32_t type, uint32_t length)
{
    QByteArray values;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, length), nullptr);
    if (reply && reply->format == 8)
        values
            = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return values;
}

// qGuiApp is null while no application object exists, so this may be called before Qt starts or
// after it ends.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* nthScreen(xcb_connection_t* x, int number)
{
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    // rem counts the screens left, this one included. With two screens, number 2 steps twice, rem
    // reaches 0 and the result is null.
    for (int i = 0; i < number && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data : nullptr;
}

uint32_t rootWindow(xcb_connection_t* x)
{
    xcb_screen_t* screen = x11Screen();
    // x serves only the fallback, the first screen of the connection's setup.
    return screen ? screen->root : xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

void withdraw(QWidget* window)
{
    xcb_connection_t* x = connection();
    // winId() would create a native window for a widget that has none, so this test comes first.
    if (!x || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr);
    // Asked of the server, because Qt's own state says hidden. An unviewable window, mapped under
    // an unmapped parent, counts as mapped too.
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (!mapped)
        return;
    xcb_unmap_window(x, id);
    // The synthetic unmap tells the window manager the window is withdrawn.
    xcb_unmap_notify_event_t unmap {};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = rootWindow(x);
    unmap.window = id;
    xcb_send_event(x, 0, unmap.event, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&unmap));
    // Without the flush both requests could wait in the output buffer.
    xcb_flush(x);
}

bool windowManagerSupports(xcb_connection_t* x, const char* name)
{
    const std::vector<uint32_t> supported
        = cardinals(x, rootWindow(x), internAtom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), internAtom(x, name)) != supported.end();
}

QByteArray windowManagerName(xcb_connection_t* x)
{
    const std::vector<uint32_t> check
        = cardinals(x, rootWindow(x), internAtom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.empty())
        return {};
    // The 256 units allow 1024 bytes of name.
    return textProperty(x, check[0], internAtom(x, "_NET_WM_NAME"), internAtom(x, "UTF8_STRING"), 256);
}

QMargins requestFrameExtents(QWidget* window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return {};
    const uint32_t root = rootWindow(x);
    const uint32_t request = internAtom(x, "_NET_REQUEST_FRAME_EXTENTS");
    const uint32_t extents = internAtom(x, "_NET_FRAME_EXTENTS");
    if (!windowManagerSupports(x, "_NET_REQUEST_FRAME_EXTENTS"))
        return {};
    // Creates the native window if there is none yet, since the request must name one; done only
    // once the window manager is known to support the request.
    const auto id = uint32_t(window->winId());
    // Margins of all zeros count as unknown here, so the request is still sent.
    if (QMargins known = frameExtents(window); !known.isNull())
        return known;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    // A window manager answers at once; a busy one gets a fifth of a second, and after
    // that the frame is learnt once the window is shown.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Tests that the property is there, not that its margins are non-zero: a window manager
        // may answer with a frame of zeros, and that must end the wait too.
        if (!cardinals(x, id, extents, XCB_ATOM_CARDINAL, 4).empty())
            return frameExtents(window);
        // Blocks the calling thread: 100 tries of 2 ms make the fifth of a second.
        usleep(2000);
    }
    return {};
}

bool hasX11()
{
    return connection() != nullptr;
}

xcb_screen_t* x11Screen()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return nullptr;
    // The number comes from the Xlib display, the screen data from the XCB connection, so both
    // must be present.
    return nthScreen(x11->connection(), DefaultScreen(x11->display()));
}

QMargins frameExtents(QWidget* window)
{
    xcb_connection_t* x = connection();
    if (!x || !window || !window->testAttribute(Qt::WA_WState_Created))
        return {};
    static const uint32_t extents = internAtom(x, "_NET_FRAME_EXTENTS");
    const std::vector<uint32_t> frame = cardinals(x, uint32_t(window->winId()), extents, XCB_ATOM_CARDINAL, 4);
    if (frame.size() != 4) // left, right, top, bottom
        return {};
    // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 from the server
    // becomes QMargins(1, 30, 2, 4).
    return QMargins(int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]));
}

}
