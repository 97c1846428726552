#pragma once

// A window that sway manages through XWayland: its frame and its place, on sway's own socket.

#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

struct xcb_connection_t;

namespace rt::qt {

// sway tells X clients no frame, centres a floating window's client area in its workspace
// whatever place the window asks, and grants no move asked through X. Its IPC socket, which
// a sway session names in SWAYSOCK, tells the frame round a window and moves it. Owned by
// the window's peer.
class SwayPlacement final : public QObject {
public:
    // Whether the window manager on that connection is sway's and its socket is named.
    static bool runs(xcb_connection_t* x);

    // Looks for the window in sway's tree for two seconds from now: once it is there,
    // framed gets the frame round it (device pixels).
    SwayPlacement(uint32_t window, std::function<void(const QMargins& frame)> framed);

    bool frameTold() const { return m_told; }
    // Puts the frame's top-left there on the desktop (device pixels), unless it was the
    // last place asked.
    void move(QPoint frameTopLeft);

private:
    void look();

    uint32_t m_window;
    QByteArray m_socket;
    std::function<void(const QMargins&)> m_framed; // empty once looked for
    bool m_told = false;
    std::optional<QPoint> m_asked;
    QTimer m_poll;
};

}
