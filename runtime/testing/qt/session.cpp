// The session on Qt: input given to the widgets, and what the screen shows read from them.

#include "runtime/testing/testing.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/qt/platform.h"
#include "runtime/qt/text.h"
#include "runtime/testing/qt/box_answerer.h"
#include "runtime/testing/qt/input.h"
#include "runtime/testing/qt/testing_qt.h"
#include "runtime/testing/qt/window_watcher.h"
#include "runtime/testing/session.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace rt::testing {

using detail::Access;

// The session's three jobs beside what every back end keeps.
struct Session::State : SessionCore {
    // The answerer is given a reference to the input, so the input has to be declared before it;
    // members are made in this order and destroyed in reverse.
    Input input { *this };
    BoxAnswerer answerer { *this, input };
    WindowWatcher watcher { *this };
};

// State is defined in this file alone, so code that knows just its name gets the shared part
// through this conversion.
SessionCore& core(Session::State& state)
{
    return state;
}

Session::Session()
    : m_state(std::make_unique<State>())
{
    // Puts the pointer far from any window, so that it does not rest on one by chance.
    QCursor::setPos(-10000, -10000);
    // Started before the runtime is made, and so before a form can have a window.
    m_state->watcher.start();
    m_state->makeRuntime(std::make_unique<qt::QtPlatform>(qt::QtPlatform::Options {}));
    // Answers every modal box as soon as its loop runs, and keeps what it showed.
    m_state->answerer.start();
}

Session::~Session()
{
    // Both stop before the runtime goes, so that neither works on windows being torn down.
    m_state->watcher.stop();
    m_state->answerer.stop();
    // Read now, because the runtime that knows it is destroyed on the next line.
    const bool ended = m_state->runtime->ended();
    m_state->runtime.reset();
    // Objects given to deleteLater() wait for an event loop to return to; outside one, their
    // deletion has to be sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An end inside a box's loop told every loop to quit, the later ones too; only the
    // application's own loop forgets that, so that the next session's boxes wait.
    if (ended) {
        // The exit is given by a timer because it must come while the loop runs: before exec()
        // there would be no loop to leave.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
}

void Session::processEvents()
{
    QCoreApplication::processEvents();
    // processEvents() called outside a loop leaves deferred deletions waiting, so they are carried
    // out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Session::type(TextBox& box, const String& text)
{
    QWidget* target = widget(box);
    if (!target)
        return;
    // The focus moves at once even while input is queued; the queued keys then go to whatever has
    // it when they are handled.
    target->setFocus(Qt::OtherFocusReason);
    // A key a character, with its text: QTest::keyClicks would lose what is not Latin-1.
    for (const QString& typed : characters(qt::toQt(text)))
        m_state->input.character(target, typed);
}

void Session::retype(TextBox& box, const String& text)
{
    QWidget* target = widget(box);
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (!m_state->queueing) {
        // Selects the whole text, so that the first character typed replaces it. An empty text has
        // no first character, so Delete removes the selection instead.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(target, Qt::Key_Delete);
    } else {
        // The same steps through the queue, so that they stay behind the input already waiting
        // there.
        m_state->input.post(target, Qt::Key_A, Qt::ControlModifier, QString());
        if (text.empty())
            m_state->input.key(target, Key::Delete);
    }
    type(box, text);
}

void Session::press(Key key)
{
    // May end up null when nothing is focused or active; the input then ignores the key.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    m_state->input.key(target, key);
}

void Session::press(Form& form, Key key)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    // A window remembers its own focus widget even when it is not the active one, so the form need
    // not be active for this.
    m_state->input.key(window->focusWidget() ? window->focusWidget() : window, key);
}

void Session::press(Form& form, Key key, unsigned modifiers)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    // Picks the receiver as the plain press does; the modifiers are flags that can be combined,
    // such as WithShift and WithControl.
    m_state->input.key(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
}

void Session::type(Form& form, const String& text)
{
    for (const QString& typed : characters(qt::toQt(text))) {
        // Each key goes where the focus is when it is given.
        QWidget* window = widget(form);
        // A handler of an earlier character may have closed the form; the rest of the text is then
        // dropped.
        if (!window)
            return;
        m_state->input.character(window->focusWidget() ? window->focusWidget() : window, typed);
    }
}

// Gives the text as an input method does, in one piece and without key events, where type() sends
// a key for each character.
void Session::commit(Form& form, const String& text)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    auto* event = new QInputMethodEvent;
    event->setCommitString(qt::toQt(text));
    if (m_state->queueing) {
        // The queue takes ownership of the event. sendEvent() does not, which is why the other
        // path deletes it.
        QCoreApplication::postEvent(target, event);
        return;
    }
    QApplication::sendEvent(target, event);
    delete event;
}

void Session::setClipboard(const String& text)
{
    // Clearing leaves the clipboard with no content at all, where setText would leave it holding
    // an empty text.
    if (text.empty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(qt::toQt(text));
}

String Session::clipboard()
{
    return qt::fromQt(QGuiApplication::clipboard()->text());
}

void Session::click(CommandButton& button)
{
    QWidget* target = widget(button);
    // The centre is in the button's own coordinates: for one of 80 by 24 it is 39, 11.
    if (target)
        m_state->input.mouse(target, target->rect().center(), Qt::LeftButton, false);
}

void Session::click(Form& form, int x, int y, Button button)
{
    // The point is in the window's coordinates, and the child under it gets the click. A form
    // without a widget gives null, which mouseAt ignores.
    m_state->input.mouseAt(
        widget(form), QPoint(x, y), button == Button::Left ? Qt::LeftButton : Qt::RightButton, false);
}

void Session::doubleClick(Form& form, int x, int y)
{
    m_state->input.mouseAt(widget(form), QPoint(x, y), Qt::LeftButton, true);
}

void Session::doubleClick(Label& label)
{
    QWidget* target = widget(label);
    // Goes straight to the label, with no search for the child at that point.
    if (target)
        m_state->input.mouse(target, QPoint(2, 2), Qt::LeftButton, true);
}

void Session::close(Form& form)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    if (!m_state->queueing) {
        window->close();
        return;
    }
    // Waits its turn behind the input queued before it, and Qt deletes it after delivery.
    QCoreApplication::postEvent(window, new QCloseEvent);
}

void Session::pointTo(Form& form, int x, int y)
{
    detail::FormImpl& impl = Access::impl(form);
    QWidget* window = widget(form);
    if (!window) {
        // Drawn on the X server: the pointer's enter comes as the server sends it.
        if (impl.peer())
            static_cast<detail::WindowEvents&>(impl).mouseMoved(x, y, true);
        return;
    }
    if (!m_state->queueing) {
        QTest::mouseMove(window->windowHandle() ? static_cast<QWidget*>(window) : window, QPoint(x, y));
        return;
    }
    QCoreApplication::postEvent(window,
        new QMouseEvent(QEvent::MouseMove, QPointF(x, y), window->mapToGlobal(QPointF(x, y)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier));
}

void Session::mapFromOutside(Form& form)
{
    // What the X server tells a program whose hidden window another program mapped: the
    // map, then the window manager's focus.
    detail::FormImpl& impl = Access::impl(form);
    // Without a peer the form has no window that another program could map.
    if (!impl.peer())
        return;
    static_cast<detail::WindowEvents&>(impl).mapped();
    // Looked up after mapped() has run, since its handlers may have changed what window the form
    // has.
    if (QWidget* window = widget(form)) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &activate);
    }
}

void Session::activate(Form& form)
{
    // The event is given to the window directly, so no window manager is needed; sending it does
    // not by itself change what Qt holds to be the active window.
    QWidget* window = widget(form);
    if (!window)
        return;
    if (m_state->queueing) {
        QCoreApplication::postEvent(window, new QEvent(QEvent::WindowActivate));
        return;
    }
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
}

// Reads the text from the widget and not from the control's own state, so a test sees what the
// user would. A control without a widget fails each cast and gives an empty string.
String Session::shown(Control& control)
{
    QWidget* target = widget(control);
    if (auto* button = qobject_cast<QPushButton*>(target))
        return qt::fromQt(button->text());
    if (auto* line = qobject_cast<QLineEdit*>(target))
        return qt::fromQt(line->text());
    if (auto* area = qobject_cast<QPlainTextEdit*>(target)) {
        // Block by block, character for character (toPlainText would turn no-break
        // spaces into blanks).
        QString text;
        for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
            // A block's text comes without its line end, so one is put before each block but the
            // first: blocks "a" and "b" give "a\r\nb", and a single empty block gives an empty
            // string.
            if (block != area->document()->begin())
                text += QStringLiteral("\r\n");
            text += block.text();
        }
        return qt::fromQt(text);
    }
    if (auto* label = qobject_cast<QLabel*>(target))
        return qt::fromQt(label->text());
    return {};
}

bool Session::onScreen(Form& form)
{
    QWidget* window = widget(form);
    if (window)
        return window->isVisible();
    // A form whose window is no Qt widget has only its own state to go by: it needs both a peer
    // and the visible flag.
    return Access::impl(form).peer() && Access::impl(form).visible();
}

bool Session::onScreen(Control& control)
{
    QWidget* target = widget(control);
    // Qt counts a widget as visible only when its parents are too, so a control on a hidden form
    // is not on screen.
    return target && target->isVisible();
}

bool Session::enabled(Control& control)
{
    QWidget* target = widget(control);
    // This too takes in the parents: a control within a disabled one counts as disabled.
    return target && target->isEnabled();
}

bool Session::focused(Control& control)
{
    QWidget* target = widget(control);
    // Within its window: offscreen, no window need be the active one.
    return target && target->window()->focusWidget() == target;
}

namespace {

// One of a widget's rectangles; none without the widget.
template <class Read>
Rect rectOf(const QWidget* widget, Read read)
{
    // Without a widget all four numbers are 0, so callers get a rectangle even for a form that has
    // no window.
    if (!widget)
        return {};
    const QRect r = read(*widget);
    return { r.x(), r.y(), r.width(), r.height() };
}

}

Rect Session::client(Form& form)
{
    // For a window, geometry() leaves the frame out and is in screen coordinates; frame() below
    // takes the frame in.
    return rectOf(widget(form), [](const QWidget& window) { return window.geometry(); });
}

Rect Session::frame(Form& form)
{
    return rectOf(widget(form), [](const QWidget& window) { return window.frameGeometry(); });
}

Rect Session::geometry(Control& control)
{
    // For a child widget the position is relative to its parent, not to the screen.
    return rectOf(widget(control), [](const QWidget& target) { return target.geometry(); });
}

String Session::title(Form& form)
{
    QWidget* window = widget(form);
    // A form without a widget gives an empty title, the same as a window whose title is empty.
    return window ? qt::fromQt(window->windowTitle()) : String();
}

}
