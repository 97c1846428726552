/*
 * Implements windows and their controls on Qt widgets, or on a native sprite for a frameless
 * window that has no task-bar entry and no controls but timers. The impl objects hold the state
 * the program reads and writes, and a widget, while there is one, is kept in step with it. Nearly
 * every access first goes through ensureLoaded, which creates the window, starts the timers and
 * runs Form_Load. User events come back through Runtime::dispatch, while a text change made by the
 * program calls its handler directly. Unloading a control drops its widget and puts the design
 * values back.
 */
#include "forms.h"

#include "impl.h"
#include "native.h"
#include "widgets.h"

#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

using detail::ControlImpl;
using detail::FormImpl;
using detail::Access;
using detail::Runtime;

namespace {

QString toQt(const String& text)
{
    // The length is passed along, so a zero character inside the text does not cut it short.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

String fromQt(const QString& text)
{
    return String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// The message area breaks lines at CR LF only; a lone CR or LF (typed into a name, say)
// shows as its control picture, so it cannot fake a line of the message. What the program
// set reads back whole.
QString forDisplay(const String& text)
{
    QString shown;
    shown.reserve(qsizetype(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        // Qt's text box wants a single LF for a line break, so the pair becomes one character;
        // createWidget turns it back into CR LF when the user edits.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            shown += QLatin1Char('\n');
            ++i;
        } else if (text[i] == u'\r') {
            shown += QChar(0x240D);
        } else if (text[i] == u'\n') {
            shown += QChar(0x240A);
        } else {
            shown += QChar(text[i]);
        }
    }
    return shown;
}

// Button captions are plain text: an ampersand is shown, not taken as a shortcut.
QString plainCaption(const String& text)
{
    QString caption = toQt(text);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

// Source of the creation numbers given to the timer slots; it only grows.
uint64_t g_timerOrder = 0;

}

// Form ----------------------------------------------------------------------------------

Form::Form(FormDesign design)
    : Left([this] { m_impl->ensureLoaded(); return m_impl->left; },
          [this](float v) { m_impl->ensureLoaded(); m_impl->left = v; m_impl->placedByProgram = true; m_impl->place(); })
    , Top([this] { m_impl->ensureLoaded(); return m_impl->top; },
          [this](float v) { m_impl->ensureLoaded(); m_impl->top = v; m_impl->placedByProgram = true; m_impl->place(); })
    , Width([this] { m_impl->ensureLoaded(); return m_impl->width + m_impl->frameTwips().first; },
          [this](float v) {
              m_impl->ensureLoaded();
              // The width field holds the client area, while the property includes the frame. With
              // a frame of 120 twips, setting 4800 stores 4680, and the getter adds the 120 again.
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
          [this](const String& v) {
              m_impl->ensureLoaded();
              m_impl->caption = v;
              if (m_impl->window)
                  m_impl->window->setWindowTitle(toQt(v));
          })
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
    // repaint draws at once instead of waiting for the event loop, so progress shows even while a
    // handler is still running. A sprite has no Qt window and is left alone.
    if (m_impl->window && m_impl->visible)
        m_impl->window->repaint();
}

namespace detail {

// The order of Control::Kind.
enum Kind { CommandButtonKind, TextBoxKind, LabelKind, TimerKind };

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
    // After the end of the program no window may come to life again, so touching an unloaded one
    // is an error.
    if (runtime.ended())
        Raise(ErrorCode::InvalidCall);
    // Set before anything else: Form_Load and the handlers it triggers use properties that call
    // ensureLoaded again, and these must return at once instead of loading a second time. Timers
    // also refuse to start while the state is Unloaded.
    state = State::Loading;
    runtime.registerLoaded(form);
    createWindow();
    // Comes after createWindow and before Form_Load, so the timers already run by their design
    // values when the program's own load code changes them.
    for (Control* control : controls)
        Access::impl(*control).loaded();
    form.Form_Load();
    state = State::Loaded;
}

int FormImpl::toPixelsX(double twips) const
{
    // Rounds to the nearest pixel, halves to even in the default rounding mode: at 15 twips a
    // pixel, 100 twips give 7 and 37.5 give 2. The clamp keeps huge values within what the
    // conversion to int can hold.
    double pixels = std::nearbyint(twips / Runtime::get().twipsPerPixelX());
    return int(std::clamp(pixels, -30000.0, 30000.0));
}

int FormImpl::toPixelsY(double twips) const
{
    double pixels = std::nearbyint(twips / Runtime::get().twipsPerPixelY());
    return int(std::clamp(pixels, -30000.0, 30000.0));
}

bool FormImpl::wantsNative() const
{
    // A frame or a task-bar entry needs a real Qt window, and so does any control that has to be
    // drawn.
    if (design.BorderStyle != 0 || design.ShowInTaskbar)
        return false;
    for (Control* control : controls)
        if (Access::impl(*control).kind != TimerKind) // nothing to draw but the picture
            return false;
    return Runtime::get().native() != nullptr;
}

void FormImpl::createWindow()
{
    if (wantsNative()) {
        NativeSprites& sprites = *Runtime::get().native();
        // A size of zero or less still gives one pixel. The size is remembered so that place() can
        // tell whether a resize is needed.
        nativeSize = QSize(std::max(1, toPixelsX(width)), std::max(1, toPixelsY(height)));
        native = sprites.createWindow(*this, nativeSize.width(), nativeSize.height(), design.Picture, caption);
        // place() compares with this point and sends a move only when the form belongs elsewhere.
        nativePos = QPoint(0, 0);
        place();
        return;
    }
    QWidget* created = nullptr;
    const bool frameless = design.BorderStyle == 0;
    if (design.BorderStyle == 3) {
        auto* dialog = new DialogWindow(this);
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // CustomizeWindowHint switches off the default title-bar buttons, so the system menu and
        // close button appear only when ControlBox asks for them.
        if (design.ControlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        dialog->setWindowFlags(flags);
        dialog->setSizeGripEnabled(false);
        created = dialog;
    } else {
        auto* plain = new PlainWindow(this);
        if (frameless && !design.ShowInTaskbar) {
            // Unmanaged: no task-bar entry, never focused, placed exactly, off-screen too.
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                | Qt::WindowDoesNotAcceptFocus);
            plain->setAttribute(Qt::WA_ShowWithoutActivating);
        } else if (frameless) {
            // Frameless but listed in the task bar: the window manager still handles it, so it can
            // take the focus like other windows.
            plain->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        } else {
            plain->setWindowFlags(Qt::Window);
        }
        created = plain;
    }
    window = created;
    created->setWindowTitle(toQt(caption));
    if (design.Icon)
        created->setWindowIcon(QIcon(QString::fromUtf8(design.Icon)));
    if (design.Picture) {
        const QPixmap& shown = picture(design.Picture);
        if (auto* plain = dynamic_cast<PlainWindow*>(created))
            plain->setPicture(shown);
        // Both attributes keep Qt from filling the background before the window paints, which
        // would flicker behind the picture.
        created->setAttribute(Qt::WA_OpaquePaintEvent);
        created->setAttribute(Qt::WA_NoSystemBackground);
    }
    // Without tracking, Qt reports mouse moves only while a button is held down.
    created->setMouseTracking(true);

    for (Control* control : controls)
        Access::impl(*control).createWidget(created);
    std::vector<ControlImpl*> order;
    for (Control* control : controls) {
        ControlImpl& impl = Access::impl(*control);
        // Timers have no widget, and widgets that refuse the focus do not belong in the tab chain.
        if (impl.widget && impl.widget->focusPolicy() != Qt::NoFocus)
            order.push_back(&impl);
    }
    // The sort is stable, so controls with the same TabIndex keep their creation order. Indexes 2,
    // 0, 1 give the chain second, third, first control.
    std::stable_sort(order.begin(), order.end(),
        [](ControlImpl* a, ControlImpl* b) { return a->design.TabIndex < b->design.TabIndex; });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget, order[i]->widget);
    place();
}

void FormImpl::place()
{
    if (native) {
        NativeSprites& sprites = *Runtime::get().native();
        QSize size(std::max(1, toPixelsX(width)), std::max(1, toPixelsY(height)));
        if (size != nativeSize) {
            nativeSize = size;
            sprites.resize(native, size.width(), size.height());
        }
        // The position is compared in pixels, so a change in twips too small to shift a pixel
        // sends nothing to the sprite.
        QPoint at(toPixelsX(left), toPixelsY(top));
        if (at != nativePos) {
            nativePos = at;
            sprites.move(native, at.x(), at.y());
        }
        return;
    }
    if (!window)
        return;
    QSize size(std::max(1, toPixelsX(width)), std::max(1, toPixelsY(height)));
    // A dialog gets a fixed size so that the user cannot resize it; the program still can, through
    // this same line.
    if (design.BorderStyle == 3)
        window->setFixedSize(size);
    else if (window->size() != size)
        window->resize(size);
    // Until the program places it, a window with the system's default placement is left
    // to the window manager; from then on it stands where the program puts it.
    if (design.StartUpPosition == 3 && !placedByProgram)
        return;
    QPoint at(toPixelsX(left), toPixelsY(top));
    // A window not yet placed may report (0, 0). Testing WA_Moved as well makes a form that
    // belongs at (0, 0) get its explicit move instead of being left to the window manager.
    if (window->pos() != at || !window->testAttribute(Qt::WA_Moved))
        window->move(at);
}

void FormImpl::show()
{
    ensureLoaded();
    const bool first = !shownOnce;
    // Centred on the first show only, so a form that is hidden and shown again stays where it was.
    if (first && design.StartUpPosition == 2)
        centre();
    shownOnce = true;
    visible = true;
    if (native && !nativeMapped) {
        nativeMapped = true;
        Runtime::get().native()->map(native);
    }
    if (window && !window->isVisible())
        window->show();
    // The frame may be known only once the window manager has framed the window.
    if (first && design.StartUpPosition == 2 && design.BorderStyle != 0) {
        // A frame width of zero is taken as not framed yet. The form then stands centred by its
        // client size until frameChanged corrects it.
        if (frameTwips().first == 0)
            centrePending = true;
        else
            centre();
    }
}

void FormImpl::centre()
{
    Runtime& runtime = Runtime::get();
    auto [frameWidth, frameHeight] = frameTwips();
    // On a screen of 28800 twips, a client width of 4800 with a frame of 120 gives (28800 - 4920)
    // / 2 = 11940. placedByProgram stays as it was, since this is not the program's own placement.
    left = float((double(runtime.screenWidth()) - (width + frameWidth)) / 2);
    top = float((double(runtime.screenHeight()) - (height + frameHeight)) / 2);
    place();
}

void FormImpl::frameChanged()
{
    if (!centrePending || frameTwips().first == 0)
        return;
    // Cleared before the move, so a further frame change during place() does not centre the form
    // again.
    centrePending = false;
    centre();
}

std::pair<float, float> FormImpl::frameTwips() const
{
    if (!window || design.BorderStyle == 0)
        return { 0.0f, 0.0f };
    // frameGeometry counts the frame and geometry does not, so the difference is both sides
    // together: 8 pixels at 15 twips make 120.
    QRect frame = window->frameGeometry();
    QRect client = window->geometry();
    Runtime& runtime = Runtime::get();
    return { float(frame.width() - client.width()) * runtime.twipsPerPixelX(),
        float(frame.height() - client.height()) * runtime.twipsPerPixelY() };
}

void FormImpl::hide()
{
    // Hiding a form that is not loaded loads it first, Form_Load included. Hiding does not unload:
    // the fields keep their values and the timers are not stopped.
    ensureLoaded();
    visible = false;
    if (native && nativeMapped) {
        nativeMapped = false;
        Runtime::get().native()->unmap(native);
    }
    if (window)
        window->hide();
}

void FormImpl::destroyWindow()
{
    // The controls let go of their widgets first, because the window deletes them as its children.
    for (Control* control : controls)
        Access::impl(*control).destroyWidget();
    if (native) {
        // A form may be destroyed when no run time is left, so the pointer is tested here.
        if (Runtime* runtime = Runtime::current(); runtime && runtime->native())
            runtime->native()->destroyWindow(native);
        native = 0;
        nativeMapped = false;
    }
    if (!window)
        return;
    QWidget* old = window;
    // Cleared before the old window is hidden, so code reached from the events of hiding finds no
    // window to work on.
    window = nullptr;
    detachWindow(old);
    old->hide();
    // This may run inside an event of the very window being removed, as when the user closes it.
    // Qt deletes it later, from the event loop.
    old->deleteLater();
}

void FormImpl::activated()
{
    Runtime::get().windowActivated(*this);
}

void FormImpl::mouseMoved(double x, double y, bool entering)
{
    // A move that follows an enter at the same point is its echo and is dropped. Enter at (5, 7),
    // then move at (5, 7) gives one Form_MouseMove; a second move there is reported, because
    // entered is false by then.
    const bool echo = !entering && entered && enteredAt == QPointF(x, y);
    entered = entering;
    enteredAt = QPointF(x, y);
    if (echo)
        return;
    Runtime& runtime = Runtime::get();
    float twipsX = float(x * runtime.twipsPerPixelX());
    float twipsY = float(y * runtime.twipsPerPixelY());
    runtime.dispatch([&] { form.Form_MouseMove(0, 0, twipsX, twipsY); });
}

void FormImpl::closedBySystem()
{
    Runtime& runtime = Runtime::get();
    // Unloading runs inside the dispatch, so an error or End raised on the way unwinds to the
    // dispatch point and not into Qt.
    runtime.dispatch([&] { runtime.unload(form); });
}

void FormImpl::cancelPressed()
{
    for (Control* control : controls) {
        ControlImpl& impl = Access::impl(*control);
        // A disabled or hidden Cancel control is passed over for the next one. The return after
        // the click matters, since its handler may change the form and its controls.
        if (impl.design.Cancel && impl.enabled && impl.visible) {
            impl.clicked();
            return;
        }
    }
}

// ControlImpl ---------------------------------------------------------------------------

ControlImpl::ControlImpl(Control& control, Form& owner, int kind, ControlDesign design)
    : control(control)
    , owner(Access::impl(owner))
    , kind(kind)
    , design(std::move(design))
{
    resetToDesign();
    // Each control takes a number, timer or not, so the slots are ordered as the controls were
    // constructed.
    slot.order = ++g_timerOrder;
}

ControlImpl::~ControlImpl()
{
    // The slot is a member and its callback holds this object, so the clock must drop it before
    // the memory goes.
    if (Runtime* runtime = Runtime::current())
        runtime->clock().forget(slot);
    destroyWidget();
}

void ControlImpl::resetToDesign()
{
    caption = design.Caption;
    text = design.Text;
    enabled = design.Enabled;
    // The design is not consulted for this one: a control is visible again after every unload.
    visible = true;
    interval = design.Interval;
}

void ControlImpl::createWidget(QWidget* parent)
{
    QWidget* created = nullptr;
    switch (kind) {
    case CommandButtonKind: {
        auto* button = new QPushButton(plainCaption(caption), parent);
        button->setAutoDefault(true);
        button->setDefault(design.Default);
        QObject::connect(button, &QPushButton::clicked, button, [this] { clicked(); });
        created = button;
        break;
    }
    case TextBoxKind:
        if (design.MultiLine) {
            auto* box = new QPlainTextEdit(parent);
            // The text is set before the signal below is connected, so filling the box does not
            // count as an edit.
            box->setPlainText(forDisplay(text));
            // ScrollBars is a pair of bits, 1 for horizontal and 2 for vertical. With 3 both bars
            // always show; with 0 the vertical one comes when needed and the horizontal one never.
            box->setVerticalScrollBarPolicy(design.ScrollBars & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            box->setHorizontalScrollBarPolicy(design.ScrollBars & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            if (design.Locked) {
                box->setReadOnly(true);
                // Locked text can still be selected and copied by mouse or keyboard, and Tab moves
                // on to the next control.
                box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                box->setTabChangesFocus(true);
            } else {
                QObject::connect(box, &QPlainTextEdit::textChanged, box, [this, box] {
                    // Line breaks return to CR LF before the comparison. The signal can also come
                    // without a change of text, and then no change is raised.
                    QString typed = box->toPlainText();
                    typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                    if (fromQt(typed) != text)
                        userEdited(fromQt(typed));
                });
            }
            created = box;
        } else {
            auto* line = new QLineEdit(parent);
            line->setMaxLength(std::numeric_limits<int>::max()); // no length limit
            line->setText(toQt(text));
            line->setReadOnly(design.Locked);
            // textEdited comes from the user's typing and not from setText on the line, so a
            // change made by the program is not reported twice.
            QObject::connect(line, &QLineEdit::textEdited, line,
                [this](const QString& typed) { userEdited(fromQt(typed)); });
            created = line;
        }
        break;
    case LabelKind: {
        auto* label = new ClickLabel(this, parent);
        // Markup in a caption shows as typed instead of being interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setText(toQt(caption));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        created = label;
        break;
    }
    case TimerKind:
        return;
    }
    if (design.FontName) {
        QFont font(QString::fromUtf8(design.FontName), design.FontSize > 0 ? design.FontSize : -1);
        created->setFont(font);
    }
    // The edges are rounded, not the width, so neighbours meet without gap or overlap. At 15 twips
    // a pixel, Left 100 and Width 100 run from 7 to 13, where a control at 200 starts; rounding
    // the width alone would end at 14.
    int x = owner.toPixelsX(design.Left);
    int y = owner.toPixelsY(design.Top);
    created->setGeometry(x, y, owner.toPixelsX(design.Left + design.Width) - x,
        owner.toPixelsY(design.Top + design.Height) - y);
    created->setEnabled(enabled);
    created->setVisible(visible);
    widget = created;
}

void ControlImpl::destroyWidget()
{
    if (!widget)
        return;
    QWidget* old = widget;
    widget = nullptr;
    // The widget lives on until its window is deleted, so its signals are cut now, before they can
    // call into a control that has let it go.
    QObject::disconnect(old, nullptr, nullptr, nullptr);
    if (auto* label = dynamic_cast<ClickLabel*>(old))
        label->detach();
    // The window deletes its children.
}

void ControlImpl::loaded()
{
    if (kind == TimerKind)
        restartTimer();
}

void ControlImpl::unloaded()
{
    if (Runtime* runtime = Runtime::current())
        runtime->clock().stop(slot);
    // The widget goes first, so the reset below touches only the fields. The next load builds a
    // new widget from them.
    destroyWidget();
    resetToDesign();
}

void ControlImpl::restartTimer()
{
    Clock& clock = Runtime::get().clock();
    // An interval of zero or less stops the timer even while Enabled is true. Every change of
    // Interval or Enabled ends up here, so both are judged together.
    if (owner.state == FormImpl::State::Unloaded || !enabled || interval <= 0) {
        clock.stop(slot);
        return;
    }
    // The callback is made once and looks the handler up at each tick, so one assigned later is
    // found without a restart.
    if (!slot.fire)
        slot.fire = [this] {
            if (onTimer && *onTimer)
                (*onTimer)();
        };
    clock.start(slot, interval);
}

void ControlImpl::setText(const String& value)
{
    // Setting the same text raises no change, which also stops a change handler that writes back
    // the same value from calling itself forever.
    if (value == text)
        return;
    // Stored before the handler runs, so a handler that reads Text gets the new value.
    text = value;
    if (auto* line = qobject_cast<QLineEdit*>(widget.data()))
        line->setText(toQt(text));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(widget.data())) {
        // Unblocked, textChanged would take the shown text for an edit: a lone CR would come back
        // as its control picture and replace the real text.
        QSignalBlocker quiet(box);
        box->setPlainText(forDisplay(text));
    }
    // Raised at once, inside the caller.
    if (onChange && *onChange)
        (*onChange)();
}

void ControlImpl::setCaption(const String& value)
{
    caption = value;
    if (auto* button = qobject_cast<QPushButton*>(widget.data()))
        button->setText(plainCaption(caption));
    else if (auto* label = qobject_cast<QLabel*>(widget.data()))
        label->setText(toQt(caption));
}

void ControlImpl::setEnabled(bool value)
{
    enabled = value;
    if (kind == TimerKind)
        restartTimer();
    else if (widget)
        widget->setEnabled(value);
}

void ControlImpl::setVisible(bool value)
{
    visible = value;
    if (widget)
        widget->setVisible(value);
}

void ControlImpl::setFocus()
{
    // The focus needs a control that can be seen and used. Calling this from Form_Load before the
    // form is shown raises the error.
    if (!owner.visible || !visible || !enabled || !widget)
        Raise(ErrorCode::InvalidCall);
    widget->setFocus(Qt::OtherFocusReason);
}

void ControlImpl::userEdited(const String& value)
{
    // The widget already shows the edit, so only the field is updated, ahead of the handler that
    // may read it.
    text = value;
    Runtime::get().dispatch([this] {
        if (onChange && *onChange)
            (*onChange)();
    });
}

void ControlImpl::doubleClicked()
{
    Runtime::get().dispatch([this] {
        if (onDblClick && *onDblClick)
            (*onDblClick)();
    });
}

void ControlImpl::clicked()
{
    // Both a press of the button and cancelPressed arrive here, so the handler cannot tell them
    // apart.
    Runtime::get().dispatch([this] {
        if (onClick && *onClick)
            (*onClick)();
    });
}

}

// Controls ------------------------------------------------------------------------------

Control::Control(Form& owner, Kind kind, ControlDesign design)
    : m_impl(std::make_unique<ControlImpl>(*this, owner, int(kind), std::move(design)))
{
    // The list keeps construction order, which decides the order of widget creation, equal tab
    // indexes and the choice of the Cancel control.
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
    // Touching a property of a control loads its form, as touching one of the form's own does.
    m_impl->owner.ensureLoaded();
    return *m_impl;
}

CommandButton::CommandButton(Form& owner, ControlDesign design)
    : Control(owner, Kind::CommandButton, std::move(design))
    , Caption([this] { return reach().caption; }, [this](const String& v) { reach().setCaption(v); })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
    // Keeps the address of the handler member, not a copy, so a handler assigned or replaced later
    // takes effect.
    Access::impl(*this).onClick = &on_click;
}

void CommandButton::SetFocus()
{
    reach().setFocus();
}

TextBox::TextBox(Form& owner, ControlDesign design)
    : Control(owner, Kind::TextBox, std::move(design))
    , Text([this] { return reach().text; }, [this](const String& v) { reach().setText(v); })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
    Access::impl(*this).onChange = &on_change;
}

void TextBox::SetFocus()
{
    reach().setFocus();
}

Label::Label(Form& owner, ControlDesign design)
    : Control(owner, Kind::Label, std::move(design))
    , Caption([this] { return reach().caption; }, [this](const String& v) { reach().setCaption(v); })
    , Visible([this] { return reach().visible; }, [this](bool v) { reach().setVisible(v); })
{
    Access::impl(*this).onDblClick = &on_dblclick;
}

Timer::Timer(Form& owner, ControlDesign design)
    : Control(owner, Kind::Timer, std::move(design))
    , Interval([this] { return reach().interval; },
          [this](int32_t v) {
              ControlImpl& impl = reach();
              // Stored first, because restartTimer reads the field to decide between starting and
              // stopping.
              impl.interval = v;
              impl.restartTimer();
          })
    , Enabled([this] { return reach().enabled; }, [this](bool v) { reach().setEnabled(v); })
{
    Access::impl(*this).onTimer = &on_timer;
}

}
