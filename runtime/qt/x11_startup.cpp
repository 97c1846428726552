// The display's probe before Qt opens it, and the watch on Qt's connection.

#include "runtime/qt/x11_startup.h"

#include "runtime/qt/x11.h"

#include <QtGlobal>

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>

namespace rt::qt {

namespace {

// Qt's widgets paint nothing right on a palette.
bool trueColour(xcb_connection_t* x, int number)
{
    const xcb_screen_t* screen = nthScreen(x, number);
    if (!screen)
        return false;
    // The root visual is known only by its id, so its class has to be looked up through every
    // depth's list.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                    || visuals.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    return false;
}

QByteArray rootResources(xcb_connection_t* x, int number)
{
    const xcb_screen_t* screen = nthScreen(x, number);
    if (!screen)
        return {};
    return textProperty(x, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 1 << 20);
}

xcb_connection_t* g_connection = nullptr;
std::atomic<bool> g_lostReported = false;
QtMessageHandler g_qtHandler = nullptr;

void reportLostDisplay()
{
    // exchange lets only the first caller print, whichever handler that is.
    if (!g_lostReported.exchange(true))
        std::fputs("Morvaline: the connection to the X display was lost.\n", stderr);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // After the loss each Qt message is dropped, leaving the one line as the only output.
    if (g_connection && xcb_connection_has_error(g_connection)) {
        reportLostDisplay();
        return;
    }
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}

int onXlibIoError(Display*)
{
    reportLostDisplay();
    // Xlib ends the program itself if this handler returns. _exit skips exit handlers and static
    // destructors, which could still use the dead connection.
    _exit(1);
}

}

DisplayProbe probeDisplay(const QByteArray& display)
{
    int number = 0;
    xcb_connection_t* probe = xcb_connect(display.constData(), &number);
    DisplayProbe found;
    // xcb_connect returns an object even when it fails, so the error must be asked for, and the
    // disconnect below is due either way.
    found.opened = !xcb_connection_has_error(probe);
    found.trueColour = found.opened && trueColour(probe, number);
    if (found.trueColour)
        found.resources = rootResources(probe, number);
    xcb_disconnect(probe);
    return found;
}

void watchDisplay()
{
    g_connection = connection();
    if (!g_connection)
        return;
    // g_connection is set by now, as onQtMessage reads it. The previous handler is kept so that
    // ordinary messages still reach it.
    g_qtHandler = qInstallMessageHandler(onQtMessage);
    XSetIOErrorHandler(onXlibIoError);
}

}
