#pragma once

// What the Qt back end asks of the X server itself, on Qt's own connection.
//
// The screen that DISPLAY names, atoms and properties, and the frame that the window
// manager puts round a window. Without X (Qt's offscreen platform) each answers null or
// nothing.

#include <QByteArray>
#include <QMargins>

#include <cstdint>
#include <vector>

class QWidget;
struct xcb_connection_t;
struct xcb_screen_t;

namespace rt::qt {

// Qt's connection to the X server; null when Qt runs on another platform.
xcb_connection_t* connection();
bool hasX11();
// The X screen that DISPLAY names, where Qt puts its windows; null without X.
xcb_screen_t* x11Screen();
// The screen of that number on a connection; null past the last.
xcb_screen_t* nthScreen(xcb_connection_t* x, int number);
// The root of the screen that Qt's windows are on.
uint32_t rootWindow(xcb_connection_t* x);
uint32_t internAtom(xcb_connection_t* x, const char* name);
// A property of 32-bit items, at most count of them.
std::vector<uint32_t> cardinals(xcb_connection_t* x, uint32_t window, uint32_t property, uint32_t type, uint32_t count);
// A property of 8-bit items (a text), at most `length` 32-bit units of it.
QByteArray textProperty(xcb_connection_t* x, uint32_t window, uint32_t property, uint32_t type, uint32_t length);
// Whether the window manager lists the atom of that name in _NET_SUPPORTED.
bool windowManagerSupports(xcb_connection_t* x, const char* name);
// The name the window manager gives its check window (_NET_WM_NAME); empty without one.
QByteArray windowManagerName(xcb_connection_t* x);

// Unmaps a window that Qt believes hidden but something outside has mapped.
void withdraw(QWidget* window);
// The frame that the window manager will put round a framed window not mapped yet,
// in device pixels, asked with _NET_REQUEST_FRAME_EXTENTS; null margins when no
// window manager says it answers that, or it does not answer in time.
QMargins requestFrameExtents(QWidget* window);
// The frame that the window manager says is round the window (_NET_FRAME_EXTENTS),
// in device pixels; null while it says none. Read from the server at each call: Qt
// learns a frame that comes after the window's last configure only at its next.
QMargins frameExtents(QWidget* window);

}
