#pragma once

// The peer of a window made of widgets: every window but the sprites drawn on the X server.

#include "runtime/core/platform.h"
#include "runtime/qt/form_window.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace rt::qt {

class Pictures;
class PrimaryScreen;
class SwayPlacement;

class WidgetWindow final : public detail::WindowPeer, public PlacementEvents {
public:
    WidgetWindow(
        PrimaryScreen& screen, Pictures& pictures, const detail::WindowTraits& traits, detail::WindowEvents& events);
    ~WidgetWindow() override;

    void setCaption(const String& caption) override;
    void setGeometry(const detail::Rect& client, bool placed) override;
    void show() override;
    void hide() override;
    void repaint() override;
    std::pair<int, int> frameSize() const override;
    bool frameKnown() const override;
    std::unique_ptr<detail::ControlPeer> createControl(
        const detail::ControlTraits& traits, detail::ControlEvents& events) override;
    void setTabOrder(const std::vector<detail::ControlPeer*>& order) override;

    QWidget* widget() const { return m_window; }
    void firstPainted() override;
    void moved() override;

private:
    // The frame round the window (device pixels), learnt from the window with a shadow
    // that the window manager framed it in: such a window manager (weston's) tells no
    // frame and puts the frame's top-left where the client area was asked to be.
    void parentPlaced(const QMargins& frame);
    // The frame round the window (device pixels), learnt from sway, which places the
    // window itself, its client area centred, and moves it only when asked on its socket.
    void swayFramed(const QMargins& frame);
    // Asks sway to put the frame where the layer wants it.
    void placeBySway();
    // The frame round the window, in logical pixels, as the window manager tells it
    // (Qt's offscreen platform: as Qt has it); null while there is none.
    QMargins shownFrame() const;
    // That frame, or before there is one the frame expected.
    QMargins currentFrame() const;
    QMargins logical(const QMargins& device) const;
    // Where the client area goes for the outer top-left the layer asked.
    QPoint clientPos() const;
    // Maps the window anew, as a new native window, where the layer wants it: for a
    // window manager that places a window only when it is first mapped.
    void remap();

    PrimaryScreen& m_screen;
    detail::WindowEvents& m_events;
    QPointer<QWidget> m_window;
    bool m_framed = false;
    detail::Rect m_client; // as the layer last asked
    bool m_placed = false;
    QMargins m_expected; // what the window manager said it will put round the window
    bool m_frameless = false;
    bool m_shownOnce = false;
    bool m_restatePending = false;
    bool m_returnPending = false; // a first move from outside is answered with the layer's place
    // Where the window manager tells no frame: the window it framed the window in, watched
    // until it tells the frame (then m_frameAtAsked, the frame in m_parentFrame).
    std::unique_ptr<QObject> m_parentWatch;
    QPoint m_askedAtMap; // where the client area was asked to be at the first map
    bool m_frameAtAsked = false;
    QMargins m_parentFrame;
    bool m_remapped = false; // made anew once, where the layer wants it
    // Where sway manages the window: its frame, once told, in m_swayFrame.
    std::unique_ptr<SwayPlacement> m_sway;
    QMargins m_swayFrame;
};

}
