#include "runtime/forms.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/core/text.h"

#include <algorithm>

namespace rt {

using detail::Access;
using detail::ControlImpl;
using detail::FormImpl;
using detail::Runtime;

// Form ----------------------------------------------------------------------------------

Form::Form(FormDesign design)
    : Left([this] { m_impl->ensureLoaded(); return m_impl->left(); }, [this](float v) { m_impl->setLeft(v); })
    , Top([this] { m_impl->ensureLoaded(); return m_impl->top(); }, [this](float v) { m_impl->setTop(v); })
    , Width([this] { m_impl->ensureLoaded(); return m_impl->outerWidth(); },
          [this](float v) { m_impl->setOuterWidth(v); })
    , Height([this] { m_impl->ensureLoaded(); return m_impl->outerHeight(); },
          [this](float v) { m_impl->setOuterHeight(v); })
    , Caption([this] { m_impl->ensureLoaded(); return m_impl->caption(); },
          [this](const String& v) { m_impl->setCaption(v); })
    , Visible([this] { m_impl->ensureLoaded(); return m_impl->visible(); },
          [this](bool v) { v ? m_impl->show() : m_impl->hide(); })
    , m_impl(std::make_unique<FormImpl>(*this, std::move(design)))
{
}

Form::~Form() = default;

void Form::Show()
{
    m_impl->show();
}

void Form::Hide()
{
    m_impl->hide();
}

void Form::Refresh()
{
    m_impl->refresh();
}

namespace detail {

std::shared_ptr<Form>& sharedSlot(std::type_index type)
{
    return Runtime::get().sharedSlot(type);
}

// FormImpl ------------------------------------------------------------------------------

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
    if (m_state != State::Unloaded)
        return;
    Runtime& runtime = Runtime::get();
    if (runtime.ended())
        Raise(ErrorCode::InvalidCall);
    m_state = State::Loading;
    runtime.registerLoaded(*this);
    createWindow();
    for (Control* control : m_controls)
        Access::impl(*control).loaded();
    m_form.Form_Load();
    m_state = State::Loaded;
}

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
    for (Control* control : m_controls)
        Access::impl(*control).stopTimer();
    destroyWindow();
}

void FormImpl::addControl(Control& control)
{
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
    m_held = { traits.client, traits.placed, false };

    std::vector<ControlImpl*> order;
    for (Control* control : m_controls) {
        ControlImpl& impl = Access::impl(*control);
        impl.createPeer(*m_peer);
        if (impl.peer() && impl.peer()->takesFocus())
            order.push_back(&impl);
    }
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
    m_held.client = clientPixels();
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
    if (m_peer)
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
        m_centrePending = true;
        frameChanged();
    }
}

void FormImpl::centre()
{
    Runtime& runtime = Runtime::get();
    m_centredFrame = frameTwips();
    auto [frameWidth, frameHeight] = m_centredFrame;
    m_left = float((double(runtime.screenWidth()) - (m_width + frameWidth)) / 2);
    m_top = float((double(runtime.screenHeight()) - (m_height + frameHeight)) / 2);
    place();
}

void FormImpl::frameChanged()
{
    if (!m_centrePending || !m_peer || !m_visible || !m_peer->frameKnown())
        return;
    m_centrePending = false;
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
    if (Runtime* runtime = Runtime::current())
        runtime->releaseSprite(*this);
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
        if (impl.kind() == Control::Kind::CommandButton && impl.design().Cancel && impl.enabled() && impl.visible()) {
            impl.clicked();
            return;
        }
    }
}

// ControlImpl ---------------------------------------------------------------------------

namespace {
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
    if (Runtime* runtime = Runtime::current())
        runtime->clock().forget(m_slot);
}

void ControlImpl::loadWindow()
{
    m_owner.ensureLoaded();
}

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
        return;
    }
    Runtime& runtime = Runtime::get();
    int x = runtime.toPixelsX(m_design.Left);
    int y = runtime.toPixelsY(m_design.Top);
    traits.rect = { x, y, runtime.toPixelsX(m_design.Left + m_design.Width) - x,
        runtime.toPixelsY(m_design.Top + m_design.Height) - y };
    traits.text = shown();
    traits.isDefault = m_design.Default;
    traits.multiLine = m_design.MultiLine;
    traits.verticalScrollBar = m_design.ScrollBars & 2;
    traits.locked = m_design.Locked;
    traits.fontName = m_design.FontName;
    traits.fontSize = m_design.FontSize;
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

void ControlImpl::restartTimer()
{
    Clock& clock = Runtime::get().clock();
    if (!m_owner.isLoaded() || !m_enabled || m_interval <= 0) {
        clock.stop(m_slot);
        return;
    }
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
    if (value == m_text)
        return;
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
    if (!m_owner.visible() || !m_visible || !m_enabled || !m_peer)
        Raise(ErrorCode::InvalidCall);
    m_peer->setFocus();
}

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
    m_text = value;
    raise();
}

void ControlImpl::doubleClicked()
{
    if (m_owner.receivesInput() && m_visible)
        raise();
}

}

// Controls ------------------------------------------------------------------------------

Control::Control(Form& owner, Kind kind, ControlDesign design, std::function<void()>* handler)
    : m_impl(std::make_unique<ControlImpl>(*this, Access::impl(owner), kind, std::move(design), handler))
{
}

Control::~Control() = default;

detail::ControlImpl& Control::reach()
{
    m_impl->loadWindow();
    return *m_impl;
}

CommandButton::CommandButton(Form& owner, ControlDesign design)
    : Control(owner, Kind::CommandButton, std::move(design), &on_click)
    , Caption([this] { return reach().caption(); }, [this](const String& v) { reach().setCaption(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

void CommandButton::SetFocus()
{
    reach().setFocus();
}

TextBox::TextBox(Form& owner, ControlDesign design)
    : Control(owner, Kind::TextBox, std::move(design), &on_change)
    , Text([this] { return reach().text(); }, [this](const String& v) { reach().setText(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

void TextBox::SetFocus()
{
    reach().setFocus();
}

Label::Label(Form& owner, ControlDesign design)
    : Control(owner, Kind::Label, std::move(design), &on_dblclick)
    , Caption([this] { return reach().caption(); }, [this](const String& v) { reach().setCaption(v); })
    , Visible([this] { return reach().visible(); }, [this](bool v) { reach().setVisible(v); })
{
}

Timer::Timer(Form& owner, ControlDesign design)
    : Control(owner, Kind::Timer, std::move(design), &on_timer)
    , Interval([this] { return reach().interval(); },
          [this](int32_t v) { reach().setInterval(v); })
    , Enabled([this] { return reach().enabled(); }, [this](bool v) { reach().setEnabled(v); })
{
}

}
