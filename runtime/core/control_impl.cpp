// A control's rules: its state, its timer and the user's input to it.

#include "runtime/core/control_impl.h"

#include "runtime/core/runtime.h"
#include "runtime/core/text.h"

namespace rt::detail {

namespace {
// One counter for the slots of all controls, so two ticks due together run in the order their
// controls were constructed.
uint64_t g_timerOrder = 0;
}

ControlImpl::ControlImpl(
    Control& control, ControlOwner& owner, Control::Kind kind, ControlDesign design, std::function<void()>* handler)
    : m_control(control)
    , m_owner(owner)
    , m_kind(kind)
    , m_design(std::move(design))
    , m_handler(handler)
{
    resetToDesign();
    m_slot.order = ++g_timerOrder;
    m_owner.addControl(m_control);
}

// Controls are members of the window class, so they go before the window's own parts:
// the window must not reach them afterwards.
ControlImpl::~ControlImpl()
{
    m_owner.removeControl(m_control);
    // The slot is a member of this object, so the clock must drop its pointer now. With no runtime
    // left there is no clock to tell.
    if (Runtime* runtime = Runtime::current())
        runtime->clock().forget(m_slot);
}

void ControlImpl::loadWindow()
{
    m_owner.ensureLoaded();
}

// Writes the fields directly, not through the setters, so going back to the design raises no
// change event and starts no timer.
void ControlImpl::resetToDesign()
{
    m_caption = m_design.Caption;
    m_text = m_design.Text;
    m_enabled = m_design.Enabled;
    m_visible = true;
    m_interval = m_design.Interval;
}

String ControlImpl::shown() const
{
    switch (m_kind) {
    case Control::Kind::CommandButton:
        return plainCaption(m_caption);
    case Control::Kind::TextBox:
        return m_design.MultiLine ? shownLines(m_text) : m_text;
    case Control::Kind::Label:
    case Control::Kind::Timer:
        break;
    }
    return m_caption;
}

void ControlImpl::createPeer(WindowPeer& window)
{
    ControlTraits traits;
    switch (m_kind) {
    case Control::Kind::CommandButton:
        traits.kind = ControlKind::CommandButton;
        break;
    case Control::Kind::TextBox:
        traits.kind = ControlKind::TextBox;
        break;
    case Control::Kind::Label:
        traits.kind = ControlKind::Label;
        break;
    case Control::Kind::Timer:
        // A timer has nothing on screen, so its m_peer stays null and the setters must test for
        // that.
        return;
    }
    Runtime& runtime = Runtime::get();
    int x = runtime.toPixelsX(m_design.Left);
    int y = runtime.toPixelsY(m_design.Top);
    // The far edge is converted and the near one subtracted, instead of converting the width
    // alone: a control that begins where another ends then gets the same pixel for that edge, with
    // no gap or overlap from rounding.
    traits.rect = { x, y, runtime.toPixelsX(m_design.Left + m_design.Width) - x,
        runtime.toPixelsY(m_design.Top + m_design.Height) - y };
    traits.text = shown();
    traits.isDefault = m_design.Default;
    traits.multiLine = m_design.MultiLine;
    // Tests one bit: ScrollBars 2 or 3 gives a vertical bar, 0 or 1 does not.
    traits.verticalScrollBar = m_design.ScrollBars & 2;
    traits.locked = m_design.Locked;
    traits.fontName = m_design.FontName;
    traits.fontSize = m_design.FontSize;
    // The current state, not the design's: the program may have changed it before the peer
    // existed.
    traits.enabled = m_enabled;
    traits.visible = m_visible;
    m_peer = window.createControl(traits, *this);
}

void ControlImpl::loaded()
{
    if (m_kind == Control::Kind::Timer)
        restartTimer();
}

void ControlImpl::destroyPeer()
{
    m_peer.reset();
}

void ControlImpl::unloaded()
{
    stopTimer();
    m_peer.reset();
    resetToDesign();
}

void ControlImpl::stopTimer()
{
    if (Runtime* runtime = Runtime::current())
        runtime->clock().stop(m_slot);
}

// The one place that decides whether the timer runs; loading and changes of interval or enabled
// state all come here. Starting again counts a full interval from now, even when the value set is
// the one already in force.
void ControlImpl::restartTimer()
{
    Clock& clock = Runtime::get().clock();
    // An interval of zero or less means no ticks. A manual clock relies on this: a slot whose due
    // time never moved on would keep advance() looping.
    if (!m_owner.isLoaded() || !m_enabled || m_interval <= 0) {
        clock.stop(m_slot);
        return;
    }
    // Set once and kept. Capturing this is sound because the destructor makes the clock forget the
    // slot.
    if (!m_slot.fire)
        m_slot.fire = [this] { raise(); };
    clock.start(m_slot, m_interval);
}

void ControlImpl::setInterval(int32_t value)
{
    m_interval = value;
    restartTimer();
}

void ControlImpl::setText(const String& value)
{
    // The same text raises no change event, which also ends the recursion when a handler sets the
    // text it has just set.
    if (value == m_text)
        return;
    // Stored before the handler runs, so the handler reads the new text.
    m_text = value;
    if (m_peer)
        m_peer->setText(shown());
    // Raised at once, inside the caller.
    if (m_handler && *m_handler)
        (*m_handler)();
}

void ControlImpl::setCaption(const String& value)
{
    m_caption = value;
    if (m_peer)
        m_peer->setText(shown());
}

void ControlImpl::setEnabled(bool value)
{
    m_enabled = value;
    if (m_kind == Control::Kind::Timer)
        restartTimer();
    else if (m_peer)
        m_peer->setEnabled(value);
}

void ControlImpl::setVisible(bool value)
{
    m_visible = value;
    if (m_peer)
        m_peer->setVisible(value);
}

void ControlImpl::setFocus()
{
    // Focus needs a window and control that are both visible, an enabled control and an existing
    // peer; a timer therefore always fails here.
    if (!m_owner.visible() || !m_visible || !m_enabled || !m_peer)
        Raise(ErrorCode::InvalidCall);
    m_peer->setFocus();
}

// Ticks and user input reach the handler through the runtime's dispatch, unlike setText(), which
// calls it directly.
void ControlImpl::raise()
{
    if (Runtime* runtime = Runtime::current())
        runtime->dispatch([this] {
            if (m_handler && *m_handler)
                (*m_handler)();
        });
}

void ControlImpl::clicked()
{
    if (m_owner.receivesInput() && m_enabled && m_visible)
        raise();
}

void ControlImpl::edited(const String& value)
{
    if (!m_owner.receivesInput()) {
        // The keys went to a window the program hides: the box keeps its text.
        if (m_peer)
            m_peer->setText(shown());
        return;
    }
    // The peer already shows this text, so only the stored copy is updated before the change
    // event.
    m_text = value;
    raise();
}

void ControlImpl::doubleClicked()
{
    if (m_owner.receivesInput() && m_visible)
        raise();
}

}
