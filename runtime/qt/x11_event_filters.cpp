// Qt's X events that the back end reads itself: maps from outside, late frames, a box's input.

#include "runtime/qt/x11_event_filters.h"

#include "runtime/core/box_bounce.h"
#include "runtime/core/platform.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QInputEvent>
#include <QWidget>

#include <xcb/xcb.h>

namespace rt::qt {

namespace {

// Tells the layer when something outside maps a window that the program hides, and when
// the window manager tells a window's frame, which may come after every event Qt gives.
class MapWatcher final : public QAbstractNativeEventFilter {
public:
    uint32_t frameExtents = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->atom != frameExtents || !frameExtents)
                return false;
            if (QWidget* widget = QWidget::find(WId(property->window)))
                if (detail::WindowEvents* events = eventsOf(widget))
                    events->frameChanged();
            return false;
        }
        if (type != XCB_MAP_NOTIFY)
            return false;
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        QWidget* widget = QWidget::find(WId(map->window));
        if (!widget || widget->isVisible())
            return false;
        if (detail::WindowEvents* events = eventsOf(widget))
            events->mapped();
        return false;
    }
};

MapWatcher g_mapWatcher;

// A key or click that the X server made while a message box was up belongs to the box.
// Qt sends a key to its own focus window, whatever window the server gave it to, and one
// that it has read but not yet handled when the box goes to the focus window of then:
// once the box has closed, a key typed at it would reach the window that has the focus
// next. Dropped once the program is done with a box: the key and button events that the
// server made before that moment, as Qt hands them on (its input events carry the
// server's time; the server addresses nothing to a box's window once it is unmapped),
// as Windows drops the input queued when the box returns. That moment is the server
// time of a property change on a window of ours, which a native event filter reads: its
// notify comes behind every event made before it, and until it comes every key and
// click is dropped. While the box's loop ends the rules take no input anyway. A press
// after that moment may still be the bounce of the one that closed the box: the guard
// of core judges it by its server time.
class BoxInput final : public QObject, public QAbstractNativeEventFilter {
public:
    void start(xcb_connection_t* x)
    {
        m_x = x;
        m_marker = xcb_generate_id(x);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x, 0, m_marker, rootWindow(x), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_atom = internAtom(x, "_MORVALINE_BOX_CLOSED");
    }
    void stop()
    {
        if (m_x && m_marker)
            xcb_destroy_window(m_x, m_marker);
        m_x = nullptr;
        m_marker = 0;
        m_waiting = m_timed = false;
    }

    void opened() { m_bounce.opened(); }

    // The program is done with a box: from now on nothing made before reaches a window.
    void closed()
    {
        m_bounce.closed();
        if (!m_x || !m_marker || m_waiting)
            return;
        m_waiting = true;
        xcb_change_property(m_x, XCB_PROP_MODE_APPEND, m_marker, m_atom, XCB_ATOM_INTEGER, 8, 0, nullptr);
        xcb_flush(m_x);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_marker)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (property->window != m_marker || property->atom != m_atom)
            return false;
        m_waiting = false;
        m_timed = true;
        m_closedAt = property->time;
        return true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        using Device = detail::UserInput::Device;
        detail::UserInput input;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            input
                = { Device::Key, static_cast<QKeyEvent*>(event)->nativeScanCode(), event->type() == QEvent::KeyPress };
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            input = { Device::Button, uint32_t(static_cast<QMouseEvent*>(event)->button()),
                event->type() != QEvent::MouseButtonRelease };
            break;
        default:
            return false;
        }
        if (!m_marker || !event->spontaneous())
            return false;
        input.time = uint32_t(static_cast<QInputEvent*>(event)->timestamp());
        // The guard sees every input, so that a bounce's release goes with it.
        const bool bounce = m_bounce.drops(input);
        return madeBefore(input.time) || bounce;
    }

private:
    bool madeBefore(uint32_t time) const
    {
        // Server times wrap round after 49 days.
        return m_waiting || (m_timed && int32_t(time - m_closedAt) < 0);
    }

    xcb_connection_t* m_x = nullptr;
    uint32_t m_marker = 0;
    uint32_t m_atom = XCB_ATOM_NONE;
    bool m_waiting = false; // for the notify of the marker
    bool m_timed = false;
    uint32_t m_closedAt = 0;
    detail::BoxBounce m_bounce;
};

BoxInput g_boxInput;

}

void installX11Filters()
{
    if (xcb_connection_t* x = connection()) {
        g_mapWatcher.frameExtents = internAtom(x, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(&g_mapWatcher);
        g_boxInput.start(x);
        QCoreApplication::instance()->installNativeEventFilter(&g_boxInput);
        QCoreApplication::instance()->installEventFilter(&g_boxInput);
    }
}

void removeX11Filters()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(&g_mapWatcher);
        app->removeNativeEventFilter(&g_boxInput);
        app->removeEventFilter(&g_boxInput);
    }
    g_boxInput.stop();
}

void boxOpened()
{
    g_boxInput.opened();
}

void boxClosed()
{
    g_boxInput.closed();
}

}
