#pragma once

// Watching windows in the page: the shows and hides of the windows as the page makes
// them.

#include "runtime/testing/session.h"

namespace rt::testing {

class WindowWatcher {
public:
    explicit WindowWatcher(SessionCore& session);
    ~WindowWatcher();

    static WindowWatcher* current();

    void start();
    void changed(int window, bool shown, int x, int y);

private:
    SessionCore& m_session;
};

// The back end's id of a form's window, 0 without one; a control's likewise.
int windowId(Form& form);
int controlId(Control& control);

}
