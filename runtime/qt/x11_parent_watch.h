#pragma once

// The watch on the window a window manager frames ours in, whose pixels tell the frame.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace rt::qt {

// Follows the window that the window manager reparents a window into, until it tells a
// frame inside a transparent margin (frameInsideShadow) or two seconds have passed. Owned
// by the window's peer; stopped, it only waits to be deleted.
class ParentWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    // Once the parent tells the frame, placed gets it (device pixels) and the watch stops.
    ParentWatch(uint32_t window, std::function<void(const QMargins& frame)> placed);
    ~ParentWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

private:
    void stop();
    void measure();

    std::function<void(const QMargins&)> m_placed; // empty once stopped
    uint32_t m_window;
    uint32_t m_parent = 0;
    QTimer m_poll;
};

}
