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
    : Left([this] { m_impl->ensureLoaded(); return m_impl->left; },
          [this](float v) {
              m_impl->ensureLoaded();
              m_impl->left = v;
              m_impl->placedByProgram = true;
              m_impl->place();
          })
    , Top([this] { m_impl->ensureLoaded(); return m_impl->top; },
          [this](float v) {
              m_impl->ensureLoaded();
              m_impl->top = v;
              m_impl->placedByProgram = true;
              m_impl->place();
          })
    , Width([this] { m_impl->ensureLoaded(); return m_impl->width + m_impl->frameTwips().first; },
          [this](float v) {
              m_impl->ensureLoaded();
              m_impl->width = v - m_impl->frameTwips().first;
              m_impl->place();
          })
    , Height([this] { m_impl->ensureLoaded(); return m_impl->height + m_impl->frameTwips().second; },
          [this](float v) {
              m_impl->ensureLoaded();
              m_impl->height = v - m_impl->frameTwips().second;
              m_impl->place();
          })
    , Caption([this] { m_impl->ensureLoaded(); return m_impl->caption; },
          [this](const String& v) { m_impl->setCaption(v); })
    , Visible([this] { m_impl->ensureLoaded(); return m_impl->visible; },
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
    m_impl->ensureLoaded();
    if (m_impl->peer && m_impl->visible)
        m_impl->peer->repaint();
}

namespace detail {

std::shared_ptr<Form>& sharedSlot(std::type_index type)
{
    return Runtime::get().sharedSlot(type);
}

// FormImpl ------------------------------------------------------------------------------

FormImpl::FormImpl(Form& form, FormDesign design)
    : form(form)
    , design(std::move(design))
    , left(this->design.ClientLeft)
    , top(this->design.ClientTop)
    , width(this->design.ClientWidth)
    , height(this->design.ClientHeight)
    , caption(this->design.Caption)
{
}

FormImpl::~FormImpl()
{
    destroyWindow();
}

void FormImpl::ensureLoaded()
{
    if (state != State::Unloaded)
        return;
    Runtime& runtime = Runtime::get();
    if (runtime.ended())
        Raise(ErrorCode::InvalidCall);
    state = State::Loading;
    runtime.registerLoaded(form);
    createWindow();
    for (Control* control : controls)
        Access::impl(*control).loaded();
    form.Form_Load();
    state = State::Loaded;
}

Rect FormImpl::clientPixels() const
{
    Runtime& runtime = Runtime::get();
    return { runtime.toPixelsX(left), runtime.toPixelsY(top), std::max(1, runtime.toPixelsX(width)),
        std::max(1, runtime.toPixelsY(height)) };
}

void FormImpl::createWindow()
{
    WindowTraits traits;
    // Every bordered style is the fixed dialog frame: no window of the program is sizable.
    if (design.BorderStyle == 0)
        traits.kind = design.ShowInTaskbar ? WindowKind::Frameless : WindowKind::Sprite;
    else
        traits.kind = WindowKind::Dialog;
    sprite = traits.kind == WindowKind::Sprite;
    traits.caption = caption;
    traits.controlBox = design.ControlBox;
    traits.picture = design.Picture;
    traits.icon = design.Icon;
    traits.client = clientPixels();
    traits.placed = !leftToWindowManager();
    for (Control* control : controls)
        if (Access::impl(*control).kind != Control::Kind::Timer)
            traits.hasControls = true;
    peer = Runtime::get().platform().createWindow(traits, *this);
    held = { traits.client, traits.placed, false };

    std::vector<ControlImpl*> order;
    for (Control* control : controls) {
        ControlImpl& impl = Access::impl(*control);
        impl.createPeer(*peer);
        if (impl.peer && impl.peer->takesFocus())
            order.push_back(&impl);
    }
    std::stable_sort(order.begin(), order.end(),
        [](ControlImpl* a, ControlImpl* b) { return a->design.TabIndex < b->design.TabIndex; });
    std::vector<ControlPeer*> peers;
    for (ControlImpl* impl : order)
        peers.push_back(impl->peer.get());
    peer->setTabOrder(peers);
}

void FormImpl::place()
{
    if (!peer)
        return;
    const bool placed = !leftToWindowManager();
    if (!sprite) {
        peer->setGeometry(clientPixels(), placed);
        return;
    }
    held.client = clientPixels();
    held.placed = held.placed || placed;
    hold();
}

bool FormImpl::leftToWindowManager() const
{
    return design.StartUpPosition == 3 && !placedByProgram;
}

void FormImpl::hold()
{
    Runtime::get().holdSprite(*this);
}

void FormImpl::setCaption(const String& value)
{
    ensureLoaded();
    caption = value;
    if (peer)
        peer->setCaption(value);
}

void FormImpl::show()
{
    ensureLoaded();
    const bool first = !shownOnce;
    if (first && design.StartUpPosition == 2)
        centre();
    shownOnce = true;
    visible = true;
    if (peer && sprite) {
        held.shown = true;
        hold();
    } else if (peer) {
        peer->show();
    }
    // The frame really there is known once the window manager has framed the window; if
    // it is not the one allowed for, centre again.
    if (first && design.StartUpPosition == 2 && design.BorderStyle != 0) {
        centrePending = true;
        frameChanged();
    }
}

void FormImpl::centre()
{
    Runtime& runtime = Runtime::get();
    centredFrame = frameTwips();
    auto [frameWidth, frameHeight] = centredFrame;
    left = float((double(runtime.screenWidth()) - (width + frameWidth)) / 2);
    top = float((double(runtime.screenHeight()) - (height + frameHeight)) / 2);
    place();
}

void FormImpl::frameChanged()
{
    if (!centrePending || !peer || !visible || !peer->frameKnown())
        return;
    centrePending = false;
    if (!placedByProgram && frameTwips() != centredFrame)
        centre();
}

void FormImpl::mapped()
{
    // Something outside showed a window the program hides: hide it again, raise nothing.
    if (peer && !visible && sprite) {
        held.shown = false;
        hold();
    } else if (peer && !visible) {
        peer->hide();
    }
}

std::pair<float, float> FormImpl::frameTwips() const
{
    if (!peer || design.BorderStyle == 0)
        return { 0.0f, 0.0f };
    auto [frameWidth, frameHeight] = peer->frameSize();
    Runtime& runtime = Runtime::get();
    return { float(frameWidth) * runtime.twipsPerPixelX(), float(frameHeight) * runtime.twipsPerPixelY() };
}

void FormImpl::hide()
{
    ensureLoaded();
    visible = false;
    if (peer && sprite) {
        held.shown = false;
        hold();
    } else if (peer) {
        peer->hide();
    }
}

void FormImpl::destroyWindow()
{
    if (Runtime* runtime = Runtime::current())
        runtime->releaseSprite(*this);
    for (Control* control : controls)
        Access::impl(*control).peer.reset();
    peer.reset();
}

bool FormImpl::receivesInput() const
{
    Runtime* runtime = Runtime::current();
    return runtime && runtime->takesInput() && state != State::Unloaded && visible && peer;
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
    runtime.dispatch([&] { form.Form_MouseMove(0, 0, twipsX, twipsY); });
}

void FormImpl::closeRequested()
{
    if (!receivesInput())
        return;
    Runtime& runtime = Runtime::get();
    runtime.dispatch([&] { runtime.unload(form); });
}

void FormImpl::cancelPressed()
{
    if (!receivesInput())
        return;
    for (Control* control : controls) {
        ControlImpl& impl = Access::impl(*control);
        if (impl.kind == Control::Kind::CommandButton && impl.design.Cancel && impl.enabled && impl.visible) {
            impl.clicked();
            return;
        }
    }
}

// ControlImpl ---------------------------------------------------------------------------

namespace {
uint64_t g_timerOrder = 0;
}

ControlImpl::ControlImpl(Control& control, Form& owner, Control::Kind kind, ControlDesign design)
    : control(control)
    , owner(Access::impl(owner))
    , kind(kind)
    , design(std::move(design))
{
    resetToDesign();
    slot.order = ++g_timerOrder;
}

ControlImpl::~ControlImpl()
{
    if (Runtime* runtime = Runtime::current())
        runtime->clock().forget(slot);
}

void ControlImpl::resetToDesign()
{
    caption = design.Caption;
    text = design.Text;
    enabled = design.Enabled;
    visible = true;
    interval = design.Interval;
}

String ControlImpl::shown() const
{
    switch (kind) {
    case Control::Kind::CommandButton:
        return plainCaption(caption);
    case Control::Kind::TextBox:
        return design.MultiLine ? shownLines(text) : text;
    case Control::Kind::Label:
    case Control::Kind::Timer:
        break;
    }
    return caption;
}

void ControlImpl::createPeer(WindowPeer& window)
{
    ControlTraits traits;
    switch (kind) {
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
    int x = runtime.toPixelsX(design.Left);
    int y = runtime.toPixelsY(design.Top);
    traits.rect = { x, y, runtime.toPixelsX(design.Left + design.Width) - x,
        runtime.toPixelsY(design.Top + design.Height) - y };
    traits.text = shown();
    traits.isDefault = design.Default;
    traits.multiLine = design.MultiLine;
    traits.verticalScrollBar = design.ScrollBars & 2;
    traits.locked = design.Locked;
    traits.fontName = design.FontName;
    traits.fontSize = design.FontSize;
    traits.enabled = enabled;
    traits.visible = visible;
    peer = window.createControl(traits, *this);
}

void ControlImpl::loaded()
{
    if (kind == Control::Kind::Timer)
        restartTimer();
}

void ControlImpl::unloaded()
{
    if (Runtime* runtime = Runtime::current())
        runtime->clock().stop(slot);
    peer.reset();
    resetToDesign();
}

void ControlImpl::restartTimer()
{
    Clock& clock = Runtime::get().clock();
    if (owner.state == FormImpl::State::Unloaded || !enabled || interval <= 0) {
        clock.stop(slot);
        return;
    }
    if (!slot.fire)
        slot.fire = [this] { raise(); };
    clock.start(slot, interval);
}

void ControlImpl::setText(const String& value)
{
    if (value == text)
        return;
    text = value;
    if (peer)
        peer->setText(shown());
    // Raised at once, inside the caller.
    if (handler && *handler)
        (*handler)();
}

void ControlImpl::setCaption(const String& value)
{
    caption = value;
    if (peer)
        peer->setText(shown());
}

void ControlImpl::setEnabled(bool value)
{
    enabled = value;
    if (kind == Control::Kind::Timer)
        restartTimer();
    else if (peer)
        peer->setEnabled(value);
}

void ControlImpl::setVisible(bool value)
{
    visible = value;
    if (peer)
        peer->setVisible(value);
}

void ControlImpl::setFocus()
{
    if (!owner.visible || !visible || !enabled || !peer)
        Raise(ErrorCode::InvalidCall);
    peer->setFocus();
}

void ControlImpl::raise()
{
    if (Runtime* runtime = Runtime::current())
        runtime->dispatch([this] {
            if (handler && *handler)
                (*handler)();
        });
}

void ControlImpl::clicked()
{
    if (owner.receivesInput() && enabled && visible)
        raise();
}

void ControlImpl::edited(const String& value)
{
    if (!owner.receivesInput()) {
        // The keys went to a window the program hides: the box keeps its text.
        if (peer)
            peer->setText(shown());
        return;
    }
    text = value;
    raise();
}

void ControlImpl::doubleClicked()
{
    if (owner.receivesInput() && visible)
        raise();
}

}

// Controls ------------------------------------------------------------------------------

Control::Control(Form& owner, Kind kind, ControlDesign design, std::function<void()>* handler)
    : m_impl(std::make_unique<ControlImpl>(*this, owner, kind, std::move(design)))
{
    m_impl->handler = handler;
    Access::impl(owner).controls.push_back(this);
}

// Controls are members of the window class, so they go before the window's own parts:
// the window must not reach them afterwards.
Control::~Control()
{
    std::erase(m_impl->owner.controls, this);
}

detail::ControlImpl& Control::reach()
{
    m_impl->owner.ensureLoaded();
    return *m_impl;
}

CommandButton::CommandButton(Form& owner, ControlDesign design)
    : Control(owner, Kind::CommandButton, std::move(design), &on_click)
    , Caption([this] { return reach().caption; }, [this](const String& v) { reach().setCaption(v); })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
}

void CommandButton::SetFocus()
{
    reach().setFocus();
}

TextBox::TextBox(Form& owner, ControlDesign design)
    : Control(owner, Kind::TextBox, std::move(design), &on_change)
    , Text([this] { return reach().text; }, [this](const String& v) { reach().setText(v); })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
}

void TextBox::SetFocus()
{
    reach().setFocus();
}

Label::Label(Form& owner, ControlDesign design)
    : Control(owner, Kind::Label, std::move(design), &on_dblclick)
    , Caption([this] { return reach().caption; }, [this](const String& v) { reach().setCaption(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
}

Timer::Timer(Form& owner, ControlDesign design)
    : Control(owner, Kind::Timer, std::move(design), &on_timer)
    , Interval([this] { return reach().interval; },
          [this](int32_t v) {
              ControlImpl& impl = reach();
              impl.interval = v;
              impl.restartTimer();
          })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
{
}

}
