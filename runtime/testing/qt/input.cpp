// Synthetic input on Qt: keys, characters and mouse events, sent at once or queued.

#include "runtime/testing/qt/input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace rt::testing {

namespace {

Qt::Key qtKey(Key key)
{
    switch (key) {
    case Key::Enter:
        return Qt::Key_Return;
    case Key::KeypadEnter:
        return Qt::Key_Enter;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::BackTab:
        return Qt::Key_Backtab;
    case Key::Space:
        return Qt::Key_Space;
    case Key::Backspace:
        return Qt::Key_Backspace;
    case Key::Delete:
        return Qt::Key_Delete;
    case Key::Insert:
        return Qt::Key_Insert;
    case Key::Left:
        return Qt::Key_Left;
    case Key::Right:
        return Qt::Key_Right;
    case Key::Home:
        return Qt::Key_Home;
    case Key::End:
        return Qt::Key_End;
    default:
        break;
    }
    // Qt's codes of the letter keys are their capitals.
    const char letter = letterOf(key);
    // Any key not named above must be a letter; where letterOf gives 0, Qt is told of an unknown
    // key.
    return letter ? Qt::Key(letter) : Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifiers(Key key, unsigned modifiers)
{
    Qt::KeyboardModifiers held;
    if (modifiers & WithShift)
        held |= Qt::ShiftModifier;
    if (modifiers & WithControl)
        held |= Qt::ControlModifier;
    // The keypad flag follows from the key itself, so callers need not ask for it.
    if (key == Key::KeypadEnter)
        held |= Qt::KeypadModifier;
    return held;
}

// The key a typed character comes with: printable ASCII has its own, the rest none.
Qt::Key keyFor(const QString& typed)
{
    // An "a" becomes 0x41, Qt's code for the A key. A space, 0x20, lies outside the range, and a
    // surrogate pair is two units long, so both come with no key of their own.
    if (typed.size() == 1 && typed[0].unicode() > 0x20 && typed[0].unicode() < 0x7F)
        return Qt::Key(typed[0].toUpper().unicode());
    return Qt::Key_unknown;
}

// The text a queued key carries, since an event built by hand has only the text it is given. Keys
// that write nothing get an empty one.
QString keyText(Key key)
{
    switch (key) {
    case Key::Enter:
    case Key::KeypadEnter:
        return QStringLiteral("\r");
    case Key::Escape:
        return QString(QChar(27));
    case Key::Tab:
        return QStringLiteral("\t");
    case Key::Space:
        return QStringLiteral(" ");
    default:
        if (const char letter = letterOf(key))
            return QString(QChar(letter).toLower());
        return {};
    }
}

// A key waiting in Qt's queue, and the widget it was given to.
struct QueuedKey : QKeyEvent {
    QueuedKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held, const QString& text, QWidget* given)
        : QKeyEvent(type, key, held, text)
        , given(given)
    {
    }
    // Becomes null if the widget is destroyed while the key waits, which event() tests for.
    QPointer<QWidget> given;
};

}

std::vector<QString> characters(const QString& text)
{
    std::vector<QString> found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Two units for a whole pair, else one, so a lone surrogate goes by itself. An "a"
        // followed by an emoji gives two entries, of sizes 1 and 2.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        found.push_back(text.mid(i, n));
        i += n - 1;
    }
    return found;
}

Input::Input(SessionCore& session)
    : m_session(session)
{
}

bool Input::Keyboard::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::event(event);
    // The cast holds because the key events posted to this object, by post() and by the line
    // below, are QueuedKeys.
    auto* queued = static_cast<QueuedKey*>(event);
    QWidget* modal = QApplication::activeModalWidget();
    // The box is gone but its loop has not returned yet, so the key goes back into the queue. With
    // a box at level 2, Enter closes it, and the next key is put back until level 1 handles it. A
    // copy is posted because Qt deletes the event it has just delivered.
    if (boxLoop && QThread::currentThread()->loopLevel() >= boxLoop && !modal) {
        QCoreApplication::postEvent(this,
            new QueuedKey(queued->type(), Qt::Key(queued->key()), queued->modifiers(), queued->text(), queued->given));
        return true;
    }
    // Below the box's level its loop has ended, so later keys are held back no more.
    if (QThread::currentThread()->loopLevel() < boxLoop)
        boxLoop = 0;
    // The receiver is chosen now: the focus, else the active window, else the window the key was
    // given to, by way of its own focus widget.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target && queued->given)
        target = queued->given->window()->focusWidget() ? queued->given->window()->focusWidget() : queued->given.data();
    // With no receiver, or one outside the modal window, the key is dropped but still counts as
    // handled.
    if (!target || (modal && target->window() != modal))
        return true;
    QKeyEvent key(queued->type(), queued->key(), queued->modifiers(), queued->text());
    QApplication::sendEvent(target, &key);
    return true;
}

void Input::post(QWidget* target, Qt::Key key, Qt::KeyboardModifiers held, const QString& text)
{
    // Both go to the keyboard object instead of the target, so that event() can pick the receiver
    // when their turn comes. Qt owns and deletes posted events, hence the new.
    QCoreApplication::postEvent(&m_keyboard, new QueuedKey(QEvent::KeyPress, key, held, text, target));
    QCoreApplication::postEvent(&m_keyboard, new QueuedKey(QEvent::KeyRelease, key, held, text, target));
}

void Input::key(QWidget* target, Key key, unsigned modifiers)
{
    if (!target)
        return;
    const Qt::KeyboardModifiers held = qtModifiers(key, modifiers);
    if (!m_session.queueing) {
        QTest::keyClick(target, qtKey(key), held);
        return;
    }
    // With Control held the key carries no text, so that it is taken as a shortcut and not as
    // typing.
    post(target, qtKey(key), held, held & Qt::ControlModifier ? QString() : keyText(key));
}

void Input::character(QWidget* target, const QString& typed)
{
    if (!m_session.queueing) {
        // The text is passed apart from the key, so an "é" arrives with an unknown key and its
        // text whole.
        QTest::sendKeyEvent(QTest::Click, target, keyFor(typed), typed, Qt::NoModifier);
        return;
    }
    post(target, keyFor(typed), Qt::NoModifier, typed);
}

void Input::mouse(QWidget* target, QPoint at, Qt::MouseButton button, bool twice)
{
    if (!target)
        return;
    if (!m_session.queueing) {
        if (twice)
            QTest::mouseDClick(target, button, Qt::NoModifier, at);
        else
            QTest::mouseClick(target, button, Qt::NoModifier, at);
        return;
    }
    // Worked out when the event is queued; a window that moves before the event is handled does
    // not change it.
    QPointF global = target->mapToGlobal(QPointF(at));
    auto post = [&](QEvent::Type type, Qt::MouseButtons held) {
        // Unlike keys, mouse events are posted to the target itself, and Qt drops them if it is
        // destroyed first.
        QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(at), global, button, held, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, button);
    // The buttons held are those after the event, so a release of the one button leaves none.
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt reports a double click as press, release, double click, release: the second press is
    // replaced.
    if (twice) {
        post(QEvent::MouseButtonDblClick, button);
        post(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

void Input::mouseAt(QWidget* window, QPoint at, Qt::MouseButton button, bool twice)
{
    if (!window)
        return;
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    // The point is turned from the window's coordinates into the target's: 35, 50 over a child at
    // 30, 40 becomes 5, 10. The target is the window or lies within it, as mapFrom requires.
    mouse(target, target->mapFrom(window, at), button, twice);
}

void Input::givenAtBox()
{
    // Must be called from within the box's loop, since the level read here is what event()
    // compares with later.
    m_keyboard.boxLoop = QThread::currentThread()->loopLevel();
}

}
