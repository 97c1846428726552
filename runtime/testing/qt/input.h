#pragma once

// Synthetic input on Qt: keys, characters, clicks and pointer moves, given at once or queued.

#include "runtime/testing/session.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QWidget;

namespace rt::testing {

// The characters of a text one by one, a surrogate pair as one.
std::vector<QString> characters(const QString& text);

// Each input goes to the widget it is given to and is handled at once, unless the session
// is queueing: then it waits in Qt's queue, as the platform holds it for a busy program.
class Input {
public:
    explicit Input(SessionCore& session);

    // A key event goes to the focused widget of the window that has the keyboard when
    // it is given, as the X server addresses it; queued, it waits in Qt's queue.
    void key(QWidget* target, Key key, unsigned modifiers = NoModifier);
    // One character, with the key it comes with.
    void character(QWidget* target, const QString& typed);
    // A key with its text into Qt's queue, whatever the session does.
    void post(QWidget* target, Qt::Key key, Qt::KeyboardModifiers held, const QString& text);
    void mouse(QWidget* target, QPoint at, Qt::MouseButton button, bool twice);
    // At a point of a window: to the child under it, or the window.
    void mouseAt(QWidget* window, QPoint at, Qt::MouseButton button, bool twice);
    // The keys queued from now on are given at the box whose loop runs now.
    void givenAtBox();

private:
    // A queued key waits in Qt's queue, addressed to the widget it was given to; when it
    // is handled it goes to the focus of that moment, as Qt's xcb back end sends a key to
    // Qt's focus window whatever window the server gave it to. With no focus anywhere it
    // goes to the window it was given to; a window under a modal box gets none. The keys
    // behind the one that closes a box reach the program after the box's loop has ended,
    // as those that X gives it in a later batch.
    class Keyboard final : public QObject {
    public:
        int boxLoop = 0; // the loop level of the box that the keys were given at

    protected:
        bool event(QEvent* event) override;
    };

    SessionCore& m_session;
    Keyboard m_keyboard;
};

}
