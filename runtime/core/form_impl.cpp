// A window's rules: loading, placing, showing and centring it, and the user's input to it.

#include "runtime/core/form_impl.h"

#include <algorithm>

namespace rt::detail {

// Keeps a window's state in twips, apart from the peer that draws it, so the state outlives the
// peer and can be set while there is none. Changes from the program load the window first, then
// update the fields, then the peer. Sprites differ: their changes gather in m_held and reach the
// peer through applyHeld, when the run time calls it. Events from the peer pass receivesInput
// before any program code runs, and go through the run time's dispatch or a control's clicked().
FormImpl::FormImpl(Form& form, FormDesign design)
    : m_form(form)
    , m_design(std::move(design))
    , m_left(m_design.ClientLeft)
    , m_top(m_design.ClientTop)
    , m_width(m_design.ClientWidth)
    , m_height(m_design.ClientHeight)
    , m_caption(m_design.Caption)
{
}

FormImpl::~FormImpl()
{
    destroyWindow();
}

void FormImpl::ensureLoaded()
{
    // Loading counts as loaded here, so a property used inside Form_Load returns at once instead
    // of loading again.
    if (m_state != State::Unloaded)
        return;
    Runtime& runtime = Runtime::get();
    if (runtime.ended())
        Raise(ErrorCode::InvalidCall);
    // Set before anything that can call back into this method.
    m_state = State::Loading;
    runtime.registerLoaded(*this);
    createWindow();
    for (Control* control : m_controls)
        Access::impl(*control).loaded();
    // The peers exist by now, so Form_Load can already move, caption or show the window.
    m_form.Form_Load();
    m_state = State::Loaded;
}

// Position, size and caption stay as last set; only the showing and placing flags go back. The
// next use therefore builds a new window, runs Form_Load again and treats the next show as the
// first.
void FormImpl::unload()
{
    for (Control* control : m_controls)
        Access::impl(*control).unloaded();
    destroyWindow();
    m_state = State::Unloaded;
    m_visible = false;
    m_shownOnce = false;
    m_placedByProgram = false;
}

void FormImpl::programEnded()
{
    // The state is left as it is, so a later ensureLoaded does not build the window again; the
    // other methods must cope with a null peer.
    for (Control* control : m_controls)
        Access::impl(*control).stopTimer();
    destroyWindow();
}

void FormImpl::addControl(Control& control)
{
    // Bare pointers, not owned: a control has to be removed before it is destroyed, as
    // destroyWindow walks this list even from the destructor.
    m_controls.push_back(&control);
}

void FormImpl::removeControl(Control& control)
{
    std::erase(m_controls, &control);
}

float FormImpl::outerWidth() const
{
    return m_width + frameTwips().first;
}

float FormImpl::outerHeight() const
{
    return m_height + frameTwips().second;
}

void FormImpl::setLeft(float value)
{
    ensureLoaded();
    m_left = value;
    m_placedByProgram = true;
    place();
}

void FormImpl::setTop(float value)
{
    ensureLoaded();
    m_top = value;
    m_placedByProgram = true;
    place();
}

void FormImpl::setOuterWidth(float value)
{
    ensureLoaded();
    // Needs the window loaded, since the frame counts as zero without a peer. With a frame 90
    // twips wide, a Width of 3000 leaves a client area of 2910.
    m_width = value - frameTwips().first;
    place();
}

void FormImpl::setOuterHeight(float value)
{
    ensureLoaded();
    m_height = value - frameTwips().second;
    place();
}

void FormImpl::refresh()
{
    ensureLoaded();
    if (m_peer && m_visible)
        m_peer->repaint();
}

Rect FormImpl::clientPixels() const
{
    // A size that rounds to nothing still gives one pixel, so the peer is never asked for an empty
    // window.
    Runtime& runtime = Runtime::get();
    return { runtime.toPixelsX(m_left), runtime.toPixelsY(m_top), std::max(1, runtime.toPixelsX(m_width)),
        std::max(1, runtime.toPixelsY(m_height)) };
}

void FormImpl::createWindow()
{
    WindowTraits traits;
    // Every bordered style is the fixed dialog frame: no window of the program is sizable.
    if (m_design.BorderStyle == 0)
        traits.kind = m_design.ShowInTaskbar ? WindowKind::Frameless : WindowKind::Sprite;
    else
        traits.kind = WindowKind::Dialog;
    m_sprite = traits.kind == WindowKind::Sprite;
    traits.caption = m_caption;
    traits.controlBox = m_design.ControlBox;
    traits.picture = m_design.Picture;
    traits.icon = m_design.Icon;
    traits.client = clientPixels();
    traits.placed = !leftToWindowManager();
    for (Control* control : m_controls)
        if (Access::impl(*control).kind() != Control::Kind::Timer)
            traits.hasControls = true;
    m_peer = Runtime::get().platform().createWindow(traits, *this);
    // Starts from what the peer was just created with, not yet shown, so the first apply changes
    // only what the program changed.
    m_held = { traits.client, traits.placed, false };

    std::vector<ControlImpl*> order;
    for (Control* control : m_controls) {
        ControlImpl& impl = Access::impl(*control);
        impl.createPeer(*m_peer);
        if (impl.peer() && impl.peer()->takesFocus())
            order.push_back(&impl);
    }
    // Stable, so controls with the same TabIndex keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
        [](ControlImpl* a, ControlImpl* b) { return a->design().TabIndex < b->design().TabIndex; });
    std::vector<ControlPeer*> peers;
    for (ControlImpl* impl : order)
        peers.push_back(impl->peer());
    m_peer->setTabOrder(peers);
}

void FormImpl::place()
{
    if (!m_peer)
        return;
    const bool placed = !leftToWindowManager();
    if (!m_sprite) {
        m_peer->setGeometry(clientPixels(), placed);
        return;
    }
    // Its pixels are worked out once, when the state goes: a jump sets Left, then Top.
    m_held.placed = m_held.placed || placed;
    hold();
}

bool FormImpl::leftToWindowManager() const
{
    return m_design.StartUpPosition == 3 && !m_placedByProgram;
}

void FormImpl::hold()
{
    Runtime::get().holdSprite(*this);
}

void FormImpl::applyHeld()
{
    if (!m_peer)
        return;
    // Worked out here and not in place(), so Left and Top set one after the other reach the peer
    // as one move.
    m_held.client = clientPixels();
    m_peer->apply(m_held);
}

void FormImpl::setCaption(const String& value)
{
    ensureLoaded();
    m_caption = value;
    if (m_peer)
        m_peer->setCaption(value);
}

void FormImpl::show()
{
    ensureLoaded();
    // Only the first show since loading centres; hiding and showing again leaves the window where
    // it is.
    const bool first = !m_shownOnce;
    if (first && m_design.StartUpPosition == 2)
        centre();
    m_shownOnce = true;
    m_visible = true;
    if (m_peer && m_sprite) {
        m_held.shown = true;
        hold();
    } else if (m_peer) {
        m_peer->show();
    }
    // The frame really there is known once the window manager has framed the window; if
    // it is not the one allowed for, centre again.
    if (first && m_design.StartUpPosition == 2 && m_design.BorderStyle != 0) {
        // The direct call covers a frame that is known already; otherwise the flag stays up until
        // the peer reports the frame.
        m_centrePending = true;
        frameChanged();
    }
}

void FormImpl::centre()
{
    Runtime& runtime = Runtime::get();
    m_centredFrame = frameTwips();
    auto [frameWidth, frameHeight] = m_centredFrame;
    // On a screen 15360 twips wide, a client area of 4500 with a frame of 90 gives (15360 - 4590)
    // / 2 = 5385.
    m_left = float((double(runtime.screenWidth()) - (m_width + frameWidth)) / 2);
    m_top = float((double(runtime.screenHeight()) - (m_height + frameHeight)) / 2);
    place();
}

void FormImpl::frameChanged()
{
    if (!m_centrePending || !m_peer || !m_visible || !m_peer->frameKnown())
        return;
    m_centrePending = false;
    // A window the program has moved in the meantime stays put, and an unchanged frame needs no
    // second move.
    if (!m_placedByProgram && frameTwips() != m_centredFrame)
        centre();
}

void FormImpl::mapped()
{
    // Something outside showed a window the program hides: hide it again, raise nothing.
    if (m_peer && !m_visible && m_sprite) {
        m_held.shown = false;
        hold();
    } else if (m_peer && !m_visible) {
        m_peer->hide();
    }
}

std::pair<float, float> FormImpl::frameTwips() const
{
    // A borderless window has no frame, and without a peer none can be measured; both count as
    // zero.
    if (!m_peer || m_design.BorderStyle == 0)
        return { 0.0f, 0.0f };
    auto [frameWidth, frameHeight] = m_peer->frameSize();
    Runtime& runtime = Runtime::get();
    return { float(frameWidth) * runtime.twipsPerPixelX(), float(frameHeight) * runtime.twipsPerPixelY() };
}

void FormImpl::hide()
{
    ensureLoaded();
    m_visible = false;
    if (m_peer && m_sprite) {
        m_held.shown = false;
        hold();
    } else if (m_peer) {
        m_peer->hide();
    }
}

void FormImpl::destroyWindow()
{
    // The run time may already be gone when a form is destroyed, hence current() and not get().
    // The sprite is released before its peer goes.
    if (Runtime* runtime = Runtime::current())
        runtime->releaseSprite(*this);
    // The controls' peers go before the window peer they were created in.
    for (Control* control : m_controls)
        Access::impl(*control).destroyPeer();
    m_peer.reset();
}

bool FormImpl::receivesInput() const
{
    Runtime* runtime = Runtime::current();
    return runtime && runtime->takesInput() && m_state != State::Unloaded && m_visible && m_peer;
}

void FormImpl::activated()
{
    if (receivesInput())
        Runtime::get().windowActivated(*this);
}

void FormImpl::mouseMoved(double x, double y, bool entering)
{
    // After an enter at (10, 20), a move to (10, 20) is dropped; a second such move is passed on,
    // because the first cleared m_entered. The place is recorded even when input is refused, so
    // the pairing holds.
    const bool echo = !entering && m_entered && m_enteredX == x && m_enteredY == y;
    m_entered = entering;
    m_enteredX = x;
    m_enteredY = y;
    if (echo || !receivesInput())
        return;
    Runtime& runtime = Runtime::get();
    float twipsX = float(x * runtime.twipsPerPixelX());
    float twipsY = float(y * runtime.twipsPerPixelY());
    runtime.dispatch([&] { m_form.Form_MouseMove(0, 0, twipsX, twipsY); });
}

void FormImpl::closeRequested()
{
    if (!receivesInput())
        return;
    Runtime& runtime = Runtime::get();
    runtime.dispatch([&] { runtime.unload(m_form); });
}

void FormImpl::cancelPressed()
{
    if (!receivesInput())
        return;
    for (Control* control : m_controls) {
        ControlImpl& impl = Access::impl(*control);
        // The first match in the order of adding wins, and a disabled or hidden button is passed
        // over for the next one.
        if (impl.kind() == Control::Kind::CommandButton && impl.design().Cancel && impl.enabled() && impl.visible()) {
            impl.clicked();
            return;
        }
    }
}

}
