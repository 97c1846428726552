// The peer of a window made of widgets: every window but the sprites drawn on the X server.

#include "runtime/qt/widget_window.h"

#include "runtime/core/scale.h"
#include "runtime/qt/controls.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/screen.h"
#include "runtime/qt/sway.h"
#include "runtime/qt/text.h"
#include "runtime/qt/x11.h"
#include "runtime/qt/x11_parent_watch.h"

#include <QWindow>

namespace rt::qt {

using detail::ControlEvents;
using detail::ControlTraits;
using detail::Rect;

WidgetWindow::WidgetWindow(
    PrimaryScreen& screen, Pictures& pictures, const detail::WindowTraits& traits, detail::WindowEvents& events)
    : m_screen(screen)
    , m_events(events)
{
    using detail::WindowKind;
    QWidget* created = nullptr;
    if (traits.kind == WindowKind::Dialog) {
        auto* dialog = new DialogWindow(&events);
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (traits.controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        dialog->setWindowFlags(flags);
        dialog->setSizeGripEnabled(false);
        dialog->setPeer(this);
        created = dialog;
    } else {
        auto* plain = new PlainWindow(&events);
        if (traits.kind == WindowKind::Sprite) {
            // Unmanaged: no task-bar entry, never focused, placed exactly, off-screen too.
            plain->setWindowFlags(
                Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
            plain->setAttribute(Qt::WA_ShowWithoutActivating);
        } else if (traits.kind == WindowKind::Frameless) {
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        } else {
            plain->setWindowFlags(Qt::Window);
        }
        if (traits.picture)
            plain->setPicture(&pictures, traits.picture);
        plain->setPeer(this);
        created = plain;
    }
    m_window = created;
    created->setWindowTitle(toQt(traits.caption));
    if (traits.icon)
        created->setWindowIcon(pictures.icon(traits.icon));
    if (traits.picture) {
        created->setAttribute(Qt::WA_OpaquePaintEvent);
        created->setAttribute(Qt::WA_NoSystemBackground);
    }
    created->setMouseTracking(true);
    m_frameless = traits.kind == WindowKind::Frameless;
    setGeometry(traits.client, traits.placed);
    // The frame, asked before the first map, so that the first place is the right one.
    m_framed = traits.kind == WindowKind::Dialog;
    if (m_framed) {
        m_expected = logical(requestFrameExtents(created));
        if (traits.placed)
            setGeometry(traits.client, traits.placed);
    }
}

QMargins WidgetWindow::logical(const QMargins& device) const
{
    const double ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    auto pixels = [ratio](int n) { return detail::wholeLogicalPixels(n, ratio); };
    return QMargins(pixels(device.left()), pixels(device.top()), pixels(device.right()), pixels(device.bottom()));
}

WidgetWindow::~WidgetWindow()
{
    if (!m_window)
        return;
    QWidget* old = m_window;
    m_window = nullptr;
    detachWindow(old);
    old->hide();
    old->deleteLater();
}

void WidgetWindow::setCaption(const String& caption)
{
    if (m_window)
        m_window->setWindowTitle(toQt(caption));
}

void WidgetWindow::setGeometry(const Rect& client, bool placed)
{
    if (!m_window)
        return;
    m_client = client;
    m_placed = placed;
    QSize size(client.width, client.height);
    // No window may be resized by the user: each tells the window manager its fixed size
    // (minimum = maximum), which tiling ones then float.
    m_window->setFixedSize(size);
    if (!placed)
        return;
    if (m_sway && m_sway->frameTold() && m_window->isVisible()) {
        placeBySway(); // a move asked through X, sway would answer by centring it again
        return;
    }
    // The client area inside the frame, placed by the layer: Qt's own idea of the frame
    // may be late.
    const QRect wanted(clientPos(), size);
    if (m_window->geometry() != wanted || !m_window->testAttribute(Qt::WA_Moved))
        m_window->setGeometry(wanted);
}

QPoint WidgetWindow::clientPos() const
{
    // The place asked for the client area is where such a window manager puts the frame.
    const QMargins frame = m_frameAtAsked ? QMargins() : currentFrame();
    return m_screen.origin() + QPoint(m_client.x + frame.left(), m_client.y + frame.top());
}

void WidgetWindow::show()
{
    if (!m_window || m_window->isVisible())
        return;
    // A managed window of fixed size may be mapped elsewhere and at another size than
    // asked (i3 floats it centred, at least 75 x 50): asked again once it is placed.
    const bool managed = !m_window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    if (!m_shownOnce && managed)
        m_restatePending = true;
    if (!m_shownOnce && m_frameless && m_placed)
        m_returnPending = true;
    // Where the window manager tells no frame, sway tells it on its socket and places any
    // window it manages there, a frameless one too; otherwise the window that the window
    // manager frames the window in may tell it (weston's, drawn with a shadow).
    xcb_connection_t* x = connection();
    if (!m_shownOnce && managed && m_placed && x && !windowManagerSupports(x, "_NET_FRAME_EXTENTS")) {
        if (SwayPlacement::runs(x)) {
            // Asked through X, a place would be centred again.
            m_restatePending = false;
            m_returnPending = false;
            m_sway = std::make_unique<SwayPlacement>(
                uint32_t(m_window->winId()), [this](const QMargins& frame) { swayFramed(frame); });
        } else if (m_framed) {
            m_askedAtMap = clientPos();
            m_parentWatch = std::make_unique<ParentWatch>(
                uint32_t(m_window->winId()), [this](const QMargins& frame) { parentPlaced(frame); });
        }
    }
    m_shownOnce = true;
    m_window->show();
}

void WidgetWindow::parentPlaced(const QMargins& frame)
{
    m_parentWatch.release()->deleteLater();
    if (!m_window || !m_window->isVisible())
        return;
    m_frameAtAsked = true;
    m_parentFrame = logical(frame);
    // The layer centres the window again for that frame; then the frame is asked for where
    // the layer wants it, which the window manager grants only a new window.
    m_events.frameChanged();
    if (m_window && m_placed && !m_remapped && clientPos() != m_askedAtMap)
        remap();
}

void WidgetWindow::swayFramed(const QMargins& frame)
{
    if (!m_window || !m_window->isVisible())
        return;
    m_swayFrame = logical(frame);
    // The layer centres the window again for that frame, and sway, which put it where it
    // wanted, is asked for the layer's place.
    m_events.frameChanged();
    placeBySway();
}

void WidgetWindow::placeBySway()
{
    if (!m_window || !m_placed)
        return;
    const double ratio = m_window->devicePixelRatioF();
    m_sway->move(
        m_screen.origin() + QPoint(detail::devicePixels(m_client.x, ratio), detail::devicePixels(m_client.y, ratio)));
}

void WidgetWindow::remap()
{
    m_remapped = true;
    const QRect wanted(clientPos(), QSize(m_client.width, m_client.height));
    m_window->hide();
    dropNativeWindow(m_window);
    m_window->setGeometry(wanted);
    m_window->show();
}

// What the window manager did before the map is known at the first paint; it grants a
// second request for the layer's place and size.
void WidgetWindow::firstPainted()
{
    if (!m_restatePending || !m_window || !m_window->isVisible())
        return;
    m_restatePending = false;
    const QRect wanted(m_placed ? clientPos() : m_window->geometry().topLeft(), QSize(m_client.width, m_client.height));
    if (m_window->geometry() != wanted)
        m_window->setGeometry(wanted);
}

// Some window managers move a window after it is mapped, to a place of their own (awesome's
// no-overlap placement), and grant a later move: a borderless window that the layer placed,
// which the user cannot move by a title bar, is put back once.
void WidgetWindow::moved()
{
    if (!m_returnPending || !m_window || !m_window->isVisible() || !m_placed)
        return;
    const QRect wanted(clientPos(), QSize(m_client.width, m_client.height));
    if (m_window->geometry().topLeft() == wanted.topLeft())
        return;
    m_returnPending = false;
    m_window->setGeometry(wanted);
}

void WidgetWindow::hide()
{
    if (!m_window)
        return;
    if (m_window->isVisible())
        m_window->hide();
    else
        withdraw(m_window);
}

void WidgetWindow::repaint()
{
    if (m_window)
        m_window->repaint();
}

QMargins WidgetWindow::shownFrame() const
{
    // Borderless windows have none to ask about: no round trip at each of their moves.
    if (!m_window || !m_framed)
        return {};
    if (m_frameAtAsked)
        return m_parentFrame;
    if (m_sway && m_sway->frameTold())
        return m_swayFrame;
    if (hasX11())
        return logical(frameExtents(m_window));
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
}

QMargins WidgetWindow::currentFrame() const
{
    const QMargins frame = shownFrame();
    return frame.isNull() ? m_expected : frame;
}

std::pair<int, int> WidgetWindow::frameSize() const
{
    const QMargins frame = currentFrame();
    return { frame.left() + frame.right(), frame.top() + frame.bottom() };
}

// Once the window is on the screen, the frame the window manager tells is the one there.
bool WidgetWindow::frameKnown() const
{
    return m_window && m_window->isVisible() && m_window->windowHandle() && m_window->windowHandle()->isExposed()
        && !shownFrame().isNull();
}

std::unique_ptr<detail::ControlPeer> WidgetWindow::createControl(const ControlTraits& traits, ControlEvents& events)
{
    return makeControl(m_window, traits, events);
}

void WidgetWindow::setTabOrder(const std::vector<detail::ControlPeer*>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(
            static_cast<WidgetControl*>(order[i - 1])->widget(), static_cast<WidgetControl*>(order[i])->widget());
}

}
