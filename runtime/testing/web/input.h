#pragma once

// Synthetic input in the page: keys, characters, clicks and pointer moves as the browser
// gives them, at once or queued.

#include "runtime/testing/session.h"

namespace rt::testing {

// Each input goes where the page has the focus (a key) or to what is under the pointer
// (a press) when it is handled; queued, it waits until the session processes events.
class Input {
public:
    explicit Input(SessionCore& session);

    void key(Key key, unsigned modifiers = NoModifier);
    // One character, the key it comes with; a surrogate pair as one.
    void character(const String& typed);
    void commit(const String& text);
    void focus(int control);
    void focusWindow(int window);
    // At a point of the page, CSS pixels.
    void clickAt(double x, double y, Button button, bool twice);
    void pointTo(double x, double y);
    void close(int window);

private:
    int queued() const { return m_session.queueing ? 1 : 0; }
    SessionCore& m_session;
};

}
